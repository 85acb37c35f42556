#include "TickDoze.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace velmora::mainwindow {

namespace {

// What the user does and what changes a window's state. Painting, timers
// and the engine's own traffic are left out: they go on while nothing the
// ticks read changes.
bool wakes(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::Drop:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ApplicationStateChange:
    case QEvent::WindowStateChange:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Close:
    case QEvent::EnabledChange:
    case QEvent::LanguageChange:
    case QEvent::FontChange:
    case QEvent::ApplicationFontChange:
    case QEvent::StyleChange:
    case QEvent::ScreenChangeInternal:
        return true;
    default:
        return false;
    }
}

} // namespace

TickDoze::TickDoze(QTimer *timer, int restingMs, QObject *parent)
    : QObject(parent)
    , m_timer(timer)
    , m_restingMs(restingMs)
{
    connect(timer, &QTimer::timeout, this, &TickDoze::ticked);
    QCoreApplication::instance()->installEventFilter(this);
}

TickDoze::~TickDoze()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void TickDoze::wake()
{
    m_quiet = 0;
    if (!m_resting)
        return;
    m_resting = false;
    // An active timer starts its interval again: the next tick is one full
    // interval away. A stopped one stays stopped.
    m_timer->setInterval(m_fullMs);
}

void TickDoze::ticked()
{
    if (m_resting || ++m_quiet < QuietTicks)
        return;
    m_resting = true;
    m_fullMs = m_timer->interval();
    m_timer->setInterval(m_restingMs);
}

bool TickDoze::eventFilter(QObject *watched, QEvent *event)
{
    if (wakes(event->type()))
        wake();
    return QObject::eventFilter(watched, event);
}

} // namespace velmora::mainwindow

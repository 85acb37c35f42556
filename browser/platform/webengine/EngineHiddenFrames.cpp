#include "EngineHiddenFrames.h"

#include <QCoreApplication>
#include <QHideEvent>
#include <QPixmap>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace velmora::platform {

namespace {

// Draws the hidden surface once, which takes the engine's waiting frame,
// then lets the surface drop its drawing until it is shown again: a page
// hidden before it was ever drawn would otherwise keep one picture of
// itself for nothing.
void takeFrame(QWidget *surface)
{
    surface->grab(QRect(0, 0, 1, 1));
    if (auto *quick = qobject_cast<QQuickWidget *>(surface)) {
        quick->quickWindow()->setPersistentSceneGraph(false);
        QHideEvent hide;
        QCoreApplication::sendEvent(quick, &hide);
    }
}

} // namespace

EngineHiddenFrames::EngineHiddenFrames(std::function<bool()> busy)
    : m_busy(std::move(busy))
{
    m_clock.start();
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { takeDue(); });
}

void EngineHiddenFrames::hidden(QWidget *view)
{
    if (!view)
        return;
    const qint64 now = m_clock.elapsed();
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [view](const Entry &e) { return e.view == view; });
    if (it != m_entries.end())
        *it = {view, now + SettleMs, now + MostWaitMs};
    else
        m_entries.append({view, now + SettleMs, now + MostWaitMs});
    if (!m_timer.isActive())
        m_timer.start(SettleMs);
}

qsizetype EngineHiddenFrames::pending() const
{
    return std::count_if(m_entries.cbegin(), m_entries.cend(),
                         [](const Entry &e) { return !e.view.isNull(); });
}

void EngineHiddenFrames::takeDue()
{
    const qint64 now = m_clock.elapsed();
    const bool busy = m_busy && m_busy();
    QList<QPointer<QWidget>> due;
    qint64 next = -1;
    for (qsizetype i = 0; i < m_entries.size();) {
        Entry &e = m_entries[i];
        if (e.view && e.due <= now && busy && e.latest > now)
            e.due = std::min(now + SettleMs, e.latest);
        if (e.view && e.due > now) {
            next = next < 0 ? e.due : std::min(next, e.due);
            ++i;
            continue;
        }
        if (e.view)
            due.append(e.view);
        m_entries.removeAt(i);
    }
    for (const QPointer<QWidget> &view : std::as_const(due)) {
        // The page's surface is the view's focus proxy; a view shown again
        // meanwhile takes its frames itself.
        QWidget *surface = view ? view->focusProxy() : nullptr;
        if (view && view->isHidden() && surface)
            takeFrame(surface);
    }
    if (next >= 0)
        m_timer.start(int(std::max<qint64>(next - now, 0)));
}

} // namespace velmora::platform

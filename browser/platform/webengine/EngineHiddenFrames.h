#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <functional>

class QWidget;

namespace velmora::platform {

// A page view hidden while a frame of its own is on its way leaves that
// frame untaken: nothing draws a hidden widget, and the engine's compositor
// then asks for it at the full frame rate for as long as the view stays
// hidden, a background tab costing as much as a moving picture. Once the
// view has settled, its frame is taken by drawing it once off screen.
class EngineHiddenFrames
{
public:
    // How long a hidden view is left to settle (the frames its page and
    // the engine still send after the hiding) before its frame is taken.
    static constexpr int SettleMs = 1000;
    // While pages load, the drawing waits (it would hold up their loads on
    // the window's thread), but not longer than this after the hiding.
    static constexpr int MostWaitMs = 10000;

    // busy: whether pages are loading now.
    explicit EngineHiddenFrames(std::function<bool()> busy = {});

    // The view was just hidden.
    void hidden(QWidget *view);
    // Views waiting to be settled.
    qsizetype pending() const;

private:
    void takeDue();

    struct Entry
    {
        QPointer<QWidget> view;
        qint64 due = 0;
        qint64 latest = 0;
    };
    std::function<bool()> m_busy;
    QList<Entry> m_entries;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

} // namespace velmora::platform

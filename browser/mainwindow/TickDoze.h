#pragma once

#include <QObject>

class QTimer;

namespace velmora::mainwindow {

// Lets a polling timer rest while nothing its ticks read can have changed.
// After a few ticks with no wake it ticks at a slow pace; the user's input,
// a change of focus, activation, size or language, or a call to wake() bring
// the full pace back, so the next tick comes one full interval later. The
// timer stays active throughout: whoever stops or starts it keeps doing so.
class TickDoze final : public QObject
{
public:
    // Full-pace ticks with no wake between them before the timer rests.
    static constexpr int QuietTicks = 3;

    // Watches every event of the application for what wakes the timer.
    TickDoze(QTimer *timer, int restingMs, QObject *parent = nullptr);
    ~TickDoze() override;

    // Something the ticks read may have changed.
    void wake();
    bool resting() const { return m_resting; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ticked();

    QTimer *m_timer;
    // The interval the timer had when it came to rest.
    int m_fullMs = 0;
    int m_restingMs;
    int m_quiet = 0;
    bool m_resting = false;
};

} // namespace velmora::mainwindow

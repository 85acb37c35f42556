/*
 * Tests for TickDoze, which watches a QTimer. After TickDoze::QuietTicks ticks with nothing waking
 * it, the doze stretches the timer's interval to a resting value. An input or widget-state event,
 * or a call to wake(), restores the full interval at once. A Rig pairs a 20 ms timer with a doze
 * that rests at 60 s and a shown line edit to receive events. Repaints and other timers do not
 * count as activity, and waking leaves a stopped timer stopped.
 */
#include "TickDoze.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <functional>

using velmora::mainwindow::TickDoze;

// Registers the wake-callback type so it can sit in a data column.
Q_DECLARE_METATYPE(std::function<void(QLineEdit &, TickDoze &)>)

namespace {

// The full pace is short so the quiet ticks pass fast; the resting interval is long enough that a
// resting timer never fires during a test.
constexpr int FullMs = 20;
constexpr int RestingMs = 60000;

using Wake = std::function<void(QLineEdit &, TickDoze &)>;

// A timer whose ticks are counted, watched by a doze.
struct Rig
{
    // timer is declared before doze, so it exists when the doze takes its address. The interval is
    // set before start so the first tick comes at the full pace.
    Rig()
        : doze(&timer, RestingMs)
    {
        timer.setInterval(FullMs);
        QObject::connect(&timer, &QTimer::timeout, [this] { ++ticks; });
        edit.show();
        timer.start();
    }

    QTimer timer;
    TickDoze doze;
    QLineEdit edit;
    int ticks = 0;
};

} // namespace

class tst_TickDoze : public QObject
{
    Q_OBJECT

private slots:
    void restsAfterQuietTicks();
    void wakesToFullPace_data();
    void wakesToFullPace();
    void paintingAndTimersDoNotWake();
    void stoppedTimerStaysStopped();
};

void tst_TickDoze::restsAfterQuietTicks()
{
    QTimer timer;
    timer.setInterval(FullMs);
    TickDoze doze(&timer, RestingMs);
    int ticks = 0;
    connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();

    QTRY_VERIFY(doze.resting());
    // Resting comes on exactly the QuietTicks-th tick: the count stops there and the interval
    // becomes RestingMs.
    QCOMPARE(ticks, TickDoze::QuietTicks);
    QVERIFY(timer.isActive());
    QCOMPARE(timer.interval(), RestingMs);
    // Resting: no tick for a good while.
    QTest::qWait(10 * FullMs);
    QCOMPARE(ticks, TickDoze::QuietTicks);
}

void tst_TickDoze::wakesToFullPace_data()
{
    QTest::addColumn<Wake>("wake");
    QTest::newRow("key press") << Wake([](QLineEdit &edit, TickDoze &) {
        QTest::keyClick(&edit, Qt::Key_A);
    });
    QTest::newRow("mouse click") << Wake([](QLineEdit &edit, TickDoze &) {
        QTest::mouseClick(&edit, Qt::LeftButton);
    });
    QTest::newRow("resize") << Wake([](QLineEdit &edit, TickDoze &) {
        edit.resize(edit.width() + 10, edit.height());
    });
    QTest::newRow("hide") << Wake([](QLineEdit &edit, TickDoze &) { edit.hide(); });
    QTest::newRow("disabled") << Wake([](QLineEdit &edit, TickDoze &) {
        edit.setEnabled(false);
    });
    QTest::newRow("focus") << Wake([](QLineEdit &edit, TickDoze &) {
        QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
        QApplication::sendEvent(&edit, &in);
    });
    QTest::newRow("font") << Wake([](QLineEdit &edit, TickDoze &) {
        QFont font = edit.font();
        font.setPointSize(font.pointSize() + 3);
        edit.setFont(font);
    });
    QTest::newRow("told") << Wake([](QLineEdit &, TickDoze &doze) { doze.wake(); });
}

void tst_TickDoze::wakesToFullPace()
{
    QFETCH(Wake, wake);
    Rig rig;
    QTRY_VERIFY(rig.doze.resting());
    const int before = rig.ticks;

    wake(rig.edit, rig.doze);
    // Each wake restores the full interval synchronously, before any tick runs.
    QVERIFY(!rig.doze.resting());
    QCOMPARE(rig.timer.interval(), FullMs);
    QVERIFY(rig.timer.isActive());
    // The next tick comes at the full pace, and after enough quiet ones it rests again.
    QTRY_VERIFY(rig.ticks > before);
    QTRY_VERIFY(rig.doze.resting());
}

void tst_TickDoze::paintingAndTimersDoNotWake()
{
    Rig rig;
    QTRY_VERIFY(rig.doze.resting());
    const int before = rig.ticks;

    QTimer other;
    int otherTicks = 0;
    connect(&other, &QTimer::timeout, [&] {
        ++otherTicks;
        rig.edit.update();
    });
    // A 5 ms timer repaints the edit at least 20 times; neither the timer nor the repaints wake
    // the doze.
    other.start(5);
    QTRY_VERIFY(otherTicks >= 20);
    QTest::qWait(20);

    QVERIFY(rig.doze.resting());
    QCOMPARE(rig.ticks, before);
}

void tst_TickDoze::stoppedTimerStaysStopped()
{
    Rig rig;
    QTRY_VERIFY(rig.doze.resting());
    rig.timer.stop();

    // wake() on a stopped timer resets its interval to FullMs without restarting it, so a plain
    // start() afterwards ticks at the full pace.
    rig.doze.wake();
    QVERIFY(!rig.timer.isActive());
    // Started again, it ticks at the full pace.
    const int before = rig.ticks;
    rig.timer.start();
    QCOMPARE(rig.timer.interval(), FullMs);
    QTRY_VERIFY(rig.ticks > before);
}

// Runs every private slot under a created application object.
QTEST_MAIN(tst_TickDoze)
#include "tst_tickdoze.moc"

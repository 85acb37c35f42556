// The one drawing of a hidden page view that takes the engine's waiting
// frame: when it comes, and when it does not.

#include "EngineHiddenFrames.h"
#include "EventLoop.h"

#include <QPaintEvent>
#include <QTest>
#include <QWidget>

using velmora::platform::EngineHiddenFrames;
using velmora::test::spinUntil;

namespace {

// Stands for the engine's drawing surface: counts its drawings while hidden.
class Surface : public QWidget
{
public:
    using QWidget::QWidget;
    // Counts paint events that arrive while the widget is not visible, so the test can tell
    // whether EngineHiddenFrames drew the surface of a view it had been told was hidden.
    int hiddenDrawings = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Paints nothing itself; drawings made while the window is shown are not counted, so only
        // a drawing forced on the hidden view registers.
        if (!isVisible())
            ++hiddenDrawings;
    }
};

} // namespace

class tst_HiddenFrames : public QObject
{
    Q_OBJECT
private slots:
    void drawnOnceSettled_data();
    void drawnOnceSettled();
    void viewShownAgainIsNotDrawn();
};

void tst_HiddenFrames::drawnOnceSettled_data()
{
    // 0 means never busy; a positive value means busy until a timer clears the flag after that
    // many milliseconds.
    QTest::addColumn<int>("busyForMs"); // -1: loading throughout
    QTest::addColumn<int>("drawnAfterMs");
    QTest::newRow("quiet") << 0 << EngineHiddenFrames::SettleMs;
    // Loading lasts twice the settle time, and the drawing is expected no earlier than that, not
    // SettleMs after the hiding.
    QTest::newRow("pages loading a while") << 2 * EngineHiddenFrames::SettleMs
                                           << 2 * EngineHiddenFrames::SettleMs;
    // The busy flag is never cleared here, so the drawing comes only once MostWaitMs has passed.
    QTest::newRow("a page that never ends loading") << -1 << EngineHiddenFrames::MostWaitMs;
}

void tst_HiddenFrames::drawnOnceSettled()
{
    QFETCH(int, busyForMs);
    QFETCH(int, drawnAfterMs);
    QWidget window;
    window.resize(200, 100);
    auto *view = new QWidget(&window);
    view->setGeometry(0, 0, 200, 100);
    auto *surface = new Surface(view);
    surface->setGeometry(0, 0, 200, 100);
    // The surface is reached from the view as its focus proxy, the way the engine view's own
    // drawing widget is.
    view->setFocusProxy(surface);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Any nonzero value starts busy, including -1, which no timer ever clears.
    bool busy = busyForMs != 0;
    if (busyForMs > 0)
        QTimer::singleShot(busyForMs, &window, [&] { busy = false; });
    EngineHiddenFrames frames([&] { return busy; });
    QElapsedTimer clock;
    clock.start();
    view->hide();
    // The view is hidden before it is reported, so the one pending entry belongs to an already
    // hidden view.
    frames.hidden(view);
    QCOMPARE(frames.pending(), 1);

    // Not before it is due.
    QTest::qWait(drawnAfterMs - 500);
    QCOMPARE(surface->hiddenDrawings, 0);
    QVERIFY(spinUntil([&] { return surface->hiddenDrawings > 0; }, drawnAfterMs + 10000));
    QVERIFY(clock.elapsed() >= drawnAfterMs);
    QCOMPARE(surface->hiddenDrawings, 1);
    QCOMPARE(frames.pending(), 0);
    // Once only.
    QTest::qWait(EngineHiddenFrames::SettleMs + 200);
    QCOMPARE(surface->hiddenDrawings, 1);
}

void tst_HiddenFrames::viewShownAgainIsNotDrawn()
{
    QWidget window;
    window.resize(200, 100);
    auto *view = new QWidget(&window);
    view->setGeometry(0, 0, 200, 100);
    auto *surface = new Surface(view);
    view->setFocusProxy(surface);
    auto *gone = new QWidget(&window);
    auto *goneSurface = new Surface(gone);
    gone->setFocusProxy(goneSurface);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Built without a busy predicate, unlike the data-driven test.
    EngineHiddenFrames frames;
    view->hide();
    frames.hidden(view);
    gone->hide();
    frames.hidden(gone);
    // Hidden twice: still one drawing, due from the last hiding.
    frames.hidden(view);
    QCOMPARE(frames.pending(), 2);
    view->show();
    // Showing one view and deleting the other leave a single pending entry, and after the settle
    // time it is dropped without drawing the shown view's surface.
    delete gone;
    QCOMPARE(frames.pending(), 1);
    QTest::qWait(EngineHiddenFrames::SettleMs + 500);
    QCOMPARE(surface->hiddenDrawings, 0);
    QCOMPARE(frames.pending(), 0);
}

QTEST_MAIN(tst_HiddenFrames)
#include "tst_hiddenframes.moc"

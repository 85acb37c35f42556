/*
 * Qt Test cases for the main window's timer-driven behaviour. They cover the Timer1 synchroniser
 * tick, which binds the current tab's page and updates the caption, position text, slider, offline
 * marks, autosave and suggestion list. They also cover the start and slider focus timers, the
 * screen-size check, first-paint layout and the delayed exit after unload. Most cases build a
 * fresh ProgramFixture and call fx.start(), then drive ticks by calling the slot methods directly
 * or wait on the running timers with QTRY macros. Fake system, internet and browser services let a
 * case set foreground, offline state and screen size, and count calls such as isOffline reads or
 * focus requests.
 */
#include "ProgramFixture.h"
#include "TabHelpers.h"

#include "Bar.h"

#include "FakeInternetState.h"
#include "FakeServices.h"
#include "FakeSystemFacts.h"
#include "FakeWebBrowser.h"
#include "FileInternetState.h"
#include "Language.h"
#include "Program.h"
#include "frmMain.h"

#include "TabstripP.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <functional>

using velmora::mainwindow::frmMain;
using velmora::test::ProgramFixture;

// Registers the change-callback type as a metatype so QTest::addColumn<Change> and QFETCH can
// carry it in data rows.
Q_DECLARE_METATYPE(std::function<void(ProgramFixture &, frmMain &)>)

namespace {

// Expected panel-2 text: language string 32, the position, string 33, then the count; for example,
// position 3 of 7 gives text32 + "3" + text33 + "7".
QString positionText(velmora::Program &program, int position, int count)
{
    auto &lang = program.language();
    return lang.langText(32) + QString::number(position) + lang.langText(33)
        + QString::number(count);
}

// Expected caption: the tab's title, " - ", then language string 5.
QString captionOf(frmMain &w, int tab)
{
    return w.getTitle(tab) + QStringLiteral(" - ") + w.program().language().langText(5);
}

// A suggestion list that the tick leaves alone: address typed, focus in the
// address bar, items present and shown.
void showSuggestions(frmMain &w, const QStringList &items)
{
    w.Combo1->setEditText(QStringLiteral("exa"));
    w.FocusOwner = 1;
    // Clearing first makes the list's count equal items.size(), so a case can compare against its
    // own list.
    w.podskazka->clear();
    w.podskazka->addItems(items);
    w.podskazka->show();
}

} // namespace

// Each private slot is a test; a slot ending in _data supplies the rows for the test of the same
// name.
class TestMainWindowTimers : public QObject
{
    Q_OBJECT

private slots:
    void loadRunsTheSynchroniser();
    void sliderAndPositionText_data();
    void sliderAndPositionText();
    void backgroundWindowCatchesUpOnActivation();
    void synchroniserRestsUntilSomethingChanges_data();
    void synchroniserRestsUntilSomethingChanges();
    void exitingStopsAfterBinding();
    void mouseOverBoundPageOnly();
    void offlineMarkFollowsOneTickLater();
    void offlineStateIsNotReadFromFilePerTick();
    void autosaveSwitchedOnOnce();
    void suggestionList_data();
    void suggestionList();
    void suggestionSelectionAtTheEnds_data();
    void suggestionSelectionAtTheEnds();
    void pageFocusRequestConsumed_data();
    void pageFocusRequestConsumed();
    void startFocusTimerIsOneShot();
    void sliderFocusTimerKeepsTrying();
    void screenCheck_data();
    void screenCheck();
    void firstPaintLaysOut();
    void paintWhileClosingUnloads();
    void processEndsOneSecondAfterUnload();
};

void TestMainWindowTimers::loadRunsTheSynchroniser()
{
    // The load's own ticks run before the timers start.
    ProgramFixture fx;
    frmMain &w = fx.start();
    // With one tab, the panel reads 1 of 1 and the caption follows tab 1 without any explicit tick
    // call.
    QCOMPARE(w.statusPanel2->text(), positionText(fx.program(), 1, 1));
    QCOMPARE(w.windowTitle(), captionOf(w, 1));
}

void TestMainWindowTimers::sliderAndPositionText_data()
{
    QTest::addColumn<int>("opened"); // tabs in all, tab 1 included
    QTest::addColumn<QList<int>>("closed");
    QTest::addColumn<int>("select");
    QTest::addColumn<int>("position"); // 1-based, as shown
    QTest::addColumn<int>("count");

    QTest::newRow("one tab") << 1 << QList<int>{} << 1 << 1 << 1;
    QTest::newRow("seven tabs, third") << 7 << QList<int>{} << 3 << 3 << 7;
    QTest::newRow("seven tabs, last") << 7 << QList<int>{} << 7 << 7 << 7;
    // Tab numbers are not reused after closing. Of tabs 1–5, closing 2 and 3 leaves 1, 4 and 5, so
    // tab 4 shows as position 2 of 3.
    QTest::newRow("closed tabs do not count") << 5 << QList<int>{2, 3} << 4 << 2 << 3;
}

void TestMainWindowTimers::sliderAndPositionText()
{
    QFETCH(int, opened);
    QFETCH(QList<int>, closed);
    QFETCH(int, select);
    QFETCH(int, position);
    QFETCH(int, count);

    ProgramFixture fx;
    frmMain &w = fx.start();
    // The window starts with tab 1, so opened-1 calls to cmdNew_Click make opened tabs in all.
    for (int i = 1; i < opened; ++i)
        w.cmdNew_Click();
    for (int tab : closed) {
        w.Tabstrip1->setValue(tab);
        w.cmdClose_Click();
    }
    w.Tabstrip1->setValue(select);
    // One tick after selecting lets the synchroniser read the new selection.
    w.Timer1_Timer();

    QCOMPARE(w.currentTabNumber(), select);
    QCOMPARE(w.statusPanel2->text(), positionText(fx.program(), position, count));
    // The slider is zero-based: it is enabled only with more than one tab, runs from 0 to count-1,
    // and sits at position-1. sliderPos mirrors its value.
    QCOMPARE(w.spinbutton1->isEnabled(), count > 1);
    QCOMPARE(w.spinbutton1->maximum(), count - 1);
    QCOMPARE(w.spinbutton1->value(), position - 1);
    QCOMPARE(w.sliderPos, position - 1);
    // Panel 2 fits its text, panel 1 fills the room up to the progress bar.
    const int textWidth = w.fontMetrics().horizontalAdvance(w.statusPanel2->text());
    // Widths are compared within one pixel because the margins 100/15 and 170/15 are fractional,
    // about 6.67 and 11.33.
    QVERIFY(qAbs(w.statusPanel2->minimumWidth() - (textWidth + 100.0 / 15)) <= 1);
    QVERIFY(qAbs(w.statusPanel1->minimumWidth() - (w.Bar1->x() - textWidth - 170.0 / 15)) <= 1);
}

void TestMainWindowTimers::backgroundWindowCatchesUpOnActivation()
{
    ProgramFixture fx;
    frmMain &w = fx.start();
    w.cmdNew_Click();
    // A stale title makes an unchanged caption proof that the tick skipped it.
    w.setWindowTitle(QStringLiteral("stale"));
    const QString panelBefore = w.statusPanel2->text();

    // In the background, the tick binds page 2's document to HTML but leaves the caption and panel
    // alone. Once the window is foreground again, the next tick refreshes both.
    fx.system().foreground = false;
    w.Timer1_Timer();
    QCOMPARE(w.windowTitle(), QStringLiteral("stale"));
    QCOMPARE(w.statusPanel2->text(), panelBefore);
    // The page is bound all the same.
    QCOMPARE(w.HTML.data(), fx.web(2)->Document());

    fx.system().foreground = true;
    w.Timer1_Timer();
    QCOMPARE(w.windowTitle(), captionOf(w, 2));
    QCOMPARE(w.statusPanel2->text(), positionText(fx.program(), 2, 2));
}

using Change = std::function<void(ProgramFixture &, frmMain &)>;

void TestMainWindowTimers::synchroniserRestsUntilSomethingChanges_data()
{
    QTest::addColumn<Change>("change");
    // Tabs are opened in order, so the current tab's number is also the tab count, hence
    // positionText(tab, tab).
    QTest::addColumn<int>("tab"); // the current tab after the change
    QTest::newRow("page title") << Change([](ProgramFixture &fx, frmMain &) {
        fx.web(1)->fakeTitle(QStringLiteral("News"));
    }) << 1;
    QTest::newRow("page address") << Change([](ProgramFixture &fx, frmMain &) {
        fx.web(1)->fakeSameDocument(QStringLiteral("http://example.com/#two"));
    }) << 1;
    QTest::newRow("new tab") << Change([](ProgramFixture &, frmMain &w) { w.cmdNew_Click(); })
                             << 2;
    QTest::newRow("typing") << Change([](ProgramFixture &, frmMain &w) {
        QTest::keyClick(w.Combo1, Qt::Key_A);
    }) << 1;
}

void TestMainWindowTimers::synchroniserRestsUntilSomethingChanges()
{
    QFETCH(Change, change);
    QFETCH(int, tab);
    ProgramFixture fx;
    frmMain &w = fx.start();
    const int full = w.Timer1->interval();
    // The synchroniser's full pace is 75 ms; resting means a longer interval.
    QCOMPARE(full, 75);

    // With nothing to follow it ticks slowly, and it still runs.
    QTRY_VERIFY(w.Timer1->interval() > full);
    QVERIFY(w.Timer1->isActive());
    // The title is made stale while resting, so the later caption check shows a tick ran after the
    // change.
    w.setWindowTitle(QStringLiteral("stale"));

    // The change brings the full pace back at once; the window follows.
    change(fx, w);
    QCOMPARE(w.Timer1->interval(), full);
    QTRY_COMPARE(w.windowTitle(), captionOf(w, tab));
    QTRY_COMPARE(w.statusPanel2->text(), positionText(fx.program(), tab, tab));
    // And it rests again.
    QTRY_VERIFY(w.Timer1->interval() > full);
}

void TestMainWindowTimers::exitingStopsAfterBinding()
{
    ProgramFixture fx;
    frmMain &w = fx.start();
    // While exiting, the tick sets neither the caption nor Check1, and makes no isOffline read, so
    // the call count stays at reads.
    w.exiting = true;
    fx.internet().offline = true;
    w.setWindowTitle(QStringLiteral("stale"));
    const int reads = fx.internet().isOfflineCalls;

    w.Timer1_Timer();
    QCOMPARE(w.windowTitle(), QStringLiteral("stale"));
    QVERIFY(!w.Check1->isChecked());
    QCOMPARE(fx.internet().isOfflineCalls, reads);

    // The user answered No: the synchroniser resumes.
    w.exiting = false;
    w.Timer1_Timer();
    // With exiting cleared, the same tick refreshes the caption and marks Check1 from the offline
    // state set earlier.
    QCOMPARE(w.windowTitle(), captionOf(w, 1));
    QVERIFY(w.Check1->isChecked());
}

void TestMainWindowTimers::mouseOverBoundPageOnly()
{
    ProgramFixture fx;
    frmMain &w = fx.start();
    w.cmdNew_Click();
    w.Tabstrip1->setValue(1);
    w.Timer1_Timer();
    // With FocusOwner at 3, a mouse move over the bound page's document asks for focus once. After
    // rebinding to tab 2, moves over tab 1's document are ignored.
    w.FocusOwner = 3;
    auto *first = fx.web(1)->fakeDocument();
    auto *second = fx.web(2)->fakeDocument();

    int before = first->focusCount;
    first->fakeMouseMove();
    QCOMPARE(first->focusCount, before + 1);

    // Bound to the tab now current, the other page's mouse no longer counts.
    w.Tabstrip1->setValue(2);
    w.Timer1_Timer();
    w.FocusOwner = 3;
    before = first->focusCount;
    const int secondBefore = second->focusCount;
    first->fakeMouseMove();
    QCOMPARE(first->focusCount, before);
    second->fakeMouseMove();
    QCOMPARE(second->focusCount, secondBefore + 1);
}

void TestMainWindowTimers::offlineMarkFollowsOneTickLater()
{
    ProgramFixture fx;
    frmMain &w = fx.start();
    const int reads = fx.internet().isOfflineCalls;
    fx.internet().offline = true;

    // Check1 follows the state on the tick that reads it; mnuOffline follows one tick later. Four
    // ticks make exactly four isOffline reads.
    w.Timer1_Timer();
    QVERIFY(w.Check1->isChecked());
    QVERIFY(!w.mnuOffline->isChecked());
    w.Timer1_Timer();
    QVERIFY(w.mnuOffline->isChecked());

    fx.internet().offline = false;
    w.Timer1_Timer();
    QVERIFY(!w.Check1->isChecked());
    QVERIFY(w.mnuOffline->isChecked());
    w.Timer1_Timer();
    QVERIFY(!w.mnuOffline->isChecked());
    QCOMPARE(fx.internet().isOfflineCalls - reads, 4);
}

void TestMainWindowTimers::offlineStateIsNotReadFromFilePerTick()
{
    velmora::test::TestEnvironment env;
    env.installLanguageFiles();
    const QString folder = env.configHome() + QStringLiteral("/offline-state");
    auto fakes = velmora::platform::makeFakeServices();
    auto state = std::make_unique<velmora::platform::FileInternetState>(folder);
    // The raw pointer is kept before ownership moves into the services, so the read count can
    // still be queried; the program owns the object from here on.
    velmora::platform::FileInternetState *file = state.get();
    fakes.services.internet = std::move(state);
    velmora::Program program(std::move(fakes.services));
    program.start({});
    frmMain &w = program.mainWindow();

    const int reads = file->fileReads();
    for (int i = 0; i < 50; ++i)
        w.Timer1_Timer();
    // Fifty ticks add no file reads, so the per-tick check is served without touching the file.
    QCOMPARE(file->fileReads(), reads);

    // Another instance goes offline: the running ticks pick it up.
    velmora::platform::FileInternetState other(folder);
    other.setOffline(true);
    // A second FileInternetState on the same folder sets offline; the window's running timer shows
    // it in mnuOffline and Check1.
    QTRY_VERIFY(w.mnuOffline->isChecked());
    QVERIFY(w.Check1->isChecked());
}

void TestMainWindowTimers::autosaveSwitchedOnOnce()
{
    ProgramFixture fx;
    frmMain &w = fx.start();
    // With a single tab, the tick leaves autosave off and unarmed. Opening a second tab lets the
    // next tick check CAutosave and set autosaveArmed.
    w.Timer1_Timer();
    QVERIFY(!w.CAutosave->isChecked());
    QVERIFY(!w.autosaveArmed);

    w.cmdNew_Click();
    w.Timer1_Timer();
    QVERIFY(w.CAutosave->isChecked());
    QVERIFY(w.autosaveArmed);

    // The user's choice stands for the rest of the run.
    w.CAutosave->setChecked(false);
    // Once armed, later tabs and ticks do not re-check CAutosave after the user clears it.
    w.cmdNew_Click();
    w.Timer1_Timer();
    w.Timer1_Timer();
    QVERIFY(!w.CAutosave->isChecked());
}

void TestMainWindowTimers::suggestionList_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("focusOwner");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("shown");

    const QStringList some{QStringLiteral("example.com"), QStringLiteral("example.org")};
    // Each hidden row breaks one condition: empty address, focus not in the address bar, or no
    // items.
    QTest::newRow("typed, list has items") << QStringLiteral("exa") << 1 << some << true;
    QTest::newRow("empty address") << QString() << 1 << some << false;
    QTest::newRow("page has the focus") << QStringLiteral("exa") << 2 << some << false;
    QTest::newRow("no items") << QStringLiteral("exa") << 1 << QStringList{} << false;
}

void TestMainWindowTimers::suggestionList()
{
    QFETCH(QString, address);
    QFETCH(int, focusOwner);
    QFETCH(QStringList, items);
    QFETCH(bool, shown);

    ProgramFixture fx;
    frmMain &w = fx.start();
    showSuggestions(w, items);
    w.Combo1->setEditText(address);
    w.FocusOwner = focusOwner;
    // Narrowing the list to half the combo's width lets the width check show that the tick resizes
    // it to the combo in every row.
    w.podskazka->resize(w.Combo1->width() / 2, w.podskazka->height());
    // Both flags start opposite to the expected outcome, so the tick must set them. A shown list
    // leaves suppressComboClick true and hintRebuild false; a hidden one the reverse.
    w.suppressComboClick = !shown;
    w.hintRebuild = shown;

    w.Timer1_Timer();
    QCOMPARE(!w.podskazka->isHidden(), shown);
    QCOMPARE(w.podskazka->count(), shown ? items.size() : 0);
    QCOMPARE(w.suppressComboClick, shown);
    QCOMPARE(w.hintRebuild, !shown);
    QCOMPARE(w.podskazka->width(), w.Combo1->width());
    // A shown list is raised to the form's last child, so it draws above the page.
    if (shown) // above the page
        QCOMPARE(w.form->children().last(), w.podskazka);
}

void TestMainWindowTimers::suggestionSelectionAtTheEnds_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("picking");
    QTest::addColumn<bool>("kept");

    // With four items, a selection on row 0 or row 3 is cleared by the tick. An inner row is kept,
    // and so is any row while hintPicking is set.
    QTest::newRow("first row") << 0 << false << false;
    QTest::newRow("last row") << 3 << false << false;
    QTest::newRow("inner row") << 2 << false << true;
    QTest::newRow("first row while picking") << 0 << true << true;
}

void TestMainWindowTimers::suggestionSelectionAtTheEnds()
{
    QFETCH(int, selected);
    QFETCH(bool, picking);
    QFETCH(bool, kept);

    ProgramFixture fx;
    frmMain &w = fx.start();
    showSuggestions(w, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                        QStringLiteral("d")});
    w.podskazka->item(selected)->setSelected(true);
    w.hintPicking = picking;

    w.Timer1_Timer();
    QCOMPARE(w.podskazka->item(selected)->isSelected(), kept);
}

void TestMainWindowTimers::pageFocusRequestConsumed_data()
{
    QTest::addColumn<bool>("foreground");
    QTest::addColumn<bool>("pending"); // still pending after the tick
    QTest::addColumn<bool>("focused");

    // In the foreground, the tick consumes the pending request and focuses the document; in the
    // background, it leaves the request pending.
    QTest::newRow("foreground") << true << false << true;
    QTest::newRow("background waits") << false << true << false;
}

void TestMainWindowTimers::pageFocusRequestConsumed()
{
    QFETCH(bool, foreground);
    QFETCH(bool, pending);
    QFETCH(bool, focused);

    ProgramFixture fx;
    frmMain &w = fx.start();
    // The first tick binds page 1, so its fake document is the one watched.
    w.Timer1_Timer();
    // Focus elsewhere, so the mouse-move rule does not give the page the focus.
    w.FocusOwner = 1;
    auto *document = fx.web(1)->fakeDocument();
    const int before = document->focusCount;
    fx.system().foreground = foreground;
    w.pageFocusPending = true;

    w.Timer1_Timer();
    QCOMPARE(w.pageFocusPending, pending);
    QCOMPARE(document->focusCount > before, focused);
}

void TestMainWindowTimers::startFocusTimerIsOneShot()
{
    ProgramFixture fx;
    frmMain &w = fx.start();
    // Timer2 runs after start, fires once, gives page 1 exactly one setFocus call, then stops. The
    // 50 ms wait confirms there is no second call.
    QVERIFY(w.Timer2->isActive());
    const int before = fx.web(1)->calls.setFocus;
    QTRY_VERIFY(!w.Timer2->isActive());
    QCOMPARE(fx.web(1)->calls.setFocus, before + 1);
    QTest::qWait(50);
    QCOMPARE(fx.web(1)->calls.setFocus, before + 1);
}

void TestMainWindowTimers::sliderFocusTimerKeepsTrying()
{
    ProgramFixture fx;
    frmMain &w = fx.start();
    w.cmdNew_Click();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Nothing else hands the focus to the page meanwhile.
    QTRY_VERIFY(!w.Timer2->isActive());
    w.pageFocusPending = false;
    // A second tab enables the slider. Timer1 is stopped and the focus moved to the address box,
    // so only Timer5 can bring the focus to the slider.
    w.Timer1_Timer();
    QVERIFY(w.spinbutton1->isEnabled());
    w.Timer1->stop();
    w.Combo1->setFocus();
    QTRY_VERIFY(w.Combo1->hasFocus());

    w.Timer5->start();
    QTRY_VERIFY(w.spinbutton1->hasFocus());
    // The slider's own focus event ends the retries.
    QTRY_VERIFY(!w.Timer5->isActive());
    // Timer5 keeps retrying until the slider has the focus; the slider's focus event stops it and
    // sets FocusOwner to 4.
    QCOMPARE(w.FocusOwner, 4);
}

void TestMainWindowTimers::screenCheck_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("relaid");

    // A screen narrower than 1024 or shorter than 768 triggers the small-screen toolbar layout.
    QTest::newRow("1024 x 768") << QSize(1024, 768) << false;
    QTest::newRow("1023 wide") << QSize(1023, 768) << true;
    QTest::newRow("767 high") << QSize(1024, 767) << true;
    QTest::newRow("800 x 600") << QSize(800, 600) << true;
}

void TestMainWindowTimers::screenCheck()
{
    QFETCH(QSize, screen);
    QFETCH(bool, relaid);

    ProgramFixture fx;
    frmMain &w = fx.start();
    // Buttons whose captions the toolbar's small-screen layout rewrites.
    QList<QAction *> buttons;
    // Buttons 5, 7, 8, 9 and 10 take language strings 24 to 28, in that order, when relaid.
    for (int k : {5, 7, 8, 9, 10}) {
        QAction *a = velmora::services::toolbarButton(*w.Toolbar1, k);
        a->setText(QStringLiteral("wide caption"));
        buttons.append(a);
    }
    // cmdClose's distance from the right edge is recorded, then the button is moved away, so its
    // return proves a layout pass ran.
    const int closeFromRight = w.form->width() - w.cmdClose->x();
    w.cmdClose->move(0, w.cmdClose->y());
    fx.system().screen = screen;

    w.TimResol_Timer();
    // The window stays whole on the smaller screen.
    QVERIFY(QRect(QPoint(0, 0), screen).contains(w.frameGeometry()));
    for (int i = 0; i < buttons.size(); ++i) {
        const QString expected = relaid ? fx.program().language().langText(24 + i)
                                        : QStringLiteral("wide caption");
        QCOMPARE(buttons.at(i)->text(), expected);
    }
    // Laid out again in any case.
    QCOMPARE(w.form->width() - w.cmdClose->x(), closeFromRight);
}

void TestMainWindowTimers::firstPaintLaysOut()
{
    ProgramFixture fx;
    frmMain &w = fx.start();
    QTRY_VERIFY(w.firstPaintDone);

    // Set back, the next paint counts as the first one again.
    const int closeLeft = w.cmdClose->x();
    w.cmdClose->move(0, w.cmdClose->y());
    // Clearing firstPaintDone makes the next paint lay out again, which moves cmdClose back.
    w.firstPaintDone = false;
    w.update();
    QTRY_VERIFY(w.firstPaintDone);
    QTRY_COMPARE(w.cmdClose->x(), closeLeft);

    // Later paints do not lay out.
    w.cmdClose->move(0, w.cmdClose->y());
    // A later paint with firstPaintDone already set leaves cmdClose at 0 after a 20 ms wait.
    w.repaint();
    QTest::qWait(20);
    QCOMPARE(w.cmdClose->x(), 0);
}

void TestMainWindowTimers::paintWhileClosingUnloads()
{
    ProgramFixture fx;
    frmMain &w = fx.start();
    QTRY_VERIFY(w.firstPaintDone);
    // With appClosing set, the next paint starts the unload, which ends with exit code 0 recorded
    // by the fake system.
    fx.program().appClosing = true;
    w.update();
    QTRY_VERIFY(w.unloading);
    QTRY_VERIFY(fx.system().exitCodes.contains(0));
}

void TestMainWindowTimers::processEndsOneSecondAfterUnload()
{
    ProgramFixture fx;
    frmMain &w = fx.start();
    QElapsedTimer clock;
    clock.start();
    // Form_Unload starts tmrUnload and does not exit at once. Within three seconds, exit code 0 is
    // recorded exactly once, no sooner than 900 ms, which allows timer slack around one second.
    w.Form_Unload();
    QVERIFY(w.tmrUnload->isActive());
    QVERIFY(fx.system().exitCodes.isEmpty());

    QTRY_VERIFY_WITH_TIMEOUT(!fx.system().exitCodes.isEmpty(), 3000);
    QVERIFY(clock.elapsed() >= 900);
    QCOMPARE(fx.system().exitCodes, QList<int>{0});
    QVERIFY(!w.tmrUnload->isActive());
    // The synchroniser stopped with the unload.
    QVERIFY(!w.Timer1->isActive());
}

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestMainWindowTimers)
#include "tst_mainwindow_timers.moc"

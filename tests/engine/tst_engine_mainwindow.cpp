// The main window over real engine pages served from 127.0.0.1.

#include "EventLoop.h"
#include "HttpServer.h"
#include "LocalHostLookups.h"
#include "ProgramFixture.h"
#include "PageScript.h"
#include "TabRowReading.h"

#include "EngineWebBrowser.h"

#include "FakeSystemFacts.h"
#include "Program.h"
#include "frmMain.h"
#include "frmOptions.h"

#include "TabstripP.h"
#include "WebBrowser.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using velmora::mainwindow::frmMain;
using velmora::test::HttpServer;
using velmora::test::ProgramFixture;
using velmora::test::openTabs;
using velmora::test::spinUntil;

namespace {

// True once the tab exists, shows exactly this address and has finished loading; a closed tab with
// no web control counts as not showing it.
bool shows(const frmMain &main, int tab, const QUrl &url)
{
    auto *web = main.web(tab);
    return web && web->LocationURL() == url.toString() && !web->Busy();
}

} // namespace

// Each test gets a fresh program fixture from init() and loses it in cleanup(), while one HTTP
// server and its pages serve the whole run.
class tst_EngineMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startShowsPageAndCaption();
    void startWithSilentServerShowsWindow();
    void newAndCloseTabs();
    void backAndForward();
    void windowOpenGetsTabAndWindowCloseLosesIt();
    void addressBarEnterOpensPage();
    void failedNavigationLeavesNoHistoryRow_data();
    void failedNavigationLeavesNoHistoryRow();
    void typingSurvivesBusyTabs();

private:
    HttpServer m_server;
    std::unique_ptr<ProgramFixture> m_fx;
};

void tst_EngineMainWindow::initTestCase()
{
    velmora::test::keepHostLookupsLocal();
    // Every page set up below comes from this one server, so nothing can load unless it is
    // listening.
    QVERIFY(m_server.isListening());
    // Pages that keep changing: their address by the history interface and
    // their title, every 100 ms; the page counts the keys it gets.
    m_server.setPage(QStringLiteral("/pushing.html"), QStringLiteral("Count 0"),
                     QStringLiteral("<script>var n = 0;"
                                    "setInterval(function () { n++;"
                                    " history.pushState({}, '', '?n=' + n);"
                                    " document.title = 'Count ' + n; }, 100);</script>"));
    // The input's autofocus pulls focus into the page, and a capture-phase keydown listener counts
    // every key the document gets, so typingSurvivesBusyTabs can read the count back afterwards.
    m_server.setPage(QStringLiteral("/counting.html"), QStringLiteral("Inbox (0)"),
                     QStringLiteral("<input id='box' autofocus><script>var n = 0, keys = 0;"
                                    "document.addEventListener('keydown', function () {"
                                    " keys++; }, true);"
                                    "setInterval(function () { n++;"
                                    " document.title = 'Inbox (' + n + ')'; }, 100);"
                                    "</script>"));
    // Page A links to page B, giving the history two entries for back and forward.
    m_server.setPage(QStringLiteral("/a.html"), QStringLiteral("Page A"),
                     QStringLiteral("<a id='b' href='b.html'>to b</a>"));
    m_server.setPage(QStringLiteral("/b.html"), QStringLiteral("Page B"),
                     QStringLiteral("<p>B</p>"));
    // The opener calls window.open as soon as it loads, and the opened page closes itself 300 ms
    // later, so a tab appears and then goes.
    m_server.setPage(QStringLiteral("/opener.html"), QStringLiteral("Opener"),
                     QStringLiteral("<script>window.open('closer.html');</script>"));
    m_server.setPage(QStringLiteral("/closer.html"), QStringLiteral("Closer"),
                     QStringLiteral("<script>setTimeout(function(){window.close();}, 300);"
                                    "</script>"));
}

void tst_EngineMainWindow::init()
{
    // A new fixture per test, so windows, tabs and program files never carry over from one test to
    // the next.
    m_fx = std::make_unique<ProgramFixture>(true, ProgramFixture::Pages::Engine);
}

void tst_EngineMainWindow::cleanup()
{
    m_fx.reset();
}

void tst_EngineMainWindow::startShowsPageAndCaption()
{
    const QUrl a = m_server.url(QStringLiteral("/a.html"));
    frmMain &main = m_fx->start(a.toString());
    QVERIFY(spinUntil([&] { return shows(main, 1, a); }));
    // The window caption is the page title followed by a fixed program suffix, and it may follow
    // the load a little later.
    QVERIFY(spinUntil([&] { return main.windowTitle() == QStringLiteral("Page A - Velmora"); }));
    QCOMPARE(main.Tabstrip1->tabCaption(1), QStringLiteral("Page A"));
    QCOMPARE(openTabs(main), QList<int>{1});
    // Exactly one request shows that starting the window does not load the first page twice.
    QCOMPARE(m_server.requestCount(QStringLiteral("/a.html")), 1);
}

void tst_EngineMainWindow::startWithSilentServerShowsWindow()
{
    // A server that takes the connection and never answers.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    QList<QTcpSocket *> held;
    // Each accepted connection is recorded in held, so the test can see that the page was asked
    // for even though no answer ever comes.
    connect(&silent, &QTcpServer::newConnection, &silent, [&] {
        while (QTcpSocket *socket = silent.nextPendingConnection())
            held.append(socket);
    });
    const QString address =
        QStringLiteral("http://127.0.0.1:%1/never.html").arg(silent.serverPort());

    // The window's first picture waits a moment for the first page, not
    // for ever: the load ends and the window paints while the page is asked.
    frmMain &main = m_fx->start(address);
    // Right after start the window is already visible and painting, although the first page never
    // arrives.
    QVERIFY(main.isVisible());
    QVERIFY(main.updatesEnabled());
    QVERIFY(spinUntil([&] { return !held.isEmpty(); }));
    QVERIFY(main.web(1)->Busy());
    // With no title received, the tab keeps loading and its caption is the asked address itself.
    QCOMPARE(main.Tabstrip1->tabCaption(1), address);
}

void tst_EngineMainWindow::newAndCloseTabs()
{
    const QUrl a = m_server.url(QStringLiteral("/a.html"));
    frmMain &main = m_fx->start(a.toString());
    QVERIFY(spinUntil([&] { return shows(main, 1, a); }));

    QCOMPARE(main.mnuNew->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    QCOMPARE(main.mnuClose->shortcut(), QKeySequence(QStringLiteral("Ctrl+M")));
    // Two new tabs take numbers 2 and 3 and open on about:blank.
    main.mnuNew->trigger();
    main.mnuNew->trigger();
    QCOMPARE(openTabs(main), (QList<int>{1, 2, 3}));
    QVERIFY(spinUntil([&] { return shows(main, 3, QUrl(QStringLiteral("about:blank"))); }));

    // Closing the current tab 2 leaves tabs 1 and 3 with 3 current, and the closed tab's control
    // keeps no page.
    main.Tabstrip1->setValue(2);
    main.mnuClose->trigger();
    QCOMPARE(openTabs(main), (QList<int>{1, 3}));
    QCOMPARE(main.currentTabNumber(), 3);
    QVERIFY(!main.web(2)->hasPage());

    // The first close removes tab 3. The second would leave no tab, so tab 1 stays and goes home
    // instead, which here shows about:blank.
    main.mnuClose->trigger();
    main.mnuClose->trigger();
    // The last tab is not closed: it goes to the home page.
    QCOMPARE(openTabs(main), QList<int>{1});
    QVERIFY(spinUntil([&] { return shows(main, 1, QUrl(QStringLiteral("about:blank"))); }));
}

void tst_EngineMainWindow::backAndForward()
{
    const QUrl a = m_server.url(QStringLiteral("/a.html"));
    const QUrl b = m_server.url(QStringLiteral("/b.html"));
    frmMain &main = m_fx->start(a.toString());
    QVERIFY(spinUntil([&] { return shows(main, 1, a); }));
    main.web(1)->Navigate2(b.toString());
    QVERIFY(spinUntil([&] { return shows(main, 1, b); }));
    main.mnuBack->trigger();
    QVERIFY(spinUntil([&] { return shows(main, 1, a); }));
    // Going back must restore page A's caption as well as its address.
    QVERIFY(spinUntil([&] { return main.windowTitle() == QStringLiteral("Page A - Velmora"); }));
    main.mnuForward->trigger();
    QVERIFY(spinUntil([&] { return shows(main, 1, b); }));
}

void tst_EngineMainWindow::windowOpenGetsTabAndWindowCloseLosesIt()
{
    const QUrl opener = m_server.url(QStringLiteral("/opener.html"));
    const QUrl closer = m_server.url(QStringLiteral("/closer.html"));
    frmMain &main = m_fx->start(opener.toString());
    // Waiting for the server to see the request for the closer page comes before the checks on the
    // tab row.
    QVERIFY(spinUntil([&] { return m_server.requestCount(QStringLiteral("/closer.html")) > 0; }));
    QVERIFY(spinUntil([&] { return openTabs(main) == QList<int>{1, 2}; }));
    QVERIFY(spinUntil([&] { return main.web(2)->LocationURL() == closer.toString(); }));
    // The opened page closes its own window: its tab goes.
    QVERIFY(spinUntil([&] { return openTabs(main) == QList<int>{1}; }));
    QCOMPARE(main.currentTabNumber(), 1);
}

void tst_EngineMainWindow::addressBarEnterOpensPage()
{
    const QUrl b = m_server.url(QStringLiteral("/b.html"));
    frmMain &main = m_fx->start();
    QVERIFY(spinUntil([&] { return shows(main, 1, QUrl(QStringLiteral("about:blank"))); }));
    main.Combo1->setFocus();
    QLineEdit *edit = main.Combo1->lineEdit();
    edit->selectAll();
    // Keys typed into the combo's line edit, then Return, navigate the current tab 1.
    QTest::keyClicks(edit, b.toString());
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(spinUntil([&] { return shows(main, 1, b); }));
    QVERIFY(spinUntil([&] { return main.windowTitle() == QStringLiteral("Page B - Velmora"); }));
    QCOMPARE(main.Tabstrip1->tabCaption(1), QStringLiteral("Page B"));
    const QString host = QStringLiteral("127.0.0.1:%1").arg(m_server.port());
    QVERIFY(main.Combo1->count() > 0);
    // The history combo's first entry is host:port, not the full address, and the history file
    // holds that same text in quotes followed by CRLF.
    QCOMPARE(main.Combo1->itemText(0), host);
    QCOMPARE(m_fx->env.readProgramFile(QStringLiteral("WebHis.dat")),
             QByteArray("\"" + host.toLatin1() + "\"\r\n"));
}

void tst_EngineMainWindow::failedNavigationLeavesNoHistoryRow_data()
{
    QTest::addColumn<QString>("address");
    // The unknown-host row uses an .invalid name, which never resolves.
    QTest::newRow("unknown host") << QStringLiteral("http://nonexistent-host.invalid/");
    // The refused-port row takes a free local port by listening on it, then closes it so that
    // connections to it are refused.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    QTest::newRow("refused port") << QStringLiteral("http://127.0.0.1:%1/x").arg(port);
}

void tst_EngineMainWindow::failedNavigationLeavesNoHistoryRow()
{
    QFETCH(QString, address);
    const QUrl a = m_server.url(QStringLiteral("/a.html"));
    frmMain &main = m_fx->start(a.toString());
    QVERIFY(spinUntil([&] { return shows(main, 1, a); }));
    // Before the failure, the history file holds only the quoted host:port of page A.
    const QByteArray history =
        "\"127.0.0.1:" + QByteArray::number(m_server.port()) + "\"\r\n";
    QCOMPARE(m_fx->env.readProgramFile(QStringLiteral("WebHis.dat")), history);

    // Every caption the failure shows names what was asked for, never the
    // error page's own location.
    QStringList captions;
    connect(&main, &QWidget::windowTitleChanged, this,
            [&](const QString &title) { captions << title; });
    connect(main.Tabstrip1, &kelvane::TabstripP::propertyChanged, this,
            [&] { captions << main.Tabstrip1->tabCaption(1); });
    // What the synchroniser would show at each report of the page.
    using velmora::platform::WebBrowser;
    // getTitle(1) is recorded at each page report, alongside the window title and the tab caption.
    const auto titleNow = [&] { captions << main.getTitle(1); };
    for (auto report : {&WebBrowser::DocumentComplete, &WebBrowser::NavigateComplete2})
        connect(main.web(1), report, this, titleNow);
    connect(main.web(1), &WebBrowser::DownloadComplete, this, titleNow);
    connect(main.web(1), &WebBrowser::TitleChange, this, titleNow);
    main.Combo1->setEditText(address);
    QTest::keyClick(main.Combo1, Qt::Key_Return);
    auto *web = main.web(1);
    // The failed load ends on a location that ends with '#' and the asked address, and the control
    // is then idle.
    QVERIFY(spinUntil([&] { return web->LocationURL().endsWith(u'#' + address) && !web->Busy(); }));
    // Timer1_Timer is run once by hand so that its periodic update also goes through the captions
    // that are checked.
    main.Timer1_Timer();
    QVERIFY(!captions.isEmpty());
    for (const QString &caption : std::as_const(captions))
        QVERIFY2(!caption.contains(QStringLiteral("res://")), qPrintable(caption));
    QVERIFY(main.getTitle(1).size() > 0);
    QVERIFY(!main.getTitle(1).contains(QStringLiteral("res://")));
    // The error page is no visit: the address bar shows what was asked for.
    QCOMPARE(main.Combo1->currentText(), address);
    // The combo keeps its single entry and the history file is byte for byte what it was before
    // the failure.
    QCOMPARE(main.Combo1->count(), 1);
    QCOMPARE(m_fx->env.readProgramFile(QStringLiteral("WebHis.dat")), history);
}

// Keys typed into the address bar while a background tab moves through its
// history and both tabs change their titles all stay in the box.
void tst_EngineMainWindow::typingSurvivesBusyTabs()
{
    const QUrl pushing = m_server.url(QStringLiteral("/pushing.html"));
    const QUrl counting = m_server.url(QStringLiteral("/counting.html"));
    const QUrl b = m_server.url(QStringLiteral("/b.html"));
    frmMain &main = m_fx->start(pushing.toString());
    // Real keyboard focus needs an active window; where the platform cannot give one, the test is
    // skipped rather than failed.
    main.show();
    QApplication::setActiveWindow(&main);
    main.activateWindow();
    if (!QTest::qWaitForWindowActive(&main))
        QSKIP("the platform cannot activate a window");
    // Seeing '?n=' in the address proves that the first tab's pushState loop is running.
    QVERIFY(spinUntil([&] { return main.web(1)->LocationURL().contains(QStringLiteral("?n=")); }));
    main.mnuNew->trigger();
    // mnuNew makes tab 2 current, and the counting page is then loaded into it.
    QCOMPARE(main.currentTabNumber(), 2);
    main.web(2)->Navigate2(counting.toString());
    QVERIFY(spinUntil([&] {
        return main.Tabstrip1->tabCaption(2).startsWith(QStringLiteral("Inbox (")) &&
               !main.web(2)->Busy();
    }));

    // The loaded page has had the focus it asks for; the user clicks into
    // the address bar.
    QVERIFY(spinUntil([&] { return !main.pageFocusPending; }));
    main.Combo1->setFocus(Qt::MouseFocusReason);
    main.Combo1->lineEdit()->selectAll();
    const QString typed = b.toString();
    const QString caption1 = main.Tabstrip1->tabCaption(1);
    // One character at a time with a 40 ms settle lets several title and history changes land
    // between keys.
    for (const QChar c : typed) {
        // Each key goes where the keyboard focus is, as the user's would.
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        QTest::keyClicks(focused, QString(c));
        velmora::test::settle(40);
    }
    // A changed caption on tab 1 proves that the background page kept changing while the keys were
    // typed.
    QVERIFY(main.Tabstrip1->tabCaption(1) != caption1); // the pages kept changing
    QCOMPARE(main.Combo1->currentText(), typed);
    // FocusOwner staying 1 and a page key count of 0 show that no key reached the page; the script
    // read waits up to 10000 ms.
    QCOMPARE(main.FocusOwner, 1);
    const QVariant pageKeys = velmora::test::runScript(
        static_cast<velmora::platform::EngineWebBrowser *>(main.web(2))->page(),
        QStringLiteral("keys"), 10000);
    QCOMPARE(pageKeys.toInt(), 0);

    // Return from the address bar opens B in the current tab 2, while tab 1 stays on the pushing
    // page.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(spinUntil([&] { return shows(main, 2, b); }));
    QVERIFY(main.web(1)->LocationURL().startsWith(pushing.toString()));
}

QTEST_MAIN(tst_EngineMainWindow)
#include "tst_engine_mainwindow.moc"

// Background tabs cost nothing once their pages have settled: a page hidden
// while it still drew must not keep the engine's compositor running at the
// full frame rate. Needs real painting: under the offscreen platform the
// compositor never rests.

#include "EngineHiddenFrames.h"
#include "EngineWebBrowser.h"
#include "EventLoop.h"
#include "HttpServer.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QWebEngineView>
#include <QWidget>

using namespace velmora::platform;
using namespace Qt::StringLiterals;

namespace {

// How often the engine's compositor thread of this process woke up so far.
qint64 compositorWakeups()
{
    const QDir tasks(u"/proc/self/task"_s);
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + u"/comm"_s));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "VizCompositorTh")
            continue;
        QFile stat(tasks.filePath(task + u"/schedstat"_s));
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        const QList<QByteArray> fields = stat.readAll().trimmed().split(' ');
        return fields.size() == 3 ? fields.at(2).toLongLong() : -1;
    }
    return -1;
}

bool viewShown(WebBrowser *browser)
{
    auto *view = browser->widget()->findChild<QWebEngineView *>();
    return view && view->isVisible();
}

} // namespace

class tst_X11HiddenFrames : public QObject
{
    Q_OBJECT
private slots:
    void popupsCoveringTheirOpenerLeaveTheCompositorIdle_data();
    void popupsCoveringTheirOpenerLeaveTheCompositorIdle();
};

void tst_X11HiddenFrames::popupsCoveringTheirOpenerLeaveTheCompositorIdle_data()
{
    QTest::addColumn<int>("popups");
    QTest::newRow("one") << 1;
    QTest::newRow("three") << 3;
}

// A page opens windows as it loads; each new tab covers the one before it
// while that one still draws, as a tab row does.
void tst_X11HiddenFrames::popupsCoveringTheirOpenerLeaveTheCompositorIdle()
{
    QFETCH(int, popups);
    velmora::test::TestEnvironment env;
    velmora::test::HttpServer server;
    QVERIFY(server.isListening());
    server.setPage(u"/opener"_s, u"Opener"_s,
                   u"<p>opener</p><script>addEventListener('load', function () {"
                   "var n = +location.search.substring(1);"
                   "for (var i = 0; i < n; ++i) window.open('/popup?' + i); });</script>"_s);
    server.setPage(u"/popup"_s, u"Popup"_s, u"<p>popup</p>"_s);
    EngineWebBrowserFactory factory;
    QWidget host;
    host.resize(800, 600);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    QList<WebBrowser *> tabs;
    std::function<WebBrowser *()> newTab = [&] {
        WebBrowser *browser = factory.create(&host);
        browser->widget()->setGeometry(0, 0, 800, 600);
        browser->setVisible(true);
        browser->widget()->raise();
        // The shown page has the keyboard, as the current tab's page does.
        browser->widget()->setFocus();
        QObject::connect(browser, &WebBrowser::NewWindow2, browser,
                         [&](WebBrowser **handed, bool *) { *handed = newTab(); });
        tabs << browser;
        return browser;
    };
    newTab()->Navigate2(server.url(u"/opener"_s).toString() + u'?' + QString::number(popups));

    QVERIFY(velmora::test::spinUntil(
        [&] { return server.requestCount(u"/popup"_s) == popups && tabs.size() == popups + 1; },
        20000));
    QVERIFY(velmora::test::spinUntil(
        [&] {
            for (WebBrowser *tab : std::as_const(tabs)) {
                if (tab->Busy() || viewShown(tab) != (tab == tabs.last()))
                    return false;
            }
            return true;
        },
        20000));
    // Left to settle, with time to spare on a busy machine.
    QTest::qWait(3 * EngineHiddenFrames::SettleMs);

    const qint64 before = compositorWakeups();
    QVERIFY(before >= 0);
    QTest::qWait(2000);
    const qint64 wakeups = compositorWakeups() - before;
    // At the full frame rate it would be about 120.
    QVERIFY2(wakeups < 30, qPrintable(QString::number(wakeups) + u" wake-ups in 2 s"_s));

    // The covered tabs still show their pages when raised.
    tabs.first()->widget()->raise();
    QVERIFY(velmora::test::spinUntil([&] { return viewShown(tabs.first()); }, 10000));
    auto *view = tabs.first()->widget()->findChild<QWebEngineView *>();
    QVERIFY(view);
    QVERIFY(velmora::test::spinUntil(
        [&] {
            const QImage shot = view->grab().toImage();
            // The page's own text, dark on white, near its top left.
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 80; ++x)
                    if (qGray(shot.pixel(x, y)) < 128)
                        return true;
            return false;
        },
        10000));
    qDeleteAll(tabs);
}

int main(int argc, char **argv)
{
    // The engine's own sandbox cannot run as root.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    tst_X11HiddenFrames test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_x11_hiddenframes.moc"

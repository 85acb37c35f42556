/*
 * Builds the engine browser controls and keeps one web-engine profile, offline cache, offline
 * worker and blank-window handler that all of them share. Each control made by create() goes into
 * a list of weak pointers. The offline pinning callback, the occlusion check and the destructor
 * all walk that list, skipping or pruning deleted entries. The profile is built on the first
 * profile() call: schemes are registered, then the profile is configured and the offline,
 * download, notification and blank-window handling is installed into it. Page loads and releases
 * start a delayed heap trim, and occlusion checks are merged through a zero-interval timer.
 */
#include "EngineWebBrowser.h"
#include "EngineBlankWindows.h"
#include "WholeFile.h"

#include "CacheAddress.h"
#include "EngineOfflineCache.h"
#include "EngineOfflineWork.h"
#include "FileInternetState.h"
#include "EngineDownloads.h"
#include "EngineOcclusion.h"
#include "EngineHiddenFrames.h"

#include <QDir>

#include <algorithm>
#include <malloc.h>
#include <QStandardPaths>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

namespace velmora::platform {

// A null cache argument is replaced by a default-constructed one, so the offline worker is always
// handed a non-null shared cache.
EngineWebBrowserFactory::EngineWebBrowserFactory(std::shared_ptr<EngineOfflineCache> cache)
    : m_offlineCache(cache ? std::move(cache) : std::make_shared<EngineOfflineCache>())
    , m_offlineWork(std::make_unique<EngineOfflineWork>(m_offlineCache))
    , m_blankWindows(std::make_unique<EngineBlankWindows>())
{
    // A control working offline by itself keeps the pages it shows or goes
    // to off the network.
    m_offlineWork->setPinned([this](const QUrl &url, bool siteOnly) {
        // In site mode the key is the site of the asked address; otherwise it is the whole address
        // in cache form, so both sides of the later comparison are normalised the same way.
        const QString wanted = siteOnly ? EngineOfflineCache::siteOf(url) : cacheForm(url.toString());
        for (const QPointer<EngineWebBrowser> &browser : std::as_const(m_browsers)) {
            QWebEnginePage *page = browser ? browser->page() : nullptr;
            // Only controls that are marked offline and still hold a page can pin an address;
            // deleted controls show up as null QPointers and are skipped.
            if (!page || !browser->m_offline)
                continue;
            if (siteOnly) {
                // A site matches only when the shown page is in offline form; its site is then
                // taken from the real address behind that form.
                if (EngineOfflineWork::isOfflineForm(page->url())
                    && EngineOfflineCache::siteOf(EngineOfflineWork::realForm(page->url()))
                           == wanted)
                    return true;
                continue;
            }
            // Both the current and the requested URL are checked, so a page still on its way to an
            // address already pins it.
            for (const QUrl &shown : {page->url(), page->requestedUrl()}) {
                if (cacheForm(EngineOfflineWork::realForm(shown).toString()) == wanted)
                    return true;
            }
        }
        return false;
    });
}

// The current state is applied at once and later changes are followed; the connection's context is
// the offline worker, so the connection ends when that worker is destroyed.
void EngineWebBrowserFactory::followOfflineState(FileInternetState &state)
{
    setOffline(state.isOffline());
    QObject::connect(&state, &FileInternetState::offlineChanged, m_offlineWork.get(),
                     [this](bool offline) { setOffline(offline); });
}

void EngineWebBrowserFactory::setOffline(bool offline)
{
    m_offlineWork->setOffline(offline);
}

bool EngineWebBrowserFactory::isOffline() const
{
    return m_offlineWork->isOffline();
}

void EngineWebBrowserFactory::setOfflinePage(std::function<QString(const QString &)> page)
{
    m_offlineWork->setOfflinePage(std::move(page));
}

// A control can outlive the factory, so each live one drops its page and its back pointer first.
// The profile is deleted only after every page made from it has been released.
EngineWebBrowserFactory::~EngineWebBrowserFactory()
{
    for (const QPointer<EngineWebBrowser> &browser : std::as_const(m_browsers)) {
        if (!browser)
            continue;
        browser->releasePage();
        browser->m_factory = nullptr;
    }
    delete m_profile;
}

WebBrowser *EngineWebBrowserFactory::create(QWidget *parent)
{
    // Pruning here keeps the list from filling up with controls that were deleted elsewhere.
    m_browsers.removeAll(nullptr);
    auto *browser = new EngineWebBrowser(this, parent);
    m_browsers.append(browser);
    return browser;
}

void EngineWebBrowserFactory::pageReleased()
{
    trimSoon();
}

void EngineWebBrowserFactory::pageLoaded()
{
    // Only the first page load after start arms a trim; later loads leave the timer alone.
    if (m_startTrimmed)
        return;
    m_startTrimmed = true;
    trimSoon();
}

void EngineWebBrowserFactory::trimSoon()
{
    // The timer is created once and restarted on every call, so a burst of releases leads to a
    // single malloc_trim(0) one second after the last of them.
    if (!m_trim) {
        m_trim = std::make_unique<QTimer>();
        m_trim->setSingleShot(true);
        m_trim->setInterval(1000);
        QObject::connect(m_trim.get(), &QTimer::timeout, m_trim.get(), [] { malloc_trim(0); });
    }
    m_trim->start();
}

void EngineWebBrowserFactory::scheduleOcclusionCheck()
{
    // The check runs when the event loop next gets to the zero-interval timer. Calls made while it
    // is already pending are merged, because start is skipped while the timer is active.
    if (!m_occlusion) {
        m_occlusion = std::make_unique<QTimer>();
        m_occlusion->setSingleShot(true);
        m_occlusion->setInterval(0);
        QObject::connect(m_occlusion.get(), &QTimer::timeout, m_occlusion.get(), [this] {
            m_browsers.removeAll(nullptr);
            // Containers are collected in the same order as m_browsers, so covered.at(i) belongs
            // to browser i; a control without a view adds a null entry.
            QList<QWidget *> containers;
            for (const QPointer<EngineWebBrowser> &browser : std::as_const(m_browsers))
                containers.append(browser->m_view ? browser->m_container.data() : nullptr);
            const QList<bool> covered = coveredWidgets(containers);
            for (qsizetype i = 0; i < m_browsers.size(); ++i) {
                QWebEngineView *view = m_browsers.at(i)->m_view;
                if (!view)
                    continue;
                // A view is hidden when it is covered or blank-guarded. A view that is already
                // hidden also stays hidden while its window is not on screen, and windowOnScreen
                // gets a callback that reruns this check.
                bool hidden = covered.at(i) || m_browsers.at(i)->m_blankGuarded;
                if (!hidden && view->isHidden()
                    && !windowOnScreen(view, [this] { scheduleOcclusionCheck(); }))
                    hidden = true;
                // Visibility is changed only when it differs. Each newly hidden view is passed to
                // m_hiddenFrames, which is built on first need with a predicate that is true while
                // any live control with a view is busy.
                if (view->isHidden() != hidden) {
                    view->setVisible(!hidden);
                    if (hidden) {
                        if (!m_hiddenFrames)
                            m_hiddenFrames = std::make_unique<EngineHiddenFrames>([this] {
                                return std::any_of(m_browsers.cbegin(), m_browsers.cend(),
                                                   [](const QPointer<EngineWebBrowser> &b) {
                                                       return b && b->m_view && b->Busy();
                                                   });
                            });
                        m_hiddenFrames->hidden(view);
                    }
                }
            }
        });
    }
    if (!m_occlusion->isActive())
        m_occlusion->start();
}

QString EngineWebBrowserFactory::storagePath()
{
    // When the platform gives no writable generic data location, the path falls back to
    // .local/share under the home folder; the storage folder is a subfolder of either one.
    QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + "/.local/share"_L1;
    return QDir(dataHome).filePath(u"olk_Browser"_s);
}

QWebEngineProfile *EngineWebBrowserFactory::profile()
{
    // Schemes are registered before the profile exists. The single profile then keeps a disk HTTP
    // cache under the storage folder, forces persistent cookies, and sets an accept-language only
    // when one was given.
    if (!m_profile) {
        EngineOfflineWork::registerSchemes();
        EngineBlankWindows::registerScheme();
        const QString root = storagePath();
        makeFolder(root);
        m_profile = new QWebEngineProfile(u"olk_Browser"_s);
        m_profile->setPersistentStoragePath(root);
        m_profile->setCachePath(QDir(root).filePath(u"cache"_s));
        m_profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
        m_profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
        if (!m_acceptLanguage.isEmpty())
            m_profile->setHttpAcceptLanguage(m_acceptLanguage);
        applyContentSettingsToProfile();
        m_offlineWork->install(m_profile);
        routeDownloads(m_profile);
        installNotifications();
        m_blankWindows->install(m_profile);
    }
    return m_profile;
}

} // namespace velmora::platform

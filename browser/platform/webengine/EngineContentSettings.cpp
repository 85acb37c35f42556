/*
 * Applies a factory's content switches for pictures, videos, animations and sounds to a web engine
 * profile and to each open page. The profile gets an image-loading attribute and, when any of
 * pictures, videos or animations is off, one named script injected into every new document. Each
 * page gets its mute state. applyContentSettings stores the new switches and refreshes the profile
 * when one exists; only when the switches changed does it walk the tracked browsers, updating mute
 * and running the same script on documents already shown. The script keeps its state on the
 * window, so running it again updates a document rather than adding more handlers.
 */
#include "EnginePage.h"
#include "EngineWebBrowser.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

using namespace Qt::StringLiterals;

namespace velmora::platform {

namespace {

// The name by which the profile's earlier copy is found and replaced; find returns every script
// carrying it, so duplicates are caught too.
const QString contentScriptName = u"velmora-content"_s;

// What the engine has no setting for, done in each document: videos that
// start are stopped at once (and those stopped so play again when videos are
// back on); pictures stand still as their first frame, each drawn on a
// canvas shown in its place (the engine draws the first frame of a moving
// picture there; the canvas stays tainted by another site's picture, so the
// page reads no more of it than before); a style sheet of our own stops the
// animations and transitions of the page's style sheets and hides pictures.
// Run again on an open document, it brings it in line with the new state.
QString contentScript(const ContentSettings &content)
{
    // The %1, %2 and %3 markers in the final call are the only placeholders; arg fills them in
    // order of their number with the pictures, videos and animations switches.
    static const QString body = uR"((function (state) {
    var self = window.__velmoraContent;
    if (!self) {
        self = window.__velmoraContent = {
            state: state, style: null, stills: new Map(), held: new Set(), watch: null
        };
        // Media events do not bubble; the capture phase sees them all.
        document.addEventListener('play', function (event) {
            var media = event.target;
            if (!self.state.videos && media && media.tagName === 'VIDEO') {
                self.held.add(media);
                media.pause();
            }
        }, true);
        document.addEventListener('load', function (event) {
            var picture = event.target;
            if (!self.state.animations && picture && picture.tagName === 'IMG')
                self.still(picture);
        }, true);
        var resized = 0;
        window.addEventListener('resize', function () {
            clearTimeout(resized);
            resized = setTimeout(function () {
                if (!self.state.animations)
                    self.stills.forEach(function (frame, picture) { self.still(picture); });
            }, 200);
        });
        // Pictures past these bounds are left as the engine shows them.
        var MaxSide = 16000, MaxPixels = 25000000;
        self.unstill = function (picture) {
            var frame = self.stills.get(picture);
            if (frame)
                frame.remove();
            picture.removeAttribute('data-velmora-still');
            self.stills.delete(picture);
        };
        self.still = function (picture) {
            var width = picture.naturalWidth, height = picture.naturalHeight;
            self.unstill(picture);
            if (self.state.animations || !picture.isConnected || !picture.complete || !width
                || !height || width > MaxSide || height > MaxSide || width * height > MaxPixels)
                return;
            var look = getComputedStyle(picture);
            if (look.display === 'none')
                return;
            // No more pixels than the picture is shown with.
            var box = picture.getBoundingClientRect(), ratio = window.devicePixelRatio || 1;
            var scale = Math.min(1, Math.max(box.width * ratio / width, box.height * ratio / height));
            if (!(scale > 0))
                scale = 1;
            var frame = document.createElement('canvas');
            frame.width = Math.max(1, Math.round(width * scale));
            frame.height = Math.max(1, Math.round(height * scale));
            try {
                frame.getContext('2d').drawImage(picture, 0, 0, frame.width, frame.height);
            } catch (e) {
                return;
            }
            var text = '';
            for (var i = 0; i < look.length; ++i)
                text += look[i] + ':' + look.getPropertyValue(look[i]) + ';';
            frame.style.cssText = text;
            frame.setAttribute('data-velmora-frame', '');
            if (picture.title)
                frame.title = picture.title;
            picture.after(frame);
            picture.setAttribute('data-velmora-still', '');
            self.stills.set(picture, frame);
        };
        // Pictures the page adds, moves or takes away.
        self.follow = function (records) {
            self.stills.forEach(function (frame, picture) {
                if (!picture.isConnected)
                    self.unstill(picture);
                else if (frame.previousSibling !== picture)
                    picture.after(frame);
            });
            records.forEach(function (record) {
                record.addedNodes.forEach(function (node) {
                    if (node.tagName === 'IMG' && !self.stills.has(node))
                        self.still(node);
                    else if (node.querySelectorAll)
                        node.querySelectorAll('img').forEach(function (picture) {
                            if (!self.stills.has(picture))
                                self.still(picture);
                        });
                });
            });
        };
    }
    self.state = state;
    if (!state.videos) {
        document.querySelectorAll('video').forEach(function (video) {
            if (!video.paused)
                self.held.add(video);
            video.pause();
        });
    } else {
        self.held.forEach(function (video) {
            if (video.isConnected) {
                var playing = video.play();
                if (playing)
                    playing.catch(function () {});
            }
        });
        self.held.clear();
    }
    if (!state.animations) {
        if (!self.watch) {
            self.watch = new MutationObserver(self.follow);
            self.watch.observe(document, { childList: true, subtree: true });
        }
        document.querySelectorAll('img').forEach(function (picture) {
            if (!self.stills.has(picture))
                self.still(picture);
        });
    } else {
        if (self.watch)
            self.watch.disconnect();
        self.watch = null;
        Array.from(self.stills.keys()).forEach(self.unstill);
    }
    // Pictures the engine keeps in memory come without a request: they are
    // hidden as well, and so are those of a page already shown.
    var rules = '';
    if (!state.animations)
        rules += '*, *::before, *::after { animation: none !important; ' +
            'transition: none !important; } ' +
            'img[data-velmora-still] { display: none !important; } ';
    if (!state.pictures)
        rules += 'img, input[type=image], svg image, canvas[data-velmora-frame] ' +
            '{ visibility: hidden !important; } ' +
            '*, *::before, *::after { background-image: none !important; ' +
            'list-style-image: none !important; border-image: none !important; }';
    if (!rules) {
        if (self.style)
            self.style.remove();
        return;
    }
    if (!self.style)
        self.style = document.createElement('style');
    self.style.textContent = rules;
    var place = function () {
        var root = document.head || document.documentElement;
        if (!root) {
            document.addEventListener('DOMContentLoaded', place, { once: true });
            return;
        }
        if (self.style.textContent && !self.style.isConnected)
            root.appendChild(self.style);
    };
    place();
})({ pictures: %1, videos: %2, animations: %3 });)"_s;
    // Turns each switch into a JavaScript literal, so pictures off yields pictures: false in the
    // call.
    const auto flag = [](bool on) { return on ? u"true"_s : u"false"_s; };
    // For example pictures on, videos off and animations on produce ({ pictures: true, videos:
    // false, animations: true }), so the script pauses videos but leaves pictures and animations
    // alone.
    return body.arg(flag(content.pictures), flag(content.videos), flag(content.animations));
}

} // namespace

void EngineWebBrowserFactory::applyContentSettings(const ContentSettings &settings)
{
    // Equality decides only whether open pages are touched; the profile below is refreshed whether
    // or not anything changed.
    const bool changed = !(settings == m_content);
    m_content = settings;
    // applyContentSettingsToProfile dereferences m_profile, so it runs only when a profile exists;
    // otherwise the switches are just kept in m_content.
    if (m_profile)
        applyContentSettingsToProfile();
    // Unchanged switches leave open pages alone, sparing a rerun of the script on every shown
    // document.
    if (!changed)
        return;
    for (const QPointer<EngineWebBrowser> &browser : std::as_const(m_browsers)) {
        // Browsers already destroyed, which the QPointer reports as null, and those still without
        // a page are skipped.
        if (!browser || !browser->m_page)
            continue;
        // The script also runs when every switch is now on: it then replays held videos, removes
        // the still frames and drops its style sheet, undoing its earlier effect.
        applyContentSettingsToPage(browser->m_page);
        // Documents already shown follow at once.
        browser->m_page->runJavaScript(contentScript(m_content),
                                       QWebEngineScript::ApplicationWorld);
    }
}

void EngineWebBrowserFactory::applyContentSettingsToProfile()
{
    QWebEngineSettings *settings = m_profile->settings();
    // The attribute stops pictures from being requested; pictures the engine already holds are
    // hidden by the script's style rules instead.
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, m_content.pictures);
    // As in a desktop browser, a page starts sound and video only after the
    // user did something in it.
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);

    // The profile's script collection is what each new document of every page on the profile is
    // given.
    QWebEngineScriptCollection *scripts = m_profile->scripts();
    // With every switch on a new document has nothing to follow: it is not
    // given the script (nor the script's world, which its renderer would keep).
    const bool needed = !m_content.pictures || !m_content.videos || !m_content.animations;
    // When nothing is needed the source stays empty and is never inserted.
    const QString source = needed ? contentScript(m_content) : QString();
    const QList<QWebEngineScript> present = scripts->find(contentScriptName);
    // Exactly one copy with identical source means the profile is already current. Two copies, or
    // a different source, lead to removal and a fresh insert; turning videos off, for instance,
    // changes the %2 literal and so the source.
    if (needed && present.size() == 1 && present.first().sourceCode() == source)
        return;
    // Every copy is removed before the insert, so at most one script with this name remains.
    for (const QWebEngineScript &script : present)
        scripts->remove(script);
    // With every switch on, the old copies are gone and nothing replaces them.
    if (!needed)
        return;
    QWebEngineScript script;
    script.setName(contentScriptName);
    script.setSourceCode(source);
    // Injected when the document is created, before the page's own scripts run, so the capture
    // listeners for play and load are in place before any media starts.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // The application world keeps window.__velmoraContent apart from the page's own globals;
    // runJavaScript in applyContentSettings uses the same world, so it finds the same state
    // object.
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    // Frames inside a page get the script as well, so their videos and pictures follow the same
    // switches.
    script.setRunsOnSubFrames(true);
    scripts->insert(script);
}

void EngineWebBrowserFactory::applyContentSettingsToPage(QWebEnginePage *page) const
{
    // Sound is handled per page through muting, not by the script, so it is applied here for each
    // page rather than on the profile.
    page->setAudioMuted(!m_content.sounds);
}

} // namespace velmora::platform

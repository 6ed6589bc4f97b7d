// The plugin library that holds Qt WebEngine for the web view (see
// web_engine_module.h). Built on its own and placed beside the executable.

#include <QFileInfo>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QWebEngineCertificateError>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "core/widgets/web_engine_module.h"

// Diagnostics never carry page addresses: payment pages hold tokens in them.
Q_LOGGING_CATEGORY(lcWebEngine, "qv.webview")

namespace qv {

namespace {

// Every navigation and load event goes back to the view through the hooks; no
// pop-ups, no permissions, no downloads, no certificate exceptions.
class HookedPage : public QWebEnginePage {
 public:
  // The page is given its own copy of the hooks and wires every handler before anything can load.
  // The handlers use the page as their context object, so Qt drops the connections when the page
  // is destroyed.
  HookedPage(QWebEngineProfile* profile, QObject* parent, WebEngineHooks hooks)
      : QWebEnginePage(profile, parent), hooks_(std::move(hooks)) {
    // A request is answered as soon as it arrives, in the user's name, so the site gets a refusal
    // instead of waiting for a prompt that nobody shows.
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, QWebEnginePage::Feature feature) {
              setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
    connect(this, &QWebEnginePage::certificateError, this,
            [](QWebEngineCertificateError error) { error.rejectCertificate(); });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
      // Started and succeeded loads are reported only with a valid address. A failure is reported
      // whatever its address, so the loadFailed hook must cope with an empty URL.
      switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
          if (info.url().isValid() && hooks_.loadStarted) hooks_.loadStarted(info.url());
          break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
          if (info.url().isValid() && hooks_.loadFinished) hooks_.loadFinished(info.url());
          break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
          if (hooks_.loadFailed) hooks_.loadFailed(info.url(), info.errorCode());
          break;
        // A stopped load calls no hook, so a loadStarted call may have neither loadFinished nor
        // loadFailed after it.
        case QWebEngineLoadingInfo::LoadStoppedStatus:
          break;
      }
    });
  }

 protected:
  // The engine asks here before it follows a navigation. With no navigationRequested hook set the
  // answer is false, so nothing loads. The navigation type and the main-frame flag are ignored:
  // frames inside a page are judged by the same hook as the page itself.
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    return hooks_.navigationRequested && hooks_.navigationRequested(url);
  }
  // Pop-up windows are never opened.
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
  // False is what the script sees when the user presses Cancel; without this override Qt would
  // show a dialog box.
  bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }

 private:
  WebEngineHooks hooks_;
};

}  // namespace

// The root object that Qt's plugin loader creates. The host reaches it through the WebEngineModule
// interface, which Q_INTERFACES makes visible to qobject_cast, and gets back a widget and a plain
// QObject page handle that it passes to load and reload.
class WebEnginePlugin : public QObject, public WebEngineModule {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QV_WEB_ENGINE_MODULE_IID)
  Q_INTERFACES(qv::WebEngineModule)

 public:
  bool engineRuns() const override {
    // The check runs on the first call and its answer is kept for the life of the process, so the
    // warning is logged at most once and a helper installed later is noticed only after a restart.
    static const bool helperFound = [] {
      const QString named = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
      // A path in the environment replaces the default one outright: if it names a missing file
      // the answer is false, even when Qt's own folder has the helper.
      const QString helper =
          named.isEmpty() ? QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + "/QtWebEngineProcess" : named;
      if (QFileInfo(helper).isExecutable()) return true;
      qCWarning(lcWebEngine) << "the embedded browser's helper program is missing";
      return false;
    }();
    return helperFound;
  }

  // Everything made here belongs to `parent`, so the caller must not delete the returned pointers,
  // nor use them once `parent` is gone.
  WebEngineBrowser createBrowser(QWidget* parent, const QColor& background, WebEngineHooks hooks) override {
    // Children go in the order they were given their parent: the browser, then
    // its page, then the profile the page needs until its end.
    auto* browser = new QWebEngineView(parent);
    // No storage name: an off-the-record profile that keeps nothing on disk.
    auto* profile = new QWebEngineProfile();
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    connect(profile, &QWebEngineProfile::downloadRequested, profile,
            [](QWebEngineDownloadRequest* download) { download->cancel(); });
    // The page is a child of `parent`, not of the browser, which fixes its place in the order of
    // destruction. `hooks` is moved from and must not be used below.
    auto* page = new HookedPage(profile, parent, std::move(hooks));
    QWebEngineSettings* s = page->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    s->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
    // Shows behind the document until it paints a background of its own, in place of the default
    // white.
    page->setBackgroundColor(background);
    // Giving the profile its parent in its constructor would put it ahead of the page in the child
    // list, and it would then be destroyed while the page still used it.
    profile->setParent(parent);
    browser->setPage(page);
    browser->setContextMenuPolicy(Qt::NoContextMenu);
    return {browser, page};
  }

  void load(QObject* page, const QUrl& url) override {
    // The cast gives null for a null pointer or another kind of object, and the call then does
    // nothing. Loading is asynchronous: its outcome arrives through the hooks.
    if (auto* p = qobject_cast<QWebEnginePage*>(page)) p->load(url);
  }

  void reload(QObject* page) override {
    if (auto* p = qobject_cast<QWebEnginePage*>(page)) p->triggerAction(QWebEnginePage::Reload);
  }
};

}  // namespace qv

#include "web_engine_plugin.moc"

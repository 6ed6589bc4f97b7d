#pragma once
// An embedded browser restricted to HTTPS pages on an allow-list of hosts. Unsafe
// addresses are refused before loading, every navigation the page attempts is
// checked again and then handed to the navigation hook, and the view turns into an
// explanatory panel when the browser cannot run or the page cannot load.
//
// The browser is Qt WebEngine (an off-the-record profile: no pop-up windows,
// permissions denied, downloads refused, certificate errors rejected), reached
// through its plugin library, loaded when a view is first shown; where the plugin
// or the engine is missing or broken, the view shows the unavailable panel.

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "core/widgets/web_view_url_policy.h"

class QStackedLayout;
class QLabel;

namespace qv {

class WebEngineModule;

struct PlatformWebViewOptions {
  QUrl initialUrl;
  QStringList allowedHosts;
  QColor backgroundColor = Qt::white;
  // Called once with the browser's page object (a QWebEnginePage) when it is ready.
  std::function<void(QObject* controller)> onControllerCreated;
  std::function<void(const QUrl&)> onPageStarted;
  std::function<void(const QUrl&)> onPageFinished;
  // Decides allowed navigations: true lets it proceed.
  std::function<bool(const QUrl&)> onNavigationRequest;
};

class PlatformWebView : public QWidget {
  Q_OBJECT
 public:
  // Between the steps of opening the first browser (the window's OpenGL surface,
  // the engine with the browser, the page's load), each of which holds the
  // interface thread for up to a tenth of a second where OpenGL is software: the
  // window draws a frame and the sockets read theirs in between.
  static constexpr int kBrowserStepGapMs = 30;

  explicit PlatformWebView(PlatformWebViewOptions options, QWidget* parent = nullptr);
  ~PlatformWebView() override;

  // Whether the browser can run here: its plugin loads and the engine's helper
  // program exists. Loads the plugin.
  static bool engineAvailable();
  // Has the browser's libraries read on a worker thread ahead of need, so that
  // the first view shown later spares the interface thread that wait: a page
  // from which a web view may open calls it as it opens. Once per run.
  static void preloadEngine();
  // Makes views created afterwards behave as if no browser were embedded (tests).
  static void setEngineDisabledForTesting(bool disabled);

  // The navigation decision: refused unless the address is valid and allowed,
  // then up to the navigation hook.
  bool handleNavigationRequest(const QUrl& url);
  // Loads the current page again; nothing without a browser.
  void reload();

  // The text of the error panel; none while all is well.
  std::optional<QString> errorText() const { return error_; }
  bool hasController() const { return controller_ != nullptr; }
  const WebViewUrlPolicy& policy() const { return policy_; }

 signals:
  // The view turned into its error panel: no page loads in it any more.
  void errorShown(const QString& text);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void initialize();
  void startBrowser(WebEngineModule* engine);
  void buildBrowser(WebEngineModule& engine);
  void showError(const QString& text);
  void onLoadFailed(const QUrl& url, int errorCode);
  static WebEngineModule* loadEngine();
  void createBrowser(WebEngineModule& engine);

  PlatformWebViewOptions options_;
  WebViewUrlPolicy policy_;
  bool initialized_ = false;
  bool engineDisabled_ = false;
  std::optional<QString> error_;
  WebEngineModule* engine_ = nullptr;
  QPointer<QObject> controller_;
  QStackedLayout* stack_ = nullptr;
  QWidget* spinner_ = nullptr;
  QWidget* errorPanel_ = nullptr;
  QLabel* errorLabel_ = nullptr;
  QList<QUrl> blocked_;
};

}  // namespace qv

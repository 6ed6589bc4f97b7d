#pragma once
// An embedded browser restricted to HTTPS pages on an allow-list of hosts. Unsafe
// addresses are refused before loading, every navigation the page attempts is
// checked again and then handed to the navigation hook, and the view turns into an
// explanatory panel when the browser cannot run, the page cannot load (with a way
// to try again) or the browser stops (with a way to reopen it).
//
// The browser is Qt WebEngine in a program of its own (browser_process.h), started
// when the view is first shown and ended with the view; its page shows inside the
// view where the platform can show another program's window in this one (X11,
// Windows), else in a window of its own. The client itself never loads the engine
// nor makes any OpenGL context, so the window is never re-made for it and costs
// nothing more once the page has closed. The view's spinner stays until the
// page has drawn: the browser's window, blank and white before that, would
// flash in a dark window.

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
class QPushButton;

namespace qv {

class BrowserProcess;
class Clock;

struct PlatformWebViewOptions {
  QUrl initialUrl;
  QStringList allowedHosts;
  // The page's background, behind the browser; the view's own panels follow the theme.
  QColor backgroundColor = Qt::white;
  // The clock the browser's start is timed on; the system's when none.
  Clock* clock = nullptr;
  // Called once, with the view itself as the browser's controller, when the browser is ready.
  std::function<void(QObject* controller)> onControllerCreated;
  std::function<void(const QUrl&)> onPageStarted;
  std::function<void(const QUrl&)> onPageFinished;
  // Decides allowed navigations: true lets it proceed.
  std::function<bool(const QUrl&)> onNavigationRequest;
};

class PlatformWebView : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kUnavailableTitle = QStringLiteral("Embedded browser unavailable");
  static inline const QString kLoadFailedTitle = QStringLiteral("Payment page not loaded");
  static inline const QString kStoppedTitle = QStringLiteral("Payment page stopped");
  static inline const QString kStoppedText = QStringLiteral("The payment page stopped unexpectedly.");
  static inline const QString kNotStartedTitle = QStringLiteral("Payment page not started");
  static inline const QString kNotStartedText = QStringLiteral("The payment page did not start in time.");
  static inline const QString kMissingProgramText =
      QStringLiteral("The payment page's browser program is missing from this installation.");
  static inline const QString kTryAgainLabel = QStringLiteral("Try Again");
  static inline const QString kReopenLabel = QStringLiteral("Reopen Page");

  explicit PlatformWebView(PlatformWebViewOptions options, QWidget* parent = nullptr);
  ~PlatformWebView() override;

  // Makes views created afterwards behave as if no browser were embedded (tests).
  static void setEngineDisabledForTesting(bool disabled);
  // What a failed load says: "The payment page could not be loaded: " and what
  // failed in words, from the engine's error `code` and `domain`.
  static QString loadFailureText(int code, const QString& domain);

  // The navigation decision: refused unless the address is valid and allowed,
  // then up to the navigation hook.
  bool handleNavigationRequest(const QUrl& url);
  // Loads the current page again; nothing without a browser.
  void reload();
  // Takes the page off the screen while something of the window is drawn over
  // it (another program's window lies above everything drawn in this one).
  void setBrowserHidden(bool hidden);

  // The text of the error panel; none while all is well.
  std::optional<QString> errorText() const { return error_; }
  bool hasController() const { return controllerReported_; }
  const WebViewUrlPolicy& policy() const { return policy_; }
  // The browser program while one runs (tests end it to see the view survive).
  BrowserProcess* browser() const { return browser_.get(); }
  // The panel's button ("Try Again", "Reopen Page"); hidden when the panel offers none.
  QPushButton* retryButton() const { return retry_; }

 signals:
  // The view turned into its error panel: no page loads in it until it is tried again.
  void errorShown(const QString& text);

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What the panel's button does: load the page again in the same browser, or
  // start a new browser ("Reopen Page" after it stopped, "Try Again" after it did
  // not start).
  enum class Retry { none, load, reopen, restart };

  void initialize();
  void startBrowser();
  void onBrowserReady(WId window, bool sandboxOff);
  // The page shows once it has drawn something of its own.
  void onPageDrawn();
  void onLoadFailed(const QUrl& url, int code, const QString& domain);
  void showError(const QString& title, const QString& text, Retry retry);
  void retry();
  void placeBrowser();
  // Shows `page` of the stack: the page's background fills the view only behind the browser.
  void showStackPage(QWidget* page);

  PlatformWebViewOptions options_;
  WebViewUrlPolicy policy_;
  bool initialized_ = false;
  bool engineDisabled_ = false;
  bool controllerReported_ = false;
  bool browserHidden_ = false;
  Retry retryKind_ = Retry::none;
  std::optional<QString> error_;
  std::unique_ptr<BrowserProcess> browser_;
  QStackedLayout* stack_ = nullptr;
  QWidget* spinnerPage_ = nullptr;
  QWidget* spinner_ = nullptr;
  // The native window the browser's page shows in.
  QWidget* host_ = nullptr;
  QWidget* errorPanel_ = nullptr;
  QLabel* errorTitle_ = nullptr;
  QLabel* errorLabel_ = nullptr;
  QPushButton* retry_ = nullptr;
  QList<QUrl> blocked_;
};

}  // namespace qv

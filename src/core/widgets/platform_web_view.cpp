#include "core/widgets/platform_web_view.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "core/utils/platform_capabilities.h"

#ifdef QV_HAVE_WEBENGINE
#include <QFileInfo>
#include <QLibraryInfo>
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
#endif

// Diagnostics never carry page addresses: payment pages hold tokens in them.
Q_LOGGING_CATEGORY(lcWebView, "qv.webview")

namespace qv {

namespace {

bool gEngineDisabledForTesting = false;

// A turning arc while the browser starts.
class Spinner : public QWidget {
 public:
  explicit Spinner(QWidget* parent) : QWidget(parent) {
    setFixedSize(36, 36);
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, [this] {
      angle_ = (angle_ + 30) % 360;
      update();
    });
  }

 protected:
  void showEvent(QShowEvent*) override { timer_.start(); }
  void hideEvent(QHideEvent*) override { timer_.stop(); }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette().color(QPalette::Highlight), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(rect().adjusted(4, 4, -4, -4), -angle_ * 16, 270 * 16);
  }

 private:
  QTimer timer_;
  int angle_ = 0;
};

// A web page crossed out.
QPixmap crossedOutPageIcon(int size, const QColor& color) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(color, size / 14.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  const QRectF page(size * 0.14, size * 0.18, size * 0.72, size * 0.64);
  p.drawRoundedRect(page, size * 0.06, size * 0.06);
  p.drawLine(QPointF(page.left(), page.top() + size * 0.16), QPointF(page.right(), page.top() + size * 0.16));
  p.drawLine(QPointF(size * 0.1, size * 0.1), QPointF(size * 0.9, size * 0.9));
  return pixmap;
}

}  // namespace

#ifdef QV_HAVE_WEBENGINE

// The page: every navigation goes back to the view; no pop-ups, no permissions,
// no downloads, no certificate exceptions.
class PlatformWebViewEngine : public QWebEnginePage {
 public:
  PlatformWebViewEngine(QWebEngineProfile* profile, PlatformWebView* view)
      : QWebEnginePage(profile, view), view_(view) {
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
      if (!view_) return;
      switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
          if (info.url().isValid() && view_->options_.onPageStarted) view_->options_.onPageStarted(info.url());
          break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
          if (info.url().isValid() && view_->options_.onPageFinished) view_->options_.onPageFinished(info.url());
          break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
          view_->onLoadFailed(info.url(), info.errorCode());
          break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
          break;
      }
    });
  }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    return view_ && view_->handleNavigationRequest(url);
  }
  // Pop-up windows are never opened.
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
  bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }

 private:
  QPointer<PlatformWebView> view_;
};

void PlatformWebView::createBrowser() {
  // No storage name: an off-the-record profile that keeps nothing on disk.
  auto* profile = new QWebEngineProfile(this);
  profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
  profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
  connect(profile, &QWebEngineProfile::downloadRequested, this,
          [](QWebEngineDownloadRequest* download) { download->cancel(); });
  auto* page = new PlatformWebViewEngine(profile, this);
  QWebEngineSettings* s = page->settings();
  s->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
  s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
  s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
  s->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
  page->setBackgroundColor(options_.backgroundColor);
  auto* browser = new QWebEngineView(this);
  browser->setPage(page);
  browser->setContextMenuPolicy(Qt::NoContextMenu);
  stack_->addWidget(browser);

  controller_ = page;
  if (options_.onControllerCreated) options_.onControllerCreated(page);
  if (!error_) {
    stack_->setCurrentWidget(browser);
    page->load(options_.initialUrl);
  }
}

bool PlatformWebView::engineAvailable() {
  // The engine ends the process when its helper program is missing: show the panel instead.
  static const bool helperFound = [] {
    const QString named = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    const QString helper =
        named.isEmpty() ? QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + "/QtWebEngineProcess" : named;
    if (QFileInfo(helper).isExecutable()) return true;
    qCWarning(lcWebView) << "the embedded browser's helper program is missing";
    return false;
  }();
  return helperFound;
}

void PlatformWebView::reload() {
  if (auto* page = qobject_cast<QWebEnginePage*>(controller_.data())) page->triggerAction(QWebEnginePage::Reload);
}

#else

bool PlatformWebView::engineAvailable() {
  return false;
}

void PlatformWebView::createBrowser() {}

void PlatformWebView::reload() {}

#endif

void PlatformWebView::setEngineDisabledForTesting(bool disabled) {
  gEngineDisabledForTesting = disabled;
}

PlatformWebView::PlatformWebView(PlatformWebViewOptions options, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      policy_(options_.allowedHosts),
      engineDisabled_(gEngineDisabledForTesting || !engineAvailable()) {
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);

  auto* spinnerPage = new QWidget(this);
  auto* spinnerLayout = new QVBoxLayout(spinnerPage);
  spinner_ = new Spinner(spinnerPage);
  spinnerLayout->addWidget(spinner_, 0, Qt::AlignCenter);
  stack_->addWidget(spinnerPage);

  errorPanel_ = new QWidget(this);
  auto* outer = new QVBoxLayout(errorPanel_);
  outer->setContentsMargins(24, 24, 24, 24);
  auto* column = new QWidget(errorPanel_);
  column->setMaximumWidth(560);
  auto* inner = new QVBoxLayout(column);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->setSpacing(0);
  auto* icon = new QLabel(column);
  icon->setPixmap(crossedOutPageIcon(44, palette().color(QPalette::WindowText)));
  inner->addWidget(icon, 0, Qt::AlignHCenter);
  inner->addSpacing(12);
  auto* title = new QLabel(QStringLiteral("Embedded browser unavailable"), column);
  title->setTextFormat(Qt::PlainText);
  title->setAlignment(Qt::AlignCenter);
  QFont titleFont = title->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
  titleFont.setWeight(QFont::Medium);
  title->setFont(titleFont);
  inner->addWidget(title);
  inner->addSpacing(8);
  errorLabel_ = new QLabel(column);
  errorLabel_->setTextFormat(Qt::PlainText);
  errorLabel_->setAlignment(Qt::AlignCenter);
  errorLabel_->setWordWrap(true);
  inner->addWidget(errorLabel_);
  column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* row = new QHBoxLayout();
  row->addStretch();
  row->addWidget(column, 1);
  row->addStretch();
  outer->addStretch();
  outer->addLayout(row);
  outer->addStretch();
  stack_->addWidget(errorPanel_);

  QPalette pal = palette();
  pal.setColor(QPalette::Window, options_.backgroundColor);
  setPalette(pal);
  setAutoFillBackground(true);
  stack_->setCurrentIndex(0);
}

PlatformWebView::~PlatformWebView() = default;

void PlatformWebView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (initialized_) return;
  initialized_ = true;
  initialize();
}

void PlatformWebView::initialize() {
  if (auto invalid = policy_.validateInitialUrl(options_.initialUrl)) {
    showError(*invalid);
    return;
  }
  if (engineDisabled_) {
    showError(PlatformCapabilities::embeddedWebViewUnavailableMessage());
    return;
  }
  try {
    createBrowser();
  } catch (const std::exception& e) {
    qCDebug(lcWebView) << "browser set-up failed:" << e.what();
    showError(QStringLiteral("Embedded browser initialization failed. ") +
              PlatformCapabilities::embeddedBrowserInstallHint());
  } catch (...) {
    showError(QStringLiteral("Embedded browser initialization failed. ") +
              PlatformCapabilities::embeddedBrowserInstallHint());
  }
}

bool PlatformWebView::handleNavigationRequest(const QUrl& url) {
  const bool allowed =
      url.isValid() && policy_.isAllowed(url) && options_.onNavigationRequest && options_.onNavigationRequest(url);
  if (!allowed) {
    // A refused navigation ends as a failed load; that is not a page error.
    blocked_.append(url);
    if (blocked_.size() > 20) blocked_.removeFirst();
  }
  return allowed;
}

void PlatformWebView::onLoadFailed(const QUrl& url, int errorCode) {
  if (blocked_.contains(url)) return;
  qCDebug(lcWebView) << "page load failed with code" << errorCode;
  showError(QStringLiteral("The embedded page could not be loaded (%1). ").arg(errorCode) +
            PlatformCapabilities::embeddedBrowserInstallHint());
}

void PlatformWebView::showError(const QString& text) {
  error_ = text;
  errorLabel_->setText(text);
  stack_->setCurrentWidget(errorPanel_);
}

}  // namespace qv

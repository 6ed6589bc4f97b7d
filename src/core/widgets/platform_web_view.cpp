#include "core/widgets/platform_web_view.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "core/utils/platform_capabilities.h"
#include "core/widgets/browser_process.h"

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

void PlatformWebView::setEngineDisabledForTesting(bool disabled) {
  gEngineDisabledForTesting = disabled;
}

QString PlatformWebView::loadFailureText(int code, const QString& domain) {
  // The engine's network error numbers (negative), and the answer's status for an HTTP error.
  QString what;
  if (domain == u"certificate" || (code <= -200 && code > -300)) {
    what = QStringLiteral("the page's security certificate was not accepted");
  } else if (domain == u"status" || (domain == u"http" && code >= 400)) {
    what = QStringLiteral("the server answered with an error (HTTP %1)").arg(code);
  } else {
    switch (code) {
      case -105:  // name not resolved
      case -137:  // name resolution failed
        what = QStringLiteral("the host was not found");
        break;
      case -106:  // internet disconnected
        what = QStringLiteral("this computer is not connected to the internet");
        break;
      case -102:  // connection refused
        what = QStringLiteral("the server refused the connection");
        break;
      case -7:    // timed out
      case -118:  // connection timed out
        what = QStringLiteral("the server did not answer in time");
        break;
      case -100:  // connection closed
      case -101:  // connection reset
      case -324:  // empty response
        what = QStringLiteral("the connection was closed before the page arrived");
        break;
      case -104:  // connection failed
      case -109:  // address unreachable
      case -21:   // network changed
        what = QStringLiteral("the server could not be reached");
        break;
      case -107:  // SSL protocol error
      case -113:  // SSL version or cipher mismatch
        what = QStringLiteral("a secure connection to the server could not be made");
        break;
      case -310:  // too many redirects
        what = QStringLiteral("the page redirected too many times");
        break;
      default:
        what = QStringLiteral("the browser reported error %1").arg(code);
    }
  }
  return QStringLiteral("The payment page could not be loaded: %1.").arg(what);
}

PlatformWebView::PlatformWebView(PlatformWebViewOptions options, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      policy_(options_.allowedHosts),
      engineDisabled_(gEngineDisabledForTesting) {
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);

  spinnerPage_ = new QWidget(this);
  auto* spinnerLayout = new QVBoxLayout(spinnerPage_);
  spinner_ = new Spinner(spinnerPage_);
  spinnerLayout->addWidget(spinner_, 0, Qt::AlignCenter);
  stack_->addWidget(spinnerPage_);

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
  errorTitle_ = new QLabel(kUnavailableTitle, column);
  errorTitle_->setTextFormat(Qt::PlainText);
  errorTitle_->setAlignment(Qt::AlignCenter);
  QFont titleFont = errorTitle_->font();
  // The application's fonts are sized in pixels (their point size reads -1).
  if (titleFont.pixelSize() > 0) {
    titleFont.setPixelSize(qRound(titleFont.pixelSize() * 1.25));
  } else {
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
  }
  titleFont.setWeight(QFont::Medium);
  errorTitle_->setFont(titleFont);
  inner->addWidget(errorTitle_);
  inner->addSpacing(8);
  errorLabel_ = new QLabel(column);
  errorLabel_->setTextFormat(Qt::PlainText);
  errorLabel_->setAlignment(Qt::AlignCenter);
  errorLabel_->setWordWrap(true);
  inner->addWidget(errorLabel_);
  inner->addSpacing(16);
  retry_ = new QPushButton(column);
  retry_->setCursor(Qt::PointingHandCursor);
  retry_->hide();
  connect(retry_, &QPushButton::clicked, this, &PlatformWebView::retry);
  inner->addWidget(retry_, 0, Qt::AlignHCenter);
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
  showStackPage(spinnerPage_);
}

PlatformWebView::~PlatformWebView() {
  QCoreApplication::instance()->removeEventFilter(this);
}

void PlatformWebView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (initialized_) return;
  initialized_ = true;
  initialize();
}

void PlatformWebView::initialize() {
  if (auto invalid = policy_.validateInitialUrl(options_.initialUrl)) {
    showError(kUnavailableTitle, *invalid, Retry::none);
    return;
  }
  // A build without the browser's program has no engine to offer.
  const QString program = BrowserProcess::programPath();
  if (engineDisabled_ || program.isEmpty()) {
    showError(kUnavailableTitle, PlatformCapabilities::embeddedWebViewUnavailableMessage(), Retry::none);
    return;
  }
  if (!QFileInfo(program).isExecutable()) {
    // The engine may well be installed: it is this installation that lacks its program.
    showError(kUnavailableTitle, kMissingProgramText, Retry::none);
    return;
  }
  startBrowser();
}

void PlatformWebView::startBrowser() {
  error_.reset();
  retryKind_ = Retry::none;
  showStackPage(spinnerPage_);
  if (!host_) {
    // A native window of its own inside the window, the only one: its ancestors
    // and their children stay drawn by the window itself (a native window lies
    // over anything the window draws, its overlays too). The browser program
    // shows its page in it.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    host_ = new QWidget(this);
    host_->setAttribute(Qt::WA_DontCreateNativeAncestors);
    host_->setAttribute(Qt::WA_NativeWindow);
    host_->installEventFilter(this);
    stack_->addWidget(host_);
    host_->setGeometry(rect());
  }
  browser_ = std::make_unique<BrowserProcess>();
  QPointer<PlatformWebView> self(this);
  browser_->navigationRequested = [self](const QUrl& url) { return self && self->handleNavigationRequest(url); };
  connect(browser_.get(), &BrowserProcess::ready, this, &PlatformWebView::onBrowserReady);
  connect(browser_.get(), &BrowserProcess::loadStarted, this, [this](const QUrl& url) {
    if (options_.onPageStarted) options_.onPageStarted(url);
  });
  connect(browser_.get(), &BrowserProcess::drawn, this, &PlatformWebView::onPageDrawn);
  connect(browser_.get(), &BrowserProcess::loadFinished, this, [this](const QUrl& url) {
    if (options_.onPageFinished) options_.onPageFinished(url);
  });
  connect(browser_.get(), &BrowserProcess::loadFailed, this, &PlatformWebView::onLoadFailed);
  connect(browser_.get(), &BrowserProcess::unavailable, this, [this] {
    showError(kUnavailableTitle, PlatformCapabilities::embeddedWebViewUnavailableMessage(), Retry::none);
  });
  connect(browser_.get(), &BrowserProcess::missing, this,
          [this] { showError(kUnavailableTitle, kMissingProgramText, Retry::none); });
  connect(browser_.get(), &BrowserProcess::notStarted, this,
          [this] { showError(kNotStartedTitle, kNotStartedText, Retry::restart); });
  // Before its browser was ready as after: the page can be opened again.
  connect(browser_.get(), &BrowserProcess::stopped, this, [this] {
    qCDebug(lcWebView) << "the browser program stopped";
    showError(kStoppedTitle, kStoppedText, Retry::reopen);
  });
  // Where the platform shows another program's window inside this one, the page
  // shows in the view; elsewhere in a window of its own.
  const QString platform = QGuiApplication::platformName();
  const bool inside = platform == u"xcb" || platform == u"windows";
  browser_->start({.program = BrowserProcess::programPath(),
                   .parentWindow = inside ? host_->winId() : 0,
                   .size = size(),
                   .background = options_.backgroundColor,
                   .clock = options_.clock});
}

void PlatformWebView::onBrowserReady(WId, bool sandboxOff) {
  if (sandboxOff) qCWarning(lcWebView) << "the browser runs without its sandbox (the program runs as root)";
  // A press anywhere else in the window takes the keyboard back from the page.
  QCoreApplication::instance()->installEventFilter(this);
  // The spinner stays until the page has drawn: the browser's window shows the
  // engine's white background until then, a flash in a dark window.
  browser_->resize(host_->size());
  if (!controllerReported_) {
    controllerReported_ = true;
    if (options_.onControllerCreated) options_.onControllerCreated(this);
  }
  if (!error_ && browser_) browser_->load(options_.initialUrl);
}

void PlatformWebView::onPageDrawn() {
  if (error_ || stack_->currentWidget() != spinnerPage_) return;
  showStackPage(host_);
  placeBrowser();
}

void PlatformWebView::reload() {
  if (browser_ && !error_) browser_->reload();
}

void PlatformWebView::setBrowserHidden(bool hidden) {
  browserHidden_ = hidden;
  placeBrowser();
}

void PlatformWebView::showStackPage(QWidget* page) {
  // The spinner and the panels stand on the window's own background, so a dark
  // theme stays dark while the browser starts and its texts stay readable.
  setAutoFillBackground(page == host_);
  stack_->setCurrentWidget(page);
}

void PlatformWebView::placeBrowser() {
  if (host_ && stack_->currentWidget() == host_) host_->setVisible(!browserHidden_);
}

void PlatformWebView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The stack sizes only the page it shows, and a hidden widget hears of its size
  // only when shown: the browser, hidden until its page has drawn, is told the
  // view's size now, so that it draws the page at the size it shows at (a size
  // changed on showing would show it blank while the page is drawn again).
  if (host_ && stack_->currentWidget() != host_) {
    host_->setGeometry(rect());
    if (browser_) browser_->resize(host_->size());
  }
}

bool PlatformWebView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == host_ && event->type() == QEvent::Resize && browser_) {
    browser_->resize(host_->size());
  } else if (event->type() == QEvent::MouseButtonPress && event->spontaneous() && watched != host_ &&
             watched->isWidgetType()) {
    // The page's window belongs to another program: once it has the keyboard, this
    // window does not get it back by itself when pressed.
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() == window() && window()->windowHandle()) {
      window()->windowHandle()->requestActivate();
    }
  }
  return QWidget::eventFilter(watched, event);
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

void PlatformWebView::onLoadFailed(const QUrl& url, int code, const QString& domain) {
  if (blocked_.contains(url)) return;
  qCDebug(lcWebView) << "page load failed with code" << code << "in" << domain;
  showError(kLoadFailedTitle, loadFailureText(code, domain), Retry::load);
}

void PlatformWebView::retry() {
  switch (retryKind_) {
    case Retry::none:
      return;
    case Retry::load:
      error_.reset();
      retryKind_ = Retry::none;
      showStackPage(spinnerPage_);
      browser_->load(options_.initialUrl);
      return;
    case Retry::reopen:
    case Retry::restart:
      startBrowser();
      return;
  }
}

void PlatformWebView::showError(const QString& title, const QString& text, Retry retry) {
  error_ = text;
  retryKind_ = retry;
  errorTitle_->setText(title);
  errorLabel_->setText(text);
  retry_->setText(retry == Retry::reopen ? kReopenLabel : kTryAgainLabel);
  retry_->setVisible(retry != Retry::none);
  if (retry != Retry::load) {
    // The program is over (or never was): let it go, after the signal that told it.
    if (browser_) browser_.release()->deleteLater();
    QCoreApplication::instance()->removeEventFilter(this);
  }
  showStackPage(errorPanel_);
  emit errorShown(text);
}

}  // namespace qv

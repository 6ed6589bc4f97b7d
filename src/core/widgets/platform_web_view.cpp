#include "core/widgets/platform_web_view.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "core/utils/platform_capabilities.h"
#include "core/widgets/web_engine_module.h"
#include "core/widgets/web_engine_module_loader.h"
#include "core/widgets/web_engine_startup.h"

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

void PlatformWebView::createBrowser(WebEngineModule& engine) {
  QPointer<PlatformWebView> self(this);
  WebEngineHooks hooks;
  hooks.navigationRequested = [self](const QUrl& url) { return self && self->handleNavigationRequest(url); };
  hooks.loadStarted = [self](const QUrl& url) {
    if (self && self->options_.onPageStarted) self->options_.onPageStarted(url);
  };
  hooks.loadFinished = [self](const QUrl& url) {
    if (self && self->options_.onPageFinished) self->options_.onPageFinished(url);
  };
  hooks.loadFailed = [self](const QUrl& url, int errorCode) {
    if (self) self->onLoadFailed(url, errorCode);
  };
  const WebEngineBrowser browser = engine.createBrowser(this, options_.backgroundColor, std::move(hooks));
  stack_->addWidget(browser.widget);

  engine_ = &engine;
  controller_ = browser.page;
  if (options_.onControllerCreated) options_.onControllerCreated(browser.page);
  if (!error_) {
    stack_->setCurrentWidget(browser.widget);
    // The engine starts with the first browser; the page loads on a turn of its own.
    QTimer::singleShot(kBrowserStepGapMs, this, [this] {
      if (!error_ && engine_ && controller_) engine_->load(controller_, options_.initialUrl);
    });
  }
}

WebEngineModule* PlatformWebView::loadEngine() {
  WebEngineModule* engine = webEngineModule::load();
  return engine && engine->engineRuns() ? engine : nullptr;
}

bool PlatformWebView::engineAvailable() {
  return loadEngine() != nullptr;
}

void PlatformWebView::preloadEngine() {
  if (!gEngineDisabledForTesting) webEngineModule::preload();
}

void PlatformWebView::reload() {
  if (engine_ && controller_) engine_->reload(controller_);
}

void PlatformWebView::setEngineDisabledForTesting(bool disabled) {
  gEngineDisabledForTesting = disabled;
}

PlatformWebView::PlatformWebView(PlatformWebViewOptions options, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      policy_(options_.allowedHosts),
      engineDisabled_(gEngineDisabledForTesting) {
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
  // The engine's libraries are read on a worker, unless a page had them read
  // ahead; the spinner turns meanwhile.
  QPointer<PlatformWebView> self(this);
  webEngineModule::whenLoaded(this, [self](WebEngineModule* module) {
    if (self) self->startBrowser(module && module->engineRuns() ? module : nullptr);
  });
}

void PlatformWebView::startBrowser(WebEngineModule* engine) {
  if (!engine) {
    showError(PlatformCapabilities::embeddedWebViewUnavailableMessage());
    return;
  }
  if (!webEngineStartup::hasWindowSurface(window()) &&
      webEngineStartup::openGLRenderer() != webEngineStartup::OpenGLRenderer::none) {
    // Where start-up left the window's OpenGL surface out (a software renderer),
    // the window shows this page first, then composes a frame through OpenGL,
    // and only then is the browser built.
    QTimer::singleShot(kBrowserStepGapMs, this, [this, engine] {
      webEngineStartup::prepareWindowSurface(window());
      QTimer::singleShot(kBrowserStepGapMs, this, [this, engine] { buildBrowser(*engine); });
    });
    return;
  }
  buildBrowser(*engine);
}

void PlatformWebView::buildBrowser(WebEngineModule& engine) {
  try {
    createBrowser(engine);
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
  // The page's background colour is for the browser; the panel stands on the
  // window's own, so its theme-coloured texts stay readable in a dark theme.
  setAutoFillBackground(false);
  stack_->setCurrentWidget(errorPanel_);
  emit errorShown(text);
}

}  // namespace qv

/*
 * Hosts a payment gateway's page in an embedded browser and closes with a single PaymentResult.
 * Browser callbacks report loading and navigation to PaymentWebViewModel; its changed signal runs
 * render(), and its finished signal runs onFinished(), which stores the result, emits it and pops
 * the page. The close button, Escape, the Back key, the mouse's back button and closing the
 * surrounding window lead to confirmExit(), which asks first while the payment is still open. The
 * browser draws over sibling widgets, so coverBrowser() has to run whenever the confirming state
 * or the question changes.
 */
#include "features/forex/presentation/pages/payment_web_view_page.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "core/async/detached.h"
#include "core/theme/app_fonts.h"
#include "core/theme/global_theme_extensions.h"
#include "core/widgets/app_surface.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/platform_web_view.h"
#include "core/widgets/themed_label.h"
#include "features/forex/presentation/widgets/funding_app_bar.h"

namespace qv {

// A 2 px bar over the top edge while the gateway page loads: a moving segment in
// the primary colour on a 10 % tint of it.
class PaymentProgressBar : public QWidget {
 public:
  static constexpr int kHeight = 2;

  explicit PaymentProgressBar(QWidget* parent) : QWidget(parent) {
    // The bar only decorates, so clicks on it go to what lies below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedHeight(kHeight);
    // One step per 16 ms, about 60 a second; the 90 steps of kSteps make one sweep last roughly
    // 1.4 seconds.
    timer_.setInterval(16);
    connect(&timer_, &QTimer::timeout, this, [this] {
      phase_ = (phase_ + 1) % kSteps;
      update();
    });
  }

 protected:
  // The timer runs only while the bar is visible, so a hidden bar causes no wakeups.
  void showEvent(QShowEvent*) override { timer_.start(); }
  void hideEvent(QHideEvent*) override { timer_.stop(); }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QColor primary = GlobalThemeExtensions(this).colors().primary;
    QColor tint = primary;
    tint.setAlphaF(0.1);
    p.fillRect(rect(), tint);
    const int segment = std::max(24, width() / 3);
    // The segment travels its own length beyond the width, so it enters and leaves fully outside
    // the bar. At width 300 the segment is 100: phase 0 gives left -100, phase 30 gives 33 and
    // phase 89 gives 295. The multiplication comes before the division to keep integer precision.
    const int left = (width() + segment) * phase_ / kSteps - segment;
    p.fillRect(QRect(left, 0, segment, height()), primary);
  }

 private:
  static constexpr int kSteps = 90;
  QTimer timer_;
  // Starts a third of the way in, so the first paint already shows the segment and not just the
  // tint.
  int phase_ = kSteps / 3;
};

// Covers the gateway page while a marked success is checked with the backend.
class PaymentConfirmingPanel : public QWidget {
 public:
  explicit PaymentConfirmingPanel(QWidget* parent) : QWidget(parent) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new CircularProgressIndicator(22, 2.5));
    row->addWidget(new ThemedLabel(PaymentWebViewPage::kConfirmingText, [](const GlobalThemeExtensions& t) {
      return AppFonts::inter(t.textPrimary(), 600, 15);
    }));
    auto* surface = new AppSurface(content, QMargins(20, 16, 24, 16));
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(surface, 0, Qt::AlignHCenter);
    column->addStretch(1);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QColor veil = GlobalThemeExtensions(this).background();
    veil.setAlphaF(0.85);
    QPainter(this).fillRect(rect(), veil);
  }
};

namespace {

// Takes the browser's place when the model has no usable address. The stretches above and below
// centre the surface vertically.
QWidget* invalidPaymentUrlNotice() {
  auto* text = new ThemedLabel(PaymentWebViewPage::kInvalidUrlText, [](const GlobalThemeExtensions& t) {
    return AppFonts::inter(t.textPrimary(), 500, 14);
  });
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignCenter);
  auto* surface = new AppSurface(text, QMargins(20, 20, 20, 20));
  surface->setMaximumWidth(PaymentWebViewPage::kInvalidNoticeWidth);
  auto* holder = new QWidget;
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(24, 24, 24, 24);
  column->addStretch(1);
  column->addWidget(surface, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return holder;
}

}  // namespace

// The web view gets the clock by address, so the clock has to outlive the page.
PaymentWebViewPage::PaymentWebViewPage(std::shared_ptr<ForexService> service, Clock& clock, PaymentPageOptions options,
                                       QWidget* parent)
    : QWidget(parent), model_(new PaymentWebViewModel(std::move(service), clock, std::move(options), this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  appBar_ = new BackAppBar(model_->options().title, fundingBarLook(QStringLiteral("close"), QStringLiteral("Close")));
  appBar_->setOnLeading([this] { runDetached(confirmExit()); });
  column->addWidget(appBar_);
  body_ = new QWidget;
  auto* bodyColumn = new QVBoxLayout(body_);
  // The browser's page is another program's window, drawn over whatever lies
  // beneath it: the progress bar keeps a strip of its own above it.
  bodyColumn->setContentsMargins(0, PaymentProgressBar::kHeight, 0, 0);
  if (const std::optional<QUrl>& address = model_->address()) {
    // The callbacks below are held by the web view and may be called late; the QPointer turns null
    // when the page is destroyed, and each callback checks it before touching the model.
    QPointer<PaymentWebViewPage> self(this);
    webView_ = new PlatformWebView(PlatformWebViewOptions{
        .initialUrl = *address,
        .allowedHosts = model_->allowedHosts(),
        .backgroundColor = Qt::white,
        .clock = &clock,
        .onControllerCreated =
            [self](QObject* controller) {
              if (!self) return;
              self->controller_ = controller;
              // After the current frame, if the page is still shown.
              QTimer::singleShot(0, self.data(), [self] {
                if (self) self->model_->setControllerReported();
              });
            },
        .onPageStarted =
            [self](const QUrl&) {
              if (self) self->model_->setLoading(true);
            },
        .onPageFinished =
            [self](const QUrl&) {
              if (self) self->model_->setLoading(false);
            },
        .onNavigationRequest = [self](const QUrl& url) { return self && self->model_->handleNavigation(url); },
    });
    // A refused address or a browser that cannot run loads nothing: no progress bar over the notice.
    connect(webView_, &PlatformWebView::errorShown, model_, [this] { model_->setLoading(false); });
    bodyColumn->addWidget(webView_);
  } else {
    invalidNotice_ = invalidPaymentUrlNotice();
    bodyColumn->addWidget(invalidNotice_);
  }
  column->addWidget(body_, 1);
  // Both overlays are children of body_ but not in its layout, so placeOverlays() has to position
  // them.
  progress_ = new PaymentProgressBar(body_);
  confirming_ = new PaymentConfirmingPanel(body_);
  confirming_->hide();

  for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::Key_Back)}) {
    auto* shortcut = new QShortcut(key, this);
    // The keys work while the focus is on the page or inside it, and do not react to the rest of
    // the window.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { runDetached(confirmExit()); });
  }
  connect(model_, &PaymentWebViewModel::changed, this, &PaymentWebViewPage::render);
  connect(model_, &PaymentWebViewModel::finished, this, &PaymentWebViewPage::onFinished);
  // Applies the model's initial state, for which no changed signal has reached the page.
  render();
}

PaymentWebViewPage::~PaymentWebViewPage() {
  if (watchedWindow_) watchedWindow_->removeEventFilter(this);
  if (exitDialog_) exitDialog_->dismiss();
}

bool PaymentWebViewPage::isProgressBarShown() const {
  // isHidden() reports the bar's own flag, so the answer is right even when the page itself is not
  // on screen; isVisible() would be false then.
  return !progress_->isHidden();
}

bool PaymentWebViewPage::isConfirmingShown() const {
  return !confirming_->isHidden();
}

void PaymentWebViewPage::render() {
  // A finished payment hides the bar even if the browser is still loading.
  progress_->setVisible(model_->isLoading() && !model_->isFinished());
  confirming_->setVisible(model_->isConfirming());
  coverBrowser();
  // render() runs many times, so refresh_ makes sure the action is added once, after the browser's
  // controller has been reported.
  if (model_->hasController() && !refresh_) {
    refresh_ = appBar_->addAction(QStringLiteral("refresh"), QStringLiteral("Refresh"), [this] { reload(); });
  }
  placeOverlays();
}

void PaymentWebViewPage::coverBrowser() {
  // The confirmation panel and the "Cancel payment?" question are drawn over the
  // page: the browser's window would hide them.
  const bool asking = exitDialog_ && !exitDialog_->completion()->isDone();
  // Either reason is enough to hide the browser, so answering the question does not uncover it
  // while a success is still being confirmed. An answered question no longer counts, even if
  // exitDialog_ still points to it.
  if (webView_) webView_->setBrowserHidden(model_->isConfirming() || asking);
}

void PaymentWebViewPage::reload() {
  // There is no web view when the address was invalid.
  if (webView_) webView_->reload();
}

void PaymentWebViewPage::placeOverlays() {
  // The bar fills exactly the strip that the body layout's top margin keeps free of the browser.
  // The panel covers the whole body and is raised last, so it lies above the bar.
  progress_->setGeometry(0, 0, body_->width(), PaymentProgressBar::kHeight);
  confirming_->setGeometry(body_->rect());
  progress_->raise();
  confirming_->raise();
}

void PaymentWebViewPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeOverlays();
}

void PaymentWebViewPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  placeOverlays();
  // The surrounding window is known only once the page has been placed in it, hence here and not
  // in the constructor. It is watched from the first show on, and not at all when the page is
  // itself the window.
  if (!watchedWindow_ && window() != this) {
    watchedWindow_ = window();
    watchedWindow_->installEventFilter(this);
  }
}

bool PaymentWebViewPage::eventFilter(QObject* watched, QEvent* event) {
  // Once a result is stored the window may close without a question.
  if (watched == watchedWindow_ && event->type() == QEvent::Close && !result_) {
    // Closing the window asks first, as leaving the page does.
    event->ignore();
    runDetached(confirmExit());
    // Returning true keeps the event from the window, and the ignored event tells Qt to leave the
    // window open until the question is answered.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void PaymentWebViewPage::keyPressEvent(QKeyEvent* event) {
  // The page itself focused (the shortcuts cover its children in an active window).
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
    runDetached(confirmExit());
    return;
  }
  QWidget::keyPressEvent(event);
}

void PaymentWebViewPage::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::BackButton) {
    runDetached(confirmExit());
    return;
  }
  QWidget::mousePressEvent(event);
}

// Leaves, asks or does nothing, depending on the model. It is a coroutine started detached, so it
// can still be waiting for the answer when the page is destroyed.
QCoro::Task<void> PaymentWebViewPage::confirmExit() {
  if (model_->isFinished()) {
    // A marked success being confirmed leaves at once; the tracker follows it.
    if (model_->isConfirming()) model_->leave();
    co_return;
  }
  if (exitDialog_ && !exitDialog_->completion()->isDone()) co_return;  // one question at a time
  QPointer<PaymentWebViewPage> self(this);
  ConfirmDialog* dialog = ConfirmDialog::open(
      this, {.title = QStringLiteral("Cancel payment?"),
             .message = QStringLiteral(
                 "If you close this page before completing the payment, your deposit will not be processed. Continue?"),
             .confirmLabel = QStringLiteral("Leave"),
             .cancelLabel = QStringLiteral("Stay"),
             .destructive = true});
  exitDialog_ = dialog;
  // Needs exitDialog_ to be set already, since that is how it knows a question is open.
  coverBrowser();
  const std::optional<bool> leave = co_await dialog->result<bool>();
  // The page may have been destroyed during the wait, so no member may be touched before this
  // check.
  if (!self) co_return;
  if (exitDialog_ == dialog) exitDialog_ = nullptr;  // a later question may be open by now
  coverBrowser();
  // A question closed without an answer counts as Stay. That covers onFinished() dismissing it
  // because the payment ended in the meantime.
  if (leave.value_or(false)) model_->leave();
}

void PaymentWebViewPage::onFinished(const PaymentResult& result) {
  // The first result wins; a later finished signal neither emits again nor pops another page.
  if (result_) return;
  // Stored before the signal and the pop, so a window close that follows from them passes
  // eventFilter() unasked.
  result_ = result;
  if (exitDialog_) exitDialog_->dismiss();  // no-op once answered
  if (watchedWindow_) watchedWindow_->removeEventFilter(this);
  emit closedWith(result);
  // Popped only when this page is on top, so a page opened above it is not removed by mistake.
  // Without a stack, closedWith is what tells the owner.
  if (PageStack* stack = PageStack::of(this); stack && stack->top() == this) stack->pop(result);
}

}  // namespace qv

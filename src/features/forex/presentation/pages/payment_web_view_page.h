#pragma once
// The gateway's hosted payment page inside the window, pushed by the deposit page,
// which awaits its PaymentResult:
//
//   auto result = co_await PageStack::of(this)->pushForResult<PaymentResult>(
//       new PaymentWebViewPage(service, clock, {.url = url, .gateway = "epayme", .reference = ref, .title = label}));
//
// The page never leaves by itself: the close button, Escape, the back button and
// closing the window ask "Cancel payment?" first; "Leave" ends it as cancelled.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/widgets/confirm_dialog.h"
#include "features/forex/presentation/models/payment_web_view_model.h"

namespace qv {

class Clock;
class ForexService;
class BackAppBar;
class AppBarIconButton;
class PaymentConfirmingPanel;
class PaymentProgressBar;
class PlatformWebView;

class PaymentWebViewPage : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kInvalidUrlText = QStringLiteral(
      "The payment provider returned an invalid page URL. No browser was opened. Please cancel and try again.");
  static inline const QString kConfirmingText = QStringLiteral("Confirming payment\u2026");
  static constexpr int kInvalidNoticeWidth = 440;

  PaymentWebViewPage(std::shared_ptr<ForexService> service, Clock& clock, PaymentPageOptions options,
                     QWidget* parent = nullptr);
  ~PaymentWebViewPage() override;

  PaymentWebViewModel* model() const { return model_; }
  BackAppBar* appBar() const { return appBar_; }
  // Null while the browser has not reported its controller.
  AppBarIconButton* refreshAction() const { return refresh_; }
  // Null when the address did not parse.
  PlatformWebView* webView() const { return webView_; }
  // Null when the address parsed.
  QWidget* invalidNotice() const { return invalidNotice_; }
  bool isProgressBarShown() const;
  bool isConfirmingShown() const;
  // The open "Cancel payment?" dialog, if any.
  ConfirmDialog* exitDialog() const { return exitDialog_; }
  // The result it closed with; none while open.
  const std::optional<PaymentResult>& result() const { return result_; }

  // Close button, Escape, back and closing the window: asks, then leaves on "Leave".
  QCoro::Task<void> confirmExit();

 signals:
  // The page ended with `result` (it is popped from its stack as well).
  void closedWith(const qv::PaymentResult& result);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void render();
  void onFinished(const PaymentResult& result);
  void placeOverlays();
  void reload();
  void coverBrowser();

  PaymentWebViewModel* model_;
  BackAppBar* appBar_;
  QWidget* body_;
  PlatformWebView* webView_ = nullptr;
  QWidget* invalidNotice_ = nullptr;
  PaymentProgressBar* progress_;
  PaymentConfirmingPanel* confirming_;
  AppBarIconButton* refresh_ = nullptr;
  QPointer<QObject> controller_;
  QPointer<ConfirmDialog> exitDialog_;
  QPointer<QWidget> watchedWindow_;
  std::optional<PaymentResult> result_;
};

}  // namespace qv

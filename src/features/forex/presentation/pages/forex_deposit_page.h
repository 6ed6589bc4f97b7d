#pragma once
// Paying money into one trading account through a gateway's hosted page: the
// amount with its quick chips, the card, UPI and crypto rails, the order summary,
// the live funding tracker of the account's deposits, and the submit button. The
// payment page opens above it; a dialog tells how the payment ended.
//
//   const bool done = co_await openForexDepositPage(this, services, account);

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/widgets/confirm_dialog.h"
#include "core/widgets/content_column.h"
#include "features/forex/presentation/models/forex_deposit_model.h"
#include "features/forex/presentation/widgets/funding_controls.h"

class QLineEdit;

namespace qv {

using DepositAmountChip = FundingAmountChip;
using DepositSubmitButton = FundingSubmitButton;
class DepositRailRow;
class BackAppBar;
class Mt5LiveFundingTracker;

// Pushes the page for `account` on the page stack of `from`'s window; completes
// with true when it closed by "Done", false otherwise (and at once without a stack).
QCoro::Task<bool> openForexDepositPage(QWidget* from, ForexTerminalServices services, ForexAccount account);

class ForexDepositPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxContentWidth = kContentMaxWidth;
  static inline const QString kTitle = QStringLiteral("Deposit Funds");

  ForexDepositPage(ForexTerminalServices services, ForexAccount account, QWidget* parent = nullptr);
  ~ForexDepositPage() override;

  ForexDepositModel* model() const { return model_; }

  // What is on screen, for tests.
  BackAppBar* appBar() const { return appBar_; }
  QAbstractButton* refreshStatusAction() const;
  QLineEdit* amountField() const { return amountField_; }
  QList<DepositAmountChip*> chips() const { return chips_; }
  QList<DepositRailRow*> railRows() const { return rails_; }
  DepositSubmitButton* submitButton() const { return submit_; }
  Mt5LiveFundingTracker* tracker() const { return tracker_; }
  // The value of the summary row with this label ("Current Balance:"); empty when none.
  QString summaryValue(const QString& label) const;
  // The result dialog on screen, if any.
  ConfirmDialog* resultDialog() const { return resultDialog_; }

 private:
  void render();
  void rebuildChips();
  QCoro::Task<void> showOutcome(DepositOutcome outcome);
  QCoro::Task<std::optional<PaymentResult>> openPayment(PaymentPageOptions options);

  ForexTerminalServices services_;
  ForexDepositModel* model_;
  BackAppBar* appBar_;
  FundingSummaryRows summaryRows_;
  QLineEdit* amountField_;
  QWidget* chipRow_;
  QList<DepositAmountChip*> chips_;
  QList<double> shownChips_;
  QList<DepositRailRow*> rails_;
  Mt5LiveFundingTracker* tracker_;
  DepositSubmitButton* submit_;
  std::optional<QString> trackedReference_;
  QPointer<ConfirmDialog> resultDialog_;
};

// One payment rail of the deposit page.
class DepositRailRow : public FundingRailRow {
  Q_OBJECT
 public:
  explicit DepositRailRow(const DepositRailInfo& rail, QWidget* parent = nullptr);
  const DepositRailInfo& rail() const { return rail_; }

 private:
  DepositRailInfo rail_;
};

}  // namespace qv

#pragma once
// Paying money out of one trading account: the amount with MAX and its quick
// chips, the UPI, bank card and crypto payout rails with their destination fields,
// the payout summary, the live funding tracker of the account's withdrawals, and
// the button that files the request. The backend pays out later; the tracker
// follows the request's status.

#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include "core/widgets/content_column.h"
#include "features/forex/presentation/models/forex_withdraw_model.h"
#include "features/forex/presentation/widgets/funding_controls.h"

class QLineEdit;
class QStackedWidget;

namespace qv {

class BackAppBar;
class Mt5LiveFundingTracker;

class ForexWithdrawPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxContentWidth = kContentMaxWidth;

  ForexWithdrawPage(ForexTerminalServices services, ForexAccount account, QWidget* parent = nullptr);
  ~ForexWithdrawPage() override;

  ForexWithdrawModel* model() const { return model_; }

  // What is on screen, for tests.
  BackAppBar* appBar() const { return appBar_; }
  QAbstractButton* refreshStatusAction() const;
  QLineEdit* amountField() const { return amountField_; }
  // Hidden while the live balance is not above 0.
  QAbstractButton* maxTag() const { return max_; }
  QList<FundingAmountChip*> chips() const { return chips_; }
  // In the order upi, card, crypto.
  QList<FundingRailRow*> railRows() const { return rails_; }
  QLineEdit* upiField() const { return upi_; }
  QLineEdit* cardNumberField() const { return cardNumber_; }
  QLineEdit* cardholderField() const { return cardholder_; }
  QLineEdit* walletField() const { return wallet_; }
  QList<FundingChip*> chainChips() const { return chainChips_; }
  // The destination fields of the rail shown.
  QWidget* shownDestination() const;
  FundingSubmitButton* submitButton() const { return submit_; }
  Mt5LiveFundingTracker* tracker() const { return tracker_; }
  // The value of the summary row with this label ("Net Payout:"); empty when none.
  QString summaryValue(const QString& label) const;

 private:
  void render();
  QWidget* buildDestinations();
  QLineEdit* destinationField(QLayout* into, const QString& label, const QString& hint, const QString& icon,
                              Qt::InputMethodHints hints);

  ForexWithdrawModel* model_;
  BackAppBar* appBar_;
  FundingSummaryRows summaryRows_;
  QLineEdit* amountField_;
  QAbstractButton* max_;
  QList<FundingAmountChip*> chips_;
  QList<FundingRailRow*> rails_;
  QStackedWidget* destinations_;
  QWidget* upiBox_;
  QWidget* cardBox_;
  QWidget* cryptoBox_;
  QLineEdit* upi_;
  QLineEdit* cardNumber_;
  QLineEdit* cardholder_;
  QLineEdit* wallet_;
  QList<FundingChip*> chainChips_;
  Mt5LiveFundingTracker* tracker_;
  FundingSubmitButton* submit_;
};

}  // namespace qv

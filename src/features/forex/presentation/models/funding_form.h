#pragma once
// What the deposit and withdraw pages share about their forms: a message for the
// snack bar, the reading of the amount typed, the quick-amount match, the
// account's live balance, and the base of both page models (the account, the
// amount as typed, the busy flag and "Refresh Status").

#include <QObject>
#include <QString>
#include <optional>

#include "features/forex/data/models/forex_account.h"
#include "features/forex/presentation/models/forex_terminal_services.h"

namespace qv {

class ForexSession;

// A message for the snack bar.
struct FundingNotice {
  QString message;
  bool failure = false;  // shown on red

  bool operator==(const FundingNotice&) const = default;
};

// The amount typed, every "," read as "."; none when it does not read as a number.
std::optional<double> fundingAmountOf(const QString& text);
// A quick amount as a chip, the amount field and a refusal write it: a whole
// number without decimals ("50"), else with its cents ("62.50").
QString fundingAmountText(double amount);
// The last balance pushed for `account`, else the account's own balance.
double fundingLiveBalance(const ForexSession& session, const ForexAccount& account);

// The state a funding form starts from; it follows the pushed balances.
class FundingFormModel : public QObject {
  Q_OBJECT
 public:
  const ForexAccount& account() const { return account_; }
  const QString& amountText() const { return amountText_; }
  // The amount typed, every "," read as "."; none when it does not read as a number.
  std::optional<double> amount() const { return fundingAmountOf(amountText_); }
  // The amount shown: 0 without one.
  double shownAmount() const { return amount().value_or(0); }
  // Whether the amount typed is the quick amount `quick` (within 0.001).
  bool isQuickAmountSelected(double quick) const;
  // The last pushed balance of this account, else its own balance.
  double liveBalance() const;
  bool isBusy() const { return busy_; }

  void setAmountText(const QString& text);
  void pickQuickAmount(double quick);
  // The app bar's "Refresh Status": the tracker and the accounts.
  void refreshStatus();

 signals:
  void changed();
  void notice(const qv::FundingNotice& notice);
  // The tracker should reload now.
  void trackerRefreshRequested();

 protected:
  FundingFormModel(ForexTerminalServices services, ForexAccount account, QString amountText, QObject* parent = nullptr);
  void setBusy(bool busy);

  ForexTerminalServices services_;
  ForexAccount account_;
  QString amountText_;
  bool busy_ = false;
};

}  // namespace qv

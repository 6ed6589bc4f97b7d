#pragma once
// What the deposit and withdraw pages share about their forms: a message for the
// snack bar, the reading of the amount typed, the quick-amount match, the
// account's live balance, and the base of both page models (the account, the
// amount as typed, the busy flag and "Refresh Status").

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <optional>

#include "core/json/json_reader.h"
#include "features/forex/data/models/forex_account.h"
#include "features/forex/presentation/models/forex_terminal_services.h"

namespace qv {

class ForexSession;
class Mt5LiveFundingTrackerState;

// A message for the snack bar.
struct FundingNotice {
  QString message;
  bool failure = false;  // shown on red
  // Tells what the notice before it was waiting for: it takes that one's place.
  bool settlesShown = false;

  bool operator==(const FundingNotice&) const = default;
};

// The amount typed, every "," read as "."; none when it does not read as a number.
std::optional<double> fundingAmountOf(const QString& text);
// A quick amount as a chip, the amount field and a refusal write it: a whole
// number without decimals ("50"), else with its cents ("62.50").
QString fundingAmountText(double amount);
// The last balance pushed for `account`, else the account's own balance.
double fundingLiveBalance(const ForexSession& session, const ForexAccount& account);

// What the page knew as a request went out: the own keys of the rows the
// tracker's last answered read listed (none when no read had answered yet), and
// the time of the send on the client's clock.
struct FundingSendMark {
  std::optional<QSet<QString>> listedKeys;
  qint64 sentAtMs = 0;
};

// Whether the ledger row `row` shows the request of `amount` sent at `mark`: a row
// the read before the send answered without, carrying its own id or reference,
// and created no earlier than the second of the send where it carries a time.
bool fundingRowShowsRequest(const Json& row, double amount, const FundingSendMark& mark);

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
  // The tracker the page shows, read at once when a request gets no answer.
  void setTracker(Mt5LiveFundingTrackerState* tracker) { tracker_ = tracker; }

 signals:
  void changed();
  void notice(const qv::FundingNotice& notice);
  // The tracker should reload now.
  void trackerRefreshRequested();

 protected:
  FundingFormModel(ForexTerminalServices services, ForexAccount account, QString amountText, QObject* parent = nullptr);
  void setBusy(bool busy);

  // The idempotency key of the form as it is filled now: made at its first send
  // and kept while nothing in it changes, so the same form sent again after no
  // answer is the same request. A change of the form, or an answer, ends it.
  QString formKey(const QString& action);
  void endFormKey();

  // Taken just before a request goes out.
  FundingSendMark markSend() const;
  // A request of `amount` sent at `mark` got no answer: says `checking`, reads the
  // tracker and the accounts at once and gives the row the tracker then shows that
  // proves the form's request: the one found for it before, else the newest that
  // fundingRowShowsRequest accepts. Without one it says `cannotTell` and gives none.
  QCoro::Task<std::optional<Json>> checkAfterNoAnswer(double amount, FundingSendMark mark, QString checking,
                                                      QString cannotTell);

  ForexTerminalServices services_;
  ForexAccount account_;
  QString amountText_;
  bool busy_ = false;
  std::optional<QString> formKey_;
  QString formRowKey_;  // the tracker row found for the form's request, while its key lasts
  QPointer<Mt5LiveFundingTrackerState> tracker_;
};

// A request's outcome said for an error: refused by the server (a 4xx answer,
// nothing was done), or unknown (no answer, a dropped connection, a 5xx answer:
// the server may have done it).
enum class FundingFailure { refused, unknown };
FundingFailure fundingFailureOf(const std::exception& error);

}  // namespace qv

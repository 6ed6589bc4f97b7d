#pragma once
// The live funding tracker's model: the latest deposits and withdrawals of one
// trading account with their gateway status, reloaded on changes of the account's
// cash balance or credit, on order events (not on pushed position lists, which
// move with the prices) and, every 4 s, while a payment is followed or a shown row
// is still pending. Pushes load at most once a second,
// however fast they come: the last push of a burst is read at the end of its
// second. Each load reads the account's own ledger once. Reads never overlap: a
// load asked for while one runs is answered by one more read right after it, so
// pushes faster than the backend answers cannot keep the rows from showing, and a
// slow answer cannot put an old status back on screen.
//
// The payment followed and the pending gateway rows among the first three shown
// have their status polled, to make the backend ask the gateway: the tracker
// follows each deposit's one 4 s poll, which the payment page and the other
// trackers share, and which ends with the deposit's final status.

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "core/json/json_reader.h"
#include "features/forex/data/models/forex_account.h"
#include "features/forex/presentation/models/forex_terminal_services.h"

namespace qv {

class ClockTimer;
class DepositStatusPolls;
class DepositStatusWatch;
struct ForexAccountBalanceUpdate;

// Named inputs: the embedding pages list them in different orders.
struct Mt5LiveFundingTrackerOptions {
  ForexAccount account;
  std::optional<QString> typeFilter;  // "DEPOSIT", "WITHDRAW", or none for both
  int limit = 5;                      // most rows shown
  QString title;
  std::optional<QString> trackedReference;  // a payment being followed
  std::optional<QString> trackedGateway;    // its gateway, "epayme" or "coinsbuy"
};

// What one ledger row shows, worked out from the row alone.
struct FundingStatusRowLook {
  bool isDeposit = true;
  QString kind;       // "DEPOSIT" or "WITHDRAWAL"
  QString method;     // upper-cased, without the leading "· "
  QString amount;     // "+$1 250.00" or "-$25.00"
  QString time;       // "yyyy.MM.dd HH:mm:ss" in local time, or "Just now"
  QString reference;  // cut to 14 characters and "…"; empty when the row has none
  QString status;     // upper-cased, "PENDING" when absent
  // Colours as ARGB (the widgets library turns them into QColor).
  QString chipText;
  quint32 chipColor = 0;
  quint32 stripe = 0;
  quint32 accent = 0;  // the method and amount: blue for a deposit, red for a withdrawal

  static FundingStatusRowLook of(const Json& row);
};

struct FundingTrackerColors {
  static constexpr quint32 kLiveAmber = 0xFFF59E0B;  // live polling, pending chips
  static constexpr quint32 kIdleBlue = 0xFF1A73E8;   // deposits, the control, other chips
  static constexpr quint32 kCompletedGreen = 0xFF10B981;
  static constexpr quint32 kFailedRed = 0xFFD93025;         // failed chips, withdrawal texts
  static constexpr quint32 kWithdrawalOrange = 0xFFD97724;  // the withdrawal stripe
};

class Mt5LiveFundingTrackerState : public QObject {
  Q_OBJECT
 public:
  static constexpr int kPollMs = 4000;
  static constexpr int kPageSize = 50;
  // Loads asked for by pushes (cash changes, order events) start at most this often.
  static constexpr qint64 kPushedLoadGapMs = 1000;

  // Starts a load, its subscriptions and its 4 s timer at once.
  Mt5LiveFundingTrackerState(ForexTerminalServices services, Mt5LiveFundingTrackerOptions options,
                             QObject* parent = nullptr);
  ~Mt5LiveFundingTrackerState() override;

  // Reloads (showing the spinner); completes when that load ends.
  QCoro::Task<void> refresh();
  // New inputs take effect at the next load; another account `id` or tracked
  // reference loads at once.
  void setOptions(Mt5LiveFundingTrackerOptions options);

  const Mt5LiveFundingTrackerOptions& options() const { return options_; }
  const QList<Json>& rows() const { return rows_; }
  // While a load started by the user, an input change or `refresh` runs.
  bool isLoading() const { return visibleLoads_ > 0; }
  // Local time of the last applied load; none before the first.
  std::optional<QDateTime> lastUpdate() const { return lastUpdate_; }
  // A followed payment, or a shown row "PENDING", "PROCESSING" or "IN_PROGRESS":
  // the 4 s timer then loads.
  bool hasPendingOrActiveGateway() const;
  // Shown when no row is, once a read has answered: names the kind the tracker
  // lists, so a withdrawals list never says the account has no deposits.
  QString noRowsText() const;
  // Why the last read failed, in words ("Could not load deposit transactions: ..."),
  // shown with Try Again; the rows of an earlier read stay. None once a read answers.
  std::optional<QString> readError() const;
  // The own keys (ownKeyOf) of every row the last answered ledger read listed,
  // before the type filter and the limit; none until a read answered. What a
  // request's check compares with: a row these hold was there before it.
  const std::optional<QSet<QString>>& answeredKeys() const { return answeredKeys_; }
  // Loads started so far.
  int loadsStarted() const { return loadsStarted_; }
  // Ledger reads sent so far (loads that overlap share them).
  int readsStarted() const { return readsStarted_; }

  // The gateway status routes know only these.
  static bool isPolledGateway(const QString& gateway);
  // What names a ledger row on its own: its "id", else its "referenceId", else its
  // metadata's "reference"; empty when it has none of them.
  static QString ownKeyOf(const Json& row);
  // The rows of the merged ledger this tracker shows, newest first, before the limit.
  static QList<Json> shownLedger(const QList<Json>& merged, const std::optional<QString>& typeFilter);

 signals:
  void changed();
  // A ledger read's answer was applied.
  void readApplied();

 private:
  QCoro::Task<void> load(bool silent);
  // Reads until every load asked for so far has a read that started after it.
  QCoro::Task<void> readUntilCurrent();
  // Follows the status polls of the payment followed and of the pending gateway
  // rows among the first three shown; leaves the others.
  void followDeposits();
  void apply(const QList<Json>& own);
  void onBalance(const ForexAccountBalanceUpdate& update);
  void onTick();
  // A push may have changed the ledger: a silent load now, or at the end of the
  // second since the last pushed load (one load for every push in between).
  void loadForPush();
  void startPushedLoad();
  // The held balance of the account shown, as the session has it.
  void takeHeldCash();

  // What of a balance push the ledger moves with. The equity moves with every
  // price of an open position; a deposit or withdrawal moves the balance (or the
  // credit).
  struct Cash {
    double balance = 0;
    std::optional<double> credit;
    bool operator==(const Cash&) const = default;
  };

  ForexTerminalServices services_;
  Mt5LiveFundingTrackerOptions options_;
  QList<Json> rows_;
  std::optional<QSet<QString>> answeredKeys_;
  std::optional<QString> readError_;  // the failure of the last read, as the error says it
  int completedInLedger_ = 0;         // COMPLETED rows of the last applied ledger, before the limit
  std::optional<QDateTime> lastUpdate_;
  int loadsStarted_ = 0;
  int visibleLoads_ = 0;
  // Reads are counted by the last load each one answers.
  int readsWanted_ = 0;
  int readsStarted_ = 0;
  int readsApplied_ = 0;
  bool reading_ = false;
  std::unique_ptr<ClockTimer> poll_;
  std::optional<Cash> cash_;  // of the last push of the account shown
  std::optional<qint64> lastPushedLoadMs_;
  std::unique_ptr<ClockTimer> pushedLoad_;  // the load planned for pushes within the gap
  std::shared_ptr<DepositStatusPolls> polls_;
  std::vector<std::unique_ptr<DepositStatusWatch>> followed_;
};

}  // namespace qv

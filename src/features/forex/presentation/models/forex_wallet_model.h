#pragma once
// The accounts page's state without its widgets: every trading account of the
// user with its pushed balance and open positions, the latest ticks of those
// positions' symbols, the total over the LIVE accounts, and account creation.
//
// The active account is valued from the session's book, which its pushes and reads
// keep live; every other account from the positions last read for it, read again
// when the backend pushes its positions or a balance or margin that moved. An
// account whose positions were never read has no figure that depends on them ("–").
//
// Ticks are stored as they come (through the price hub, once per frame) and
// redraw the page at most once per 140 ms; balances, account lists and the
// active account redraw it at once.

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "features/forex/data/models/forex_account.h"
#include "features/forex/data/models/forex_account_balance_update.h"
#include "features/forex/data/models/forex_position.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/presentation/models/forex_terminal_services.h"
#include "features/forex/presentation/utils/forex_live_values.h"

namespace qv {

class ClockTimer;
class FloatingProfitSums;
class ForexPriceSubscription;

// The figures over the LIVE accounts (bonus and credit left out).
struct ForexWalletTotals {
  std::optional<double> equity = 0.0;  // none while a LIVE account's positions are not known
  double balance = 0;
  double margin = 0;
  int liveAccounts = 0;

  bool operator==(const ForexWalletTotals&) const = default;
};

// A message for the snack bar.
struct ForexWalletNotice {
  QString message;
  bool failure = false;  // shown in the error colour
  int durationMs = 4000;

  bool operator==(const ForexWalletNotice&) const = default;
};

class ForexWalletModel : public QObject {
  Q_OBJECT
 public:
  static constexpr qint64 kTickRedrawMs = 140;
  static constexpr qint64 kPositionsReloadMs = 45'000;
  static inline const QString kAtLimit =
      QStringLiteral("You already have one Live and one Demo account \u2013 the maximum allowed.");
  static inline const QString kCreateFailedPrefix = QStringLiteral("Failed to create account: ");

  // Takes the session's accounts, balances and the socket's latest prices, starts
  // a reload and follows the pushes.
  explicit ForexWalletModel(ForexTerminalServices services, QObject* parent = nullptr);
  ~ForexWalletModel() override;

  const ForexTerminalServices& services() const { return services_; }
  const QList<ForexAccount>& accounts() const { return accounts_; }
  bool isLoading() const { return loading_; }
  const std::optional<QString>& error() const { return error_; }
  const ForexBalanceMap& balances() const { return balances_; }
  const ForexLatestPrices& ticks() const { return ticks_; }
  // Open positions the account with this record id is valued with; none while they
  // are not known.
  std::optional<QList<ForexPosition>> openPositionsOf(const QString& accountRecordId) const;

  bool hasLive() const;
  bool hasDemo() const;
  bool atLimit() const { return hasLive() && hasDemo(); }
  // The error view shows only while no account is listed.
  bool showsErrorView() const { return error_.has_value() && accounts_.isEmpty() && !showsLoading(); }
  bool showsLoading() const { return loading_ && accounts_.isEmpty(); }

  // The balance pushed under the account's id, else under its account number.
  std::optional<ForexAccountBalanceUpdate> balanceFor(const ForexAccount& account) const;
  // Floating profit of the account's open positions at the stored ticks; none while
  // its positions are not known.
  std::optional<double> livePnlFor(const ForexAccount& account) const;
  bool isSelected(const ForexAccount& account) const;
  ForexWalletTotals totals() const;

  // Full reload: the accounts, then every account's open positions. Never fails;
  // a failure is kept as error().
  QCoro::Task<void> refresh();
  // Every account's open positions at once; an account whose read fails keeps the
  // positions last read for it.
  QCoro::Task<void> refreshPositions();
  // The trader's choice of a card's account; false, with the session's words in a
  // notice, when the choice is refused (a card of an account no longer listed).
  bool selectAccount(const ForexAccount& account);
  // Opens `type` ("DEMO" or "LIVE") in the first listed account's group, then
  // reloads. Never fails: notice() tells how it went.
  QCoro::Task<void> createAccount(QString type);

  // The periodic positions reload runs only while this answers true (the page is in front).
  void setInFront(std::function<bool()> inFront) { inFront_ = std::move(inFront); }
  // Rebuilds caused by ticks so far, for tests.
  int tickRedraws() const { return tickRedraws_; }

 signals:
  void changed();
  void notice(const qv::ForexWalletNotice& notice);

 private:
  void onTicks();
  void onRedrawTimer();
  // Reads these accounts' positions; only the newest read started for an account counts.
  QCoro::Task<void> readPositions(QList<ForexAccount> accounts);
  // Runs `store` (a change of the balances) and reads again the accounts whose
  // balance or margin it moved.
  void takeBalances(const std::function<void()>& store);
  // Reads again the accounts other than the active one that pushed positions name.
  void readAgainPushed(const QList<ForexPosition>& positions);
  void readAgain(const QList<ForexAccount>& accounts);
  // Whether the account is valued from the session's book: the active account, once
  // the session holds its tickets.
  bool valuedFromSessionBook(const ForexAccount& account) const;
  // Brings the sums to the session's book and follows its symbols' ticks.
  void followActiveBook();
  // Follows the symbols' ticks from now on; `subscribe` also asks the socket for them.
  void followSymbols(const QStringList& symbols, bool subscribe = true);

  ForexTerminalServices services_;
  QList<ForexAccount> accounts_;
  bool loading_ = true;
  std::optional<QString> error_;
  ForexBalanceMap balances_;
  QHash<QString, QList<ForexPosition>> openPositions_;  // the last read of each account
  QHash<QString, quint64> newestRead_;                  // the newest read started per account
  quint64 readsStarted_ = 0;
  std::unique_ptr<FloatingProfitSums> activeSums_;  // the session's book of the active account
  // The revision of the session's book when a push moved the active account's balance:
  // that book is not known to be current until it changes.
  std::optional<quint64> activeStaleAt_;
  ForexLatestPrices ticks_;
  bool ticksPending_ = false;
  int tickRedraws_ = 0;
  QStringList followed_;
  ForexPriceSubscription* prices_ = nullptr;
  std::unique_ptr<ClockTimer> redrawTimer_;
  std::unique_ptr<ClockTimer> positionsTimer_;
  std::function<bool()> inFront_;
};

}  // namespace qv

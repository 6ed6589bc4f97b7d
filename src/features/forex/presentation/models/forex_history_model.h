#pragma once
// The history tab's state: the active account's closed positions, orders and
// client-visible ledger rows from the last load, the symbol and period filters,
// the expanded rows and the selected tab, and the figures worked out from them on
// every read (filtered lists, account balance, bonus and credit, the synthetic
// ledger rows, the summaries). Loads run on an account change, on demand, and
// every 45 s while the history tab is in front.
//
// Each load belongs to the account it was started for: a result that arrives
// after the account changed, or after a newer load started, is dropped, so a slow
// answer never shows one account's history under another.

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

#include "core/json/json_reader.h"
#include "features/forex/data/models/forex_account.h"
#include "features/forex/data/models/forex_order.h"
#include "features/forex/data/models/forex_position.h"
#include "features/forex/data/services/client_ledger.h"
#include "features/forex/presentation/models/forex_terminal_services.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace qv {

class ClockTimer;

enum class HistoryPeriod { today, lastWeek, lastMonth, last3Months, all };

// The periods in the order the period sheet lists them.
const QList<HistoryPeriod>& historyPeriods();
QString historyPeriodLabel(HistoryPeriod period);
// How far back the period reaches from now; none for all history.
std::optional<qint64> historyPeriodMs(HistoryPeriod period);

// The tabs of the page, by index.
enum class HistoryTab { positions = 0, orders = 1, deals = 2, funds = 3 };

// The summary figures of one rebuild.
struct ForexHistorySummary {
  double closedProfit = 0;  // over the filtered closed positions
  double swap = 0;
  double commission = 0;
  double deposits = 0;  // over the effective ledger, only the money that moved
  double withdrawals = 0;
  double bonus = 0;
  double credit = 0;
  double netDeposit = 0;    // deposits - withdrawals
  double shownBalance = 0;  // the balance when above 0, else net deposit + profit + swap + commission
  int filled = 0;           // over the filtered orders
  int canceled = 0;

  bool operator==(const ForexHistorySummary&) const = default;
};

class ForexHistoryModel : public QObject {
  Q_OBJECT
 public:
  static constexpr qint64 kSilentReloadMs = 45'000;
  static constexpr int kMaxClosedPositions = 200;
  static constexpr int kLedgerPageSize = 100;
  // Differences up to this much make no synthetic ledger row.
  static constexpr double kSyntheticThreshold = 0.01;
  static inline const QString kTabId = QStringLiteral("history");
  static inline const QString kClosedFailedPrefix = QStringLiteral("Could not load closed positions: ");
  static inline const QString kOrdersFailedPrefix = QStringLiteral("Could not load orders: ");
  static inline const QString kLedgerFailedPrefix = QStringLiteral("Could not load transactions: ");

  // Takes the session's active account, subscribes, starts the first load and the 45 s timer.
  explicit ForexHistoryModel(ForexTerminalServices services, QObject* parent = nullptr);
  ~ForexHistoryModel() override;

  const ForexTerminalServices& services() const { return services_; }
  const std::optional<ForexAccount>& account() const { return account_; }
  // As last loaded (closed positions cut to 200 and sorted, orders and ledger sorted).
  const QList<ForexPosition>& closedPositions() const { return closed_; }
  const QList<ForexOrder>& orders() const { return orders_; }
  const QList<Json>& ledger() const { return ledger_; }
  // While a load that shows the progress bar runs.
  bool isLoading() const { return visibleLoads_ > 0; }
  // A load of the account shown has answered (its reads may have failed).
  bool hasRead() const { return read_; }
  // Why a read behind what `tab` shows failed in the last load ("Could not load
  // closed positions: ..."); none when they succeeded or have not answered yet.
  // The tab then says so with Try Again instead of its figures and rows.
  std::optional<QString> readError(HistoryTab tab) const;
  int loadsStarted() const { return loadsStarted_; }
  int loadsApplied() const { return loadsApplied_; }

  // Loads the three lists for the current account; a silent load shows no
  // progress bar. Never fails.
  QCoro::Task<void> load(bool silent = false);

  // Filters and marks, kept across reloads and account changes.
  const std::optional<QString>& symbolFilter() const { return symbolFilter_; }
  void setSymbolFilter(std::optional<QString> symbol);
  HistoryPeriod period() const { return period_; }
  void setPeriod(HistoryPeriod period);
  HistoryTab tab() const { return tab_; }
  void setTab(HistoryTab tab);
  bool isPositionExpanded(const QString& id) const { return expandedPositions_.contains(id); }
  bool isOrderExpanded(const QString& id) const { return expandedOrders_.contains(id); }
  void togglePosition(const QString& id);
  void toggleOrder(const QString& id);

  // "All symbols" or the symbol, then " · " and the period when it is not all history.
  QString filterSummary() const;
  // The distinct upper-cased symbols of every loaded closed position and order, sorted.
  QStringList symbolChoices() const;

  bool withinPeriod(const std::optional<QDateTime>& time) const;
  // The closed positions of the filters, each with the profit it shows as its
  // `profit`: in the account's currency, none when it cannot be put in it.
  QList<ForexPosition> filteredClosed() const;
  // A closed position's profit in the account's currency (displayClosedPositionPnl
  // at the live rates); none when it cannot be put in it.
  std::optional<double> closedProfit(const ForexPosition& position) const;
  QList<ForexOrder> filteredOrders() const;
  // The period-filtered ledger; with the whole history, the made-up bonus, credit
  // and deposit rows in front.
  QList<Json> effectiveTransactions() const;
  double activeAccountBalance() const;
  double activeAccountBonus() const;
  double activeAccountCredit() const;
  ForexHistorySummary summary() const;
  // The amounts of the rows of `kind` that moved the balance (clientLedgerMovedBalance).
  static double sumKind(ClientLedgerKind kind, const QList<Json>& rows);
  // The row a tap on the summary of `kind` opens: the only row of that kind among
  // `rows`; none when there are none or several (the page then shows FUNDS).
  static std::optional<Json> kindSummaryRow(ClientLedgerKind kind, const QList<Json>& rows);

  // The steps of a load, on their own.
  // Finished trades only, the first 200 in server order, newest first.
  static QList<ForexPosition> historyClosedPositions(const QList<ForexPosition>& positions);
  // Orders with a symbol and lots above 0, newest first.
  static QList<ForexOrder> historyOrders(const QList<ForexOrder>& orders);
  // The account's own rows and the linked all-accounts rows, client-visible, newest first.
  static QList<Json> historyLedger(const QList<Json>& own, const QList<Json>& all, const ForexAccount& account,
                                   const QList<ForexAccount>& accounts);

 signals:
  void changed();

 private:
  struct Loaded {
    QList<ForexPosition> closed;
    QList<ForexOrder> orders;
    QList<Json> ledger;
  };
  // The words of each read of the last load that failed (either ledger read for the ledger).
  struct ReadErrors {
    std::optional<QString> closed;
    std::optional<QString> orders;
    std::optional<QString> ledger;
  };
  void onActiveAccount(const std::optional<ForexAccount>& account);
  void onTimer();
  QDateTime now() const;
  // Rows for what the whole ledger leaves unexplained: the account's bonus and
  // credit beyond their rows, and without any deposit row the balance beyond the
  // closed net.
  QList<Json> madeUpLedgerRows() const;

  ForexTerminalServices services_;
  std::unique_ptr<ClockTimer> timer_;
  std::optional<ForexAccount> account_;
  QList<ForexPosition> closed_;
  QList<ForexOrder> orders_;
  QList<Json> ledger_;
  ReadErrors errors_;
  bool read_ = false;
  std::optional<QString> symbolFilter_;
  HistoryPeriod period_ = HistoryPeriod::all;
  HistoryTab tab_ = HistoryTab::positions;
  QSet<QString> expandedPositions_;
  QSet<QString> expandedOrders_;
  int visibleLoads_ = 0;
  int loadsStarted_ = 0;
  int loadsApplied_ = 0;
};

}  // namespace qv

#pragma once
// The trade tab's state: the account shown with its pushed balance, its open
// positions and pending orders as the session holds them (it merges pushes), the page's copy of the latest ticks,
// and the figures worked out from them on each rebuild (floating profit, equity,
// free margin, margin level). Ticks of the positions' symbols reach it through the
// forex price hub, so any number of them between two frames cause one rebuild; the
// other streams rebuild at once.
//
// A book may hold thousands of positions, so a rebuild costs what the screen
// shows, not what the book holds: the rows are read from the session's list in
// place (never copied), a row's live price and profit are worked out when asked
// for (the page asks for the rows in sight), and the floating profit is kept as
// sums per symbol and side that a tick revalues in a few steps.
//
// The pushed equity and margin level are never shown: equity and margin level
// always follow the live profit of the positions on screen.

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

#include "features/forex/data/models/forex_account.h"
#include "features/forex/data/models/forex_account_balance_update.h"
#include "features/forex/data/models/forex_order.h"
#include "features/forex/data/models/forex_position.h"
#include "features/forex/presentation/models/forex_modify_position_form.h"
#include "features/forex/presentation/models/forex_terminal_services.h"
#include "features/forex/presentation/utils/forex_live_values.h"
#include "features/forex/presentation/utils/forex_shown_account.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace qv {

class ClockTimer;
class ForexPriceSubscription;
class FloatingProfitSums;

// The account figures of one rebuild.
struct ForexTradeBookFigures {
  double floatingPnl = 0;
  double balance = 0;
  std::optional<double> bonus;
  std::optional<double> credit;
  double equity = 0;
  double margin = 0;
  double freeMargin = 0;
  std::optional<double> marginLevel;

  bool operator==(const ForexTradeBookFigures&) const = default;

  // From the pushed balance first, else the account; `livePositions` carry their live profit.
  static ForexTradeBookFigures of(const std::optional<ForexAccount>& account,
                                  const std::optional<ForexAccountBalanceUpdate>& pushed,
                                  const QList<ForexPosition>& livePositions);
  // The same with the floating profit already summed.
  static ForexTradeBookFigures of(const std::optional<ForexAccount>& account,
                                  const std::optional<ForexAccountBalanceUpdate>& pushed, double floatingPnl);
};

// One line of the account summary ("Balance:", "1 250.00").
struct ForexSummaryLine {
  QString label;
  QString value;
  bool operator==(const ForexSummaryLine&) const = default;
};

// Balance, equity, bonus and credit above 0, margin, free margin, margin level when defined.
// Without the account's positions (`positionsKnown` false) its equity is not known:
// equity and free margin show as missing and the margin level is left out.
QList<ForexSummaryLine> forexTradeBookSummary(const ForexTradeBookFigures& figures, bool positionsKnown = true);

// The account's positions and orders on the page.
enum class ForexTicketsShown {
  shown,    // read for the account shown (or restored for it)
  loading,  // none read yet since it became active
  failed,   // its read failed: why, with Try Again
};

// What the page shows, worked out on each rebuild.
struct ForexTradeBookView {
  std::optional<ForexAccount> account;
  // The rows of positions: the open ones, and the ones closed for this page held in
  // their places until the refresh after (read them through the model).
  qsizetype positionRows = 0;
  QList<ForexOrder> orders;
  ForexTradeBookFigures figures;
  QList<ForexSummaryLine> summary;
  QString currency = QStringLiteral("USD");
  bool isLive = false;  // a LIVE account: deposit and withdraw are offered
  bool refreshing = false;
  bool bulkClosing = false;
  // Until the account's own positions and orders are read none are shown (never
  // another account's), and the figures that follow from them are missing.
  ForexTicketsShown tickets = ForexTicketsShown::shown;
  QString ticketsError;  // while failed: "Could not load positions: ..."
  // In place of the orders while none were read for the account shown and their read
  // failed: "Could not load orders: ..."; empty otherwise (orders read before stay
  // shown when a later read fails).
  QString ordersError;

  bool hasAccount() const { return account.has_value(); }
  // The floating profit with the currency, shown over "Trade" while positions are open.
  QString pnlCaption() const;
  // Blue from 0 up, red below and for a value that is not a number.
  quint32 pnlColor() const;  // ARGB
};

class ForexTradeBookModel : public QObject {
  Q_OBJECT
 public:
  static constexpr qint64 kSilentRefreshMs = 25'000;

  // Takes the session's account and lists, subscribes, and starts the first refresh
  // and the silent 25 s refresh timer, which runs as long as the model.
  explicit ForexTradeBookModel(ForexTerminalServices services, QObject* parent = nullptr);
  ~ForexTradeBookModel() override;

  const ForexTerminalServices& services() const { return services_; }
  const ForexTradeBookView& view() const { return view_; }
  const std::optional<ForexAccount>& account() const { return account_; }
  const std::optional<ForexAccountBalanceUpdate>& pushedBalance() const { return pushed_; }
  // As the session holds them, without live prices.
  const QList<ForexPosition>& openPositions() const;
  const QList<ForexOrder>& pendingOrders() const { return orders_; }
  const ForexLatestPrices& latestTicks() const { return latest_; }
  // The symbols last asked of the socket for the open positions.
  const QStringList& subscribedSymbols() const { return subscribed_; }

  // The page's marks on rows: expanded details, a close or modify under way, a cancel under way.
  bool isExpanded(const QString& positionId) const { return expanded_.contains(positionId); }
  bool isBusy(const QString& positionId) const { return busy_.contains(positionId); }
  bool isCancelling(const QString& orderId) const { return cancelling_.contains(orderId); }
  // Closed by the backend and still shown in its place, marked closing, until the
  // refresh that follows: the rows below do not move up under the pointer.
  bool isClosed(const QString& positionId) const;
  // Shown closing: a close or modify under way, or closed and waiting for the refresh.
  bool isClosing(const QString& positionId) const { return isBusy(positionId) || isClosed(positionId); }
  void toggleExpanded(const QString& positionId);
  void setBusy(const QString& positionId, bool busy);
  void setCancelling(const QString& orderId, bool cancelling);
  void setBulkClosing(bool closing);

  // Why the accounts did not load while the page has no account to show (shown
  // with a retry button); none otherwise.
  std::optional<QString> accountsLoadError() const;
  // The retry button: the failed load is asked for again now.
  void retryLoad();
  // The active account's standing with the server in words, none while usual: it
  // cannot find the account right now (offered with Try Again), the account is no
  // longer available (offered with the account choice), or it is blocked (offered
  // with Try Again, the account choice being the title bar's).
  std::optional<QString> accountNotice() const;
  bool accountNoticeOffersRetry() const;
  // Try Again: the account is asked for again now.
  void retryAccount();
  // Try Again under the positions: the account's tickets are asked for again now
  // (with the accounts, when the server does not know the account).
  void retryTickets();
  static inline const QString kTicketsFailedPrefix = QStringLiteral("Could not load positions: ");
  static inline const QString kOrdersFailedPrefix = QStringLiteral("Could not load orders: ");
  // A row of an account other than the one shown (a sheet opened before the switch)
  // is never traded: nothing is sent and the trader is told.
  static inline const QString kOtherAccountPositionText = kForexOtherAccountPositionText;
  static inline const QString kOtherAccountOrderText = kForexOtherAccountOrderText;

  // Reloads the tickets through the session (shared with a refresh under way);
  // a silent one never shows the progress bar. Never fails.
  QCoro::Task<void> refresh(bool silent = false);

  // The live view of one position: its price and profit from the latest tick when
  // that tick may drive it now.
  ForexPosition live(const ForexPosition& position) const;

  // ---- Rows of positions (view().positionRows of them) ----
  // Row `row` as held: an open position as the session holds it, or a closed one as
  // it was shown when it closed.
  const ForexPosition& positionAt(qsizetype row) const;
  // Row `row` as shown: an open position with its live price and profit.
  ForexPosition livePositionAt(qsizetype row) const;
  // Every row as shown; costs one valuation per position (the bulk-close sheet).
  QList<ForexPosition> livePositions() const;
  // Changes when rows come, go, or change what they show beside their figures
  // (expanded, closing); a tick leaves it.
  quint64 rowsRevision() const { return rowsRevision_; }
  bool anyExpanded() const { return !expanded_.isEmpty(); }

  // ---- Actions on the rows ----
  // Each is guarded by the marks above, which it clears in its last step also when
  // a step fails. When the page goes while one runs, the request still ends and its
  // effects on the session (close, modify and its rollback, bulk removal) happen;
  // only the notices and rebuilds are dropped.
  static constexpr int kBriefNoticeMs = 1400;

  // The live position shown under `id`, or none once it left the list.
  std::optional<ForexPosition> shownPosition(const QString& id) const;
  std::optional<ForexOrder> shownOrder(const QString& id) const;
  // The price digits of the symbol's market; none while the market is not loaded.
  std::optional<int> digitsFor(const QString& symbol) const;

  // Closes the position; the row stays marked closing until the backend answers.
  QCoro::Task<void> close(ForexPosition position);
  // Whether a modify of the position may start now (the sheet opens only then).
  bool canModify(const QString& positionId) const;
  // Shows the confirmed levels at once, sends them, and puts the former ones back on refusal.
  QCoro::Task<void> modify(ForexPosition position, ForexModifyLevels levels);
  QCoro::Task<void> cancelOrder(ForexOrder order);
  // Closes the positions of the active account in one request; one at a time.
  QCoro::Task<void> closeAll(QList<ForexPosition> positions);

  // Works the view out at once.
  void rebuildNow();
  int rebuilds() const { return rebuilds_; }
  bool isRebuildPending() const;

 signals:
  void changed();
  // An outcome for the trader: `brief` ones stay kBriefNoticeMs, others the standard time.
  void notice(const QString& text, bool brief);

 private:
  void onActiveAccount(const std::optional<ForexAccount>& account);
  void subscribeOpenSymbols();
  // The held rows changed: the sums and the places of closed rows follow.
  void takeOpenPositions();
  void placeClosedRows();
  // Keeps closed positions on screen in their places until a silent refresh has ended.
  void holdClosed(QSet<QString> closed);
  // The closed row shown at `row`, or none and the row of the held list it shows.
  const ForexPosition* closedRowAt(qsizetype row, qsizetype* openRow) const;
  QCoro::Task<void> releaseClosedAfterRefresh(QStringList ids);
  // The account a request about the position goes to: its own, else the active one's id.
  QString requestAccountFor(const ForexPosition& position) const;
  // Whether the account shown is the session's active one and its tickets are read.
  bool showsActiveTickets() const;
  // Whether the position is a row of the account shown, held by the session now.
  bool isShownAccountPosition(const ForexPosition& position) const;

  ForexTerminalServices services_;
  ForexPriceSubscription* prices_ = nullptr;
  std::unique_ptr<ClockTimer> silentTimer_;

  std::optional<ForexAccount> account_;
  std::optional<ForexAccountBalanceUpdate> pushed_;
  QList<ForexOrder> orders_;
  ForexLatestPrices latest_;
  QStringList subscribed_;
  bool refreshing_ = false;
  bool bulkClosing_ = false;
  QSet<QString> bulkClosingIds_;  // the positions of the bulk close under way
  QSet<QString> expanded_;
  QSet<QString> busy_;
  QSet<QString> cancelling_;
  struct ClosedRow {
    qsizetype index = 0;  // its place among the rows when it closed
    ForexPosition position;
  };
  QList<ClosedRow> closed_;
  // Closed rows not in the held list, by the row they show at, lowest first.
  struct PlacedRow {
    qsizetype row = 0;
    qsizetype closed = 0;  // into closed_
  };
  QList<PlacedRow> placed_;
  std::unique_ptr<FloatingProfitSums> sums_;
  quint64 rowsRevision_ = 0;

  ForexTradeBookView view_;
  int rebuilds_ = 0;
};

}  // namespace qv

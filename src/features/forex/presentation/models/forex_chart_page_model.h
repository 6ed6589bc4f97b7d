#pragma once
// The chart tab's state without its widgets: the active account with its pushed
// balance, the page's symbol and its newest tick, the account's open positions as
// the session holds them, the pending orders, the trading halt flag, the one-click lot
// size and trade gate, the modify gate and the positions being closed.
//
// It follows the session and the socket. Ticks are stored at once under their
// symbol's one form (normalizeForexSymbol), and every position, order and tick is
// looked up in that form, whichever way the backend writes a symbol ("EUR/USD",
// "eurusd"); only a tick of the page's symbol, or one that moves a
// position's profit, asks for a rebuild, and all of those until the end of the
// frame cost one (FrameCoalescer). The session's position lists rebuild only when an id,
// a level, the side, the lots or the status changed. Each rebuild works out what
// the chart and the one-click bar show (`view()`).
//
//   ForexChartPageModel model(services);
//   co_await model.trade(QStringLiteral("BUY"), model.oneClickLots());   // notice() on refusal

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

#include "features/forex/data/models/forex_account.h"
#include "features/forex/data/models/forex_account_balance_update.h"
#include "features/forex/data/models/forex_market.h"
#include "features/forex/data/models/forex_order.h"
#include "features/forex/data/models/forex_position.h"
#include "features/forex/data/models/forex_price_tick.h"
#include "features/forex/presentation/models/forex_one_click_bar_view.h"
#include "features/forex/presentation/models/forex_terminal_services.h"
#include "features/forex/presentation/models/mt5_order_ticket_model.h"

namespace qv {

class ForexRequestGate;
class FrameCoalescer;

// What the chart gets and the bar shows, worked out on each rebuild.
struct ForexChartPageView {
  QString symbol;
  int digits = 5;
  QString subtitle;  // the market's display name; empty without a market
  bool marketClosed = false;
  QString interval;  // the session's request string
  // The page's tick; a new object for every new tick, so the chart sees it as new.
  std::shared_ptr<const ForexPriceTick> tick;
  QList<ForexPosition> positions;  // live-open ones of the page's symbol, with their live price and profit
  QList<ForexOrder> orders;        // of the page's symbol
  double freeMargin = 0;
  ForexOneClickBarView bar;
};

// A message for the page's snack bar: plain, or a failed order in the error colour for 2 s.
struct ForexChartNotice {
  static constexpr int kFailureDurationMs = 2000;

  QString message;
  bool failure = false;
  // Offered with "Try Again": the server cannot find the account right now, or
  // lists it as blocked.
  bool offersRetry = false;
  // Offered with the account choice: the server no longer lists the account chosen,
  // or lists it as blocked.
  bool offersAccountChoice = false;

  bool operator==(const ForexChartNotice&) const = default;
};

class ForexChartPageModel : public QObject {
  Q_OBJECT
 public:
  static inline const QString kDefaultSymbol = QStringLiteral("EURUSD");
  static inline const QString kBusyReason = QStringLiteral("Please wait\u2026");
  static inline const QString kModifyFailed = QStringLiteral("Failed to update SL/TP: ");
  static inline const QString kCloseFailed = QStringLiteral("Failed to close: ");
  static inline const QString kFallbackTimeframe = QStringLiteral("M15");
  static constexpr double kDefaultLots = 0.1;

  // Takes the session's state, listens to its streams and the socket's, and starts
  // the account and ticket refreshes, the market status and the halt status. The
  // session's symbol is selected again once the first frame is drawn.
  explicit ForexChartPageModel(ForexTerminalServices services, QObject* parent = nullptr);
  ~ForexChartPageModel() override;

  const ForexTerminalServices& services() const { return services_; }
  const ForexChartPageView& view() const { return view_; }

  // The state as held.
  const std::optional<ForexAccount>& account() const { return account_; }
  const std::optional<ForexAccountBalanceUpdate>& pushedBalance() const { return balance_; }
  const QString& symbol() const { return symbol_; }
  const std::optional<ForexPriceTick>& tick() const { return tick_; }
  const QList<ForexPosition>& positions() const { return positions_; }
  const QList<ForexOrder>& orders() const { return orders_; }
  bool halted() const { return halted_; }
  bool barShown() const { return barShown_; }
  bool isClosing(const QString& positionId) const { return closing_.contains(positionId); }
  std::optional<double> heldLots() const { return lots_; }
  // The newest tick of every symbol seen, keyed by its normalised symbol.
  const QHash<QString, ForexPriceTick>& lastTicks() const { return lastTicks_; }
  bool tradeBusy() const;
  bool modifyBusy() const;
  bool isRebuildPending() const;
  int rebuilds() const { return rebuilds_; }

  // Derived from the state and the session.
  std::optional<ForexMarket> market() const;
  int digits() const;
  QString subtitle() const;
  // Closed when the status says so, else when the clock says the symbol's market is shut.
  bool marketClosed() const;
  // The chart's timeframe code for a request string ("4h" and "h4" give "H4"), else "M15".
  static QString timeframeLabel(const QString& interval);
  // The symbols the picker lists: the quotes shown, else every market.
  QList<ForexMarket> pickerMarkets() const;

  // ---- Lots ----
  Mt5LotLimits lotLimits() const { return Mt5LotLimits::of(market()); }
  // The nearest lot on the step grid within the limits, with two decimals.
  double clampLots(double lots) const;
  // The size shown and traded.
  double oneClickLots() const;
  // `direction` −1 (down) or +1 (up), one step.
  void stepLots(int direction);
  // A typed lot size: a number above 0 is clamped and taken; anything else is ignored.
  void setTypedLots(const QString& text);
  // "Min 0.01 · Max 100.00"
  QString lotRangeText() const;

  // ---- One-click trading ----
  // Why `side` cannot trade `lots` now; none when it can.
  std::optional<QString> eligibilityFor(const QString& side, double lots) const;
  std::optional<QString> eligibilityFor(const QString& side, double lots, double freeMargin) const;
  // In the account's currency; none while the rate of the symbol's currency is not known.
  std::optional<double> requiredMargin(const QString& side, double lots) const;
  double freeMargin() const;
  // The position with its price and profit from the page's latest tick of its symbol.
  ForexPosition liveAdjusted(const ForexPosition& position) const;
  // The same at `tick`, its symbol's live tick (liveTick) looked up by the caller.
  ForexPosition liveAdjusted(const ForexPosition& position, const std::optional<ForexPriceTick>& tick) const;
  // The last tick of `symbol` when its market takes live ticks now.
  std::optional<ForexPriceTick> liveTick(const QString& symbol) const;
  // A market order of `lots` with no ticket: refused with its reason, else shown at
  // once and sent through the trade gate. Never fails.
  QCoro::Task<void> trade(QString side, double lots);

  // ---- Chart requests ----
  // The account a position's request goes to: its own, else the page's; empty for none.
  QString accountIdFor(const ForexPosition& position) const;
  // A stop-loss or take-profit moved on the chart. Never fails. Like a close, it sends
  // nothing for a row the session does not hold for the page's account (one kept
  // across a change of account) and says so.
  QCoro::Task<void> modifyFromChart(ForexPosition position, std::optional<double> stopLoss,
                                    std::optional<double> takeProfit);
  // Closes a confirmed position unless its close is under way. Never fails.
  QCoro::Task<void> closeConfirmed(ForexPosition position);
  void pickSymbol(const QString& symbol);
  // The chart moved to another timeframe.
  void selectInterval(const QString& interval);
  void toggleBar();

  // ---- What the streams do (public for tests and benchmarks) ----
  // The session's list (pushes merged there) replaces the positions held: the
  // active account's live-open ones.
  void takePositions(const QList<ForexPosition>& sessionPositions);
  // Same ids with the same entry, levels, side, lots and status; prices and profits do not count.
  static bool samePositionSnapshot(const QList<ForexPosition>& before, const QList<ForexPosition>& after);
  void onPriceTick(const ForexPriceTick& tick);
  // Whether a tick of `symbol` (in its one form) moves the profit of a held position.
  bool concernsPosition(const QString& symbol) const;
  // Asks the socket for the page's and the positions' prices and takes the page's tick.
  void ensurePrices();
  QCoro::Task<void> refreshTickets();
  void rebuildNow();

 signals:
  void changed();
  void notice(const qv::ForexChartNotice& notice);

 private:
  void onActiveAccount(const std::optional<ForexAccount>& account);
  void onActiveSymbol(const QString& symbol);
  void setPositions(QList<ForexPosition> positions);
  void setTick(const ForexPriceTick& tick);
  void refreshMarketStatus();
  QCoro::Task<void> fetchHaltStatus();
  ForexOneClickBarView barView(double freeMargin) const;
  // The session's words on why nothing may be traded on the page's account now
  // (the server cannot find it, or no longer lists the one chosen); none otherwise.
  std::optional<QString> accountRefusal() const;
  // `message` with the way out that `refusal` offers.
  static ForexChartNotice refusalNotice(QString message, const QString& refusal);
  double sidePrice(const QString& side) const;

  ForexTerminalServices services_;
  ForexRequestGate* tradeGate_;
  ForexRequestGate* modifyGate_;
  FrameCoalescer* frame_;
  std::unique_ptr<ClockTimer> firstFrame_;

  std::optional<ForexAccount> account_;
  std::optional<ForexAccountBalanceUpdate> balance_;
  std::optional<ForexPriceTick> tick_;
  std::shared_ptr<const ForexPriceTick> tickShown_;
  QString symbol_ = kDefaultSymbol;
  QList<ForexPosition> positions_;
  QList<ForexOrder> orders_;
  bool halted_ = false;
  bool barShown_ = true;
  QSet<QString> closing_;
  std::optional<double> lots_;
  QHash<QString, ForexPriceTick> lastTicks_;
  // Normalised symbols of the positions, and the quote currencies of the six-letter ones.
  QSet<QString> positionSymbols_;
  QStringList quoteCurrencies_;

  ForexChartPageView view_;
  int rebuilds_ = 0;
};

}  // namespace qv

#include "features/forex/presentation/models/forex_trade_book_model.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <cmath>

#include "core/async/detached.h"
#include "core/errors/exceptions.h"
#include "core/utils/haptics.h"
#include "core/utils/symbol_text.h"
#include "features/forex/data/services/forex_load_recovery.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_trading.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "features/forex/presentation/models/forex_trade_book_actions.h"
#include "features/forex/presentation/services/forex_price_hub.h"
#include "features/forex/presentation/utils/forex_equity.h"
#include "features/forex/presentation/utils/mt5_formatters.h"

namespace qv {

namespace {

constexpr quint32 kTradeBookProfitBlue = 0xFF1A73E8;
constexpr quint32 kTradeBookLossRed = 0xFFD93025;

// A figure shown only when it is a real amount above 0.
bool isShownTradeBookFigure(const std::optional<double>& value) {
  return value && std::isfinite(*value) && *value > 0;
}

}  // namespace

ForexTradeBookFigures ForexTradeBookFigures::of(const std::optional<ForexAccount>& account,
                                                const std::optional<ForexAccountBalanceUpdate>& pushed,
                                                const QList<ForexPosition>& livePositions) {
  ForexTradeBookFigures f;
  for (const ForexPosition& p : livePositions) f.floatingPnl += p.profit.value_or(0);
  f.balance = pushed ? pushed->balance : account ? account->balance : 0;
  f.bonus = pushed && pushed->bonus ? pushed->bonus : account ? account->bonus : std::nullopt;
  f.credit = pushed && pushed->credit ? pushed->credit : account ? account->credit : std::nullopt;
  f.equity = forexEquity(f.balance, f.bonus, f.credit, f.floatingPnl);
  f.margin = pushed && pushed->margin ? *pushed->margin : account && account->margin ? *account->margin : 0;
  f.freeMargin = f.equity - (std::isfinite(f.margin) && f.margin > 0 ? f.margin : 0);
  f.marginLevel = forexMarginLevel(f.equity, f.margin);
  return f;
}

QList<ForexSummaryLine> forexTradeBookSummary(const ForexTradeBookFigures& f) {
  QList<ForexSummaryLine> lines{{QStringLiteral("Balance:"), formatMt5Money(f.balance)},
                                {QStringLiteral("Equity:"), formatMt5Money(f.equity)}};
  if (isShownTradeBookFigure(f.bonus)) lines.append({QStringLiteral("Bonus:"), formatMt5Money(*f.bonus)});
  if (isShownTradeBookFigure(f.credit)) lines.append({QStringLiteral("Credit:"), formatMt5Money(*f.credit)});
  lines.append({QStringLiteral("Margin:"), formatMt5Money(f.margin)});
  lines.append({QStringLiteral("Free margin:"), formatMt5Money(f.freeMargin)});
  if (f.marginLevel) lines.append({QStringLiteral("Margin Level (%):"), formatMt5Money(*f.marginLevel)});
  return lines;
}

QString ForexTradeBookView::pnlCaption() const {
  return formatMt5Money(figures.floatingPnl) + QStringLiteral(" ") + currency;
}

quint32 ForexTradeBookView::pnlColor() const {
  return figures.floatingPnl >= 0 ? kTradeBookProfitBlue : kTradeBookLossRed;
}

ForexTradeBookModel::ForexTradeBookModel(ForexTerminalServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  ForexSession& session = *services_.session;
  ForexWebSocketService& socket = *services_.socket;
  account_ = session.activeAccount();
  pushed_ = session.balanceFor(account_);
  runDetached(session.refreshAccounts());  // a failure keeps the accounts held
  latest_ = socket.latestPrices();

  prices_ = ForexPriceHub::of(socket, *services_.clock).subscribe(this, {});
  connect(prices_, &ForexPriceSubscription::batch, this, [this](const QList<ForexPriceChange>& changes) {
    for (const ForexPriceChange& change : changes) latest_.insert(change.tick.symbol, change.tick);
    rebuildNow();
  });
  connect(&session, &ForexSession::accountsStream, this, [this] { rebuildNow(); });
  connect(&session.loadRecovery(), &ForexLoadRecovery::changed, this, [this] { rebuildNow(); });
  connect(&session, &ForexSession::activeAccountStream, this, &ForexTradeBookModel::onActiveAccount);
  connect(&session, &ForexSession::liveBalanceStream, this,
          [this](const std::optional<ForexAccountBalanceUpdate>& balance) {
            pushed_ = balance;
            rebuildNow();
          });
  // Pushed positions reach the page through the session, which merges them once.
  connect(&session, &ForexSession::openPositionsStream, this, [this](const QList<ForexPosition>& positions) {
    positions_ = positions;
    rebuildNow();
    subscribeOpenSymbols();
  });
  connect(&session, &ForexSession::pendingOrdersStream, this, [this](const QList<ForexOrder>& orders) {
    // The session publishes both lists together: orders it did not touch share
    // their data with the ones held, and a pushed position costs one rebuild.
    if (orders.isSharedWith(orders_)) return;
    orders_ = orders;
    rebuildNow();
  });
  // Rows the backend closed for this page stay in their places until the refresh after.
  connect(&session.trading(), &ForexTrading::closing, this, [this](const QStringList& ids) {
    QList<ForexPosition> mine;
    for (const QString& id : ids) {
      const bool asked = busy_.contains(id) || bulkClosingIds_.contains(id);
      if (const auto shown = shownPosition(id); asked && shown) mine.append(*shown);
    }
    if (!mine.isEmpty()) holdClosed(mine);
  });

  positions_ = session.openPositions();
  orders_ = session.pendingOrders();
  subscribeOpenSymbols();
  rebuildNow();
  runDetached(refresh());

  // Runs whichever tab is in front, for the model's whole life.
  silentTimer_ = services_.clock->createTimer();
  connect(silentTimer_.get(), &ClockTimer::timeout, this, [this] { runDetached(refresh(true)); });
  silentTimer_->start(kSilentRefreshMs, false);
}

ForexTradeBookModel::~ForexTradeBookModel() = default;

void ForexTradeBookModel::toggleExpanded(const QString& positionId) {
  if (!expanded_.remove(positionId)) expanded_.insert(positionId);
  rebuildNow();
}

void ForexTradeBookModel::setBusy(const QString& positionId, bool busy) {
  if (busy ? !busy_.contains(positionId) : busy_.contains(positionId)) {
    busy ? (void)busy_.insert(positionId) : (void)busy_.remove(positionId);
    rebuildNow();
  }
}

void ForexTradeBookModel::setCancelling(const QString& orderId, bool cancelling) {
  if (cancelling ? !cancelling_.contains(orderId) : cancelling_.contains(orderId)) {
    cancelling ? (void)cancelling_.insert(orderId) : (void)cancelling_.remove(orderId);
    rebuildNow();
  }
}

void ForexTradeBookModel::setBulkClosing(bool closing) {
  if (bulkClosing_ == closing) return;
  bulkClosing_ = closing;
  rebuildNow();
}

QCoro::Task<void> ForexTradeBookModel::refresh(bool silent) {
  if (!account_) co_return;
  QPointer<ForexTradeBookModel> self(this);
  const std::shared_ptr<ForexSession> session = services_.session;
  if (!silent) {
    refreshing_ = true;
    rebuildNow();
  }
  try {
    co_await session->refreshTickets();
  } catch (...) {
    // Not shown: the lists held stay until the next refresh.
  }
  if (!self) co_return;  // the page went while the request ran
  positions_ = session->openPositions();
  orders_ = session->pendingOrders();
  rebuildNow();
  subscribeOpenSymbols();
  if (!silent) {
    refreshing_ = false;
    rebuildNow();
  }
}

ForexPosition ForexTradeBookModel::live(const ForexPosition& position) const {
  const ForexSession& session = *services_.session;
  const std::optional<ForexPriceTick> tick = liveTickFor(latest_, position.symbol, *services_.clock);
  return position.copyWith(livePositionPrice(position, tick), session.pnlForPosition(position, tick));
}

bool ForexTradeBookModel::isRebuildPending() const {
  return prices_ && prices_->isPending();
}

void ForexTradeBookModel::rebuildNow() {
  if (prices_) prices_->cancelBatch();
  ForexTradeBookView v;
  v.account = account_;
  v.positions.reserve(positions_.size() + closed_.size());
  // live() for each position, with each symbol's tick looked up once: a book holds
  // few symbols and many positions.
  const ForexSession& session = *services_.session;
  QHash<QString, std::optional<ForexPriceTick>> ticks;
  for (const ForexPosition& p : positions_) {
    auto tick = ticks.constFind(p.symbol);
    if (tick == ticks.cend()) tick = ticks.insert(p.symbol, liveTickFor(latest_, p.symbol, *services_.clock));
    v.positions.append(p.copyWith(livePositionPrice(p, *tick), session.pnlForPosition(p, *tick)));
  }
  // The figures count the open positions only.
  v.figures = ForexTradeBookFigures::of(account_, pushed_, v.positions);
  for (const ClosedRow& row : closed_) {
    const bool listed = std::any_of(v.positions.cbegin(), v.positions.cend(),
                                    [&](const ForexPosition& p) { return p.id == row.position.id; });
    if (!listed) v.positions.insert(std::min(row.index, v.positions.size()), row.position);
  }
  v.orders = orders_;
  v.summary = forexTradeBookSummary(v.figures);
  if (account_ && !account_->currency.isEmpty()) v.currency = account_->currency;
  v.isLive = account_ && account_->type.toUpper() == u"LIVE";
  v.refreshing = refreshing_;
  v.bulkClosing = bulkClosing_;
  view_ = std::move(v);
  ++rebuilds_;
  emit changed();
}

void ForexTradeBookModel::onActiveAccount(const std::optional<ForexAccount>& account) {
  account_ = account;
  pushed_ = services_.session->balanceFor(account);
  rebuildNow();
  runDetached(refresh());
}

void ForexTradeBookModel::subscribeOpenSymbols() {
  if (positions_.isEmpty()) return;
  const QStringList symbols = ForexSession::priceSymbolsForPositions(positions_);
  const ForexLatestPrices socketLatest = services_.socket->latestPrices();
  for (const QString& symbol : symbols) {
    if (const auto tick = socketLatest.constFind(symbol); tick != socketLatest.cend()) latest_.insert(symbol, *tick);
  }
  // Ticks of these symbols (the crosses included, which convert profits) rebuild the page.
  if (symbols != subscribed_) prices_->setSymbols(symbols);
  subscribed_ = symbols;
  runDetached(services_.socket->subscribePrices(symbols));
}

// ---- Actions on the rows ---------------------------------------------------------

bool ForexTradeBookModel::isClosed(const QString& positionId) const {
  return std::any_of(closed_.cbegin(), closed_.cend(),
                     [&](const ClosedRow& row) { return row.position.id == positionId; });
}

void ForexTradeBookModel::holdClosed(const QList<ForexPosition>& closed) {
  QStringList ids;
  for (const ForexPosition& position : closed) {
    const auto shown = std::find_if(view_.positions.cbegin(), view_.positions.cend(),
                                    [&](const ForexPosition& p) { return p.id == position.id; });
    if (shown == view_.positions.cend() || isClosed(position.id)) continue;
    closed_.append({shown - view_.positions.cbegin(), *shown});
    ids.append(position.id);
  }
  // Lowest place first, so that each goes back where it stood.
  std::sort(closed_.begin(), closed_.end(), [](const ClosedRow& a, const ClosedRow& b) { return a.index < b.index; });
  rebuildNow();
  runDetached(releaseClosedAfterRefresh(ids));
}

QCoro::Task<void> ForexTradeBookModel::releaseClosedAfterRefresh(QStringList ids) {
  QPointer<ForexTradeBookModel> self(this);
  co_await refresh(true);
  if (!self) co_return;
  closed_.removeIf([&](const ClosedRow& row) { return ids.contains(row.position.id); });
  rebuildNow();
}

std::optional<ForexPosition> ForexTradeBookModel::shownPosition(const QString& id) const {
  for (const ForexPosition& p : view_.positions) {
    if (p.id == id) return p;
  }
  return std::nullopt;
}

std::optional<ForexOrder> ForexTradeBookModel::shownOrder(const QString& id) const {
  for (const ForexOrder& o : view_.orders) {
    if (o.id == id) return o;
  }
  return std::nullopt;
}

std::optional<int> ForexTradeBookModel::digitsFor(const QString& symbol) const {
  const std::optional<ForexMarket> market = services_.session->marketFor(symbol.toUpper());
  if (!market) return std::nullopt;
  return static_cast<int>(market->precision);
}

QString ForexTradeBookModel::requestAccountFor(const ForexPosition& position) const {
  const QString own = position.accountId.value_or(QString());
  return own.isEmpty() && account_ ? account_->id : own;
}

std::optional<QString> ForexTradeBookModel::accountsLoadError() const {
  if (account_) return std::nullopt;
  const ForexLoadRecovery& recovery = services_.session->loadRecovery();
  return recovery.isFailing(ForexLoad::accounts) ? recovery.error() : std::nullopt;
}

void ForexTradeBookModel::retryLoad() {
  services_.session->loadRecovery().retryNow();
}

QCoro::Task<void> ForexTradeBookModel::close(ForexPosition position) {
  if (!account_ || isClosing(position.id)) co_return;
  Haptics::selectionClick();
  QPointer<ForexTradeBookModel> self(this);
  const QString id = position.id;
  setBusy(id, true);
  // The row is held in its place (the `closing` signal) before the session drops it.
  const ForexTradeResult result = co_await services_.session->trading().close(requestAccountFor(position), id);
  if (!self) co_return;  // the session still completed the close
  if (result.ok()) {
    emit notice(forexClosedNotice(position), true);
  } else if (result.failed()) {
    emit notice(QStringLiteral("Close rejected: ") + tradeBookCleanError(result.message), false);
    runDetached(refresh(true));
  } else if (result.checking()) {
    emit notice(result.message, false);  // the session is checking what the backend did
  }
  setBusy(id, false);
}

bool ForexTradeBookModel::canModify(const QString& positionId) const {
  return account_ && !isClosing(positionId);
}

QCoro::Task<void> ForexTradeBookModel::modify(ForexPosition position, ForexModifyLevels levels) {
  if (!canModify(position.id)) co_return;
  QPointer<ForexTradeBookModel> self(this);
  const QString id = position.id;
  setBusy(id, true);
  // The rows show the new levels before the backend answers; a refusal puts the former ones back.
  const ForexLevelsIntent intent{.accountId = requestAccountFor(position),
                                 .positionId = id,
                                 .stopLoss = levels.sl,
                                 .takeProfit = levels.tp,
                                 .formerStopLoss = position.stopLossPrice,
                                 .formerTakeProfit = position.takeProfitPrice};
  const ForexTradeResult result =
      co_await services_.session->trading().modifyLevels(intent, ForexShowRule::beforeAnswer);
  if (!self) co_return;
  if (result.ok()) {
    emit notice(QStringLiteral("S/L \u00B7 T/P updated"), true);
  } else if (result.failed()) {
    emit notice(QStringLiteral("Modify rejected: ") + tradeBookCleanError(result.message), false);
  } else if (result.checking()) {
    emit notice(result.message, false);  // the session is checking what the backend did
  }
  setBusy(id, false);
}

QCoro::Task<void> ForexTradeBookModel::cancelOrder(ForexOrder order) {
  if (cancelling_.contains(order.id)) co_return;
  QPointer<ForexTradeBookModel> self(this);
  const QString id = order.id;
  setCancelling(id, true);
  // Ends once the tickets asked for afterwards arrived: the row stays in its place,
  // marked cancelling, until then, so the rows below do not move up under the pointer.
  const ForexTradeResult result = co_await services_.session->trading().cancelOrder(id);
  if (!self) co_return;  // the page went while the request ran
  if (result.ok()) {
    emit notice(QStringLiteral("Order canceled"), true);
    orders_.removeIf([&](const ForexOrder& o) { return o.id == id; });
    rebuildNow();
  } else if (result.failed()) {
    emit notice(QStringLiteral("Cancel rejected: ") + tradeBookCleanError(result.message), false);
  } else if (result.checking()) {
    emit notice(result.message, false);  // the session is checking what the backend did
  }
  setCancelling(id, false);
}

QCoro::Task<void> ForexTradeBookModel::closeAll(QList<ForexPosition> positions) {
  if (!account_ || positions.isEmpty() || bulkClosing_) co_return;
  QPointer<ForexTradeBookModel> self(this);
  // The page lists only the active account's positions: they all go to its id.
  const QString accountId = account_->id;
  QStringList ids;
  ids.reserve(positions.size());
  for (const ForexPosition& p : positions) ids.append(p.id);
  bulkClosingIds_ = QSet<QString>(ids.cbegin(), ids.cend());
  setBulkClosing(true);
  // Never fails: a refused request closes nothing and says to try again. The rows
  // closed are held in their places (the `closing` signal) until the refresh after.
  const ForexTradeResult result = co_await services_.session->trading().closeSeveral(accountId, ids);
  if (!self) co_return;
  bulkClosingIds_.clear();
  if (result.outcome != ForexTradeOutcome::skipped) emit notice(result.message, false);
  setBulkClosing(false);
}

}  // namespace qv

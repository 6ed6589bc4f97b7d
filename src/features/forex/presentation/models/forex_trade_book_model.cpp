#include "features/forex/presentation/models/forex_trade_book_model.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <cmath>
#include <limits>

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
#include "features/forex/presentation/utils/forex_floating_profit_sums.h"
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
  double floating = 0;
  for (const ForexPosition& p : livePositions) floating += p.profit.value_or(0);
  return of(account, pushed, floating);
}

ForexTradeBookFigures ForexTradeBookFigures::of(const std::optional<ForexAccount>& account,
                                                const std::optional<ForexAccountBalanceUpdate>& pushed,
                                                double floatingPnl) {
  ForexTradeBookFigures f;
  f.floatingPnl = floatingPnl;
  f.balance = pushed ? pushed->balance : account ? account->balance : 0;
  f.bonus = pushed && pushed->bonus ? pushed->bonus : account ? account->bonus : std::nullopt;
  f.credit = pushed && pushed->credit ? pushed->credit : account ? account->credit : std::nullopt;
  f.equity = forexEquity(f.balance, f.bonus, f.credit, f.floatingPnl);
  f.margin = pushed && pushed->margin ? *pushed->margin : account && account->margin ? *account->margin : 0;
  f.freeMargin = f.equity - (std::isfinite(f.margin) && f.margin > 0 ? f.margin : 0);
  f.marginLevel = forexMarginLevel(f.equity, f.margin);
  return f;
}

QList<ForexSummaryLine> forexTradeBookSummary(const ForexTradeBookFigures& f, bool positionsKnown) {
  // The equity counts the open positions' profit: without them it is not known.
  const auto equityText = [&](double value) { return positionsKnown ? formatMt5Money(value) : kMt5Missing; };
  QList<ForexSummaryLine> lines{{QStringLiteral("Balance:"), formatMt5Money(f.balance)},
                                {QStringLiteral("Equity:"), equityText(f.equity)}};
  if (isShownTradeBookFigure(f.bonus)) lines.append({QStringLiteral("Bonus:"), formatMt5Money(*f.bonus)});
  if (isShownTradeBookFigure(f.credit)) lines.append({QStringLiteral("Credit:"), formatMt5Money(*f.credit)});
  lines.append({QStringLiteral("Margin:"), formatMt5Money(f.margin)});
  lines.append({QStringLiteral("Free margin:"), equityText(f.freeMargin)});
  if (f.marginLevel && positionsKnown) {
    lines.append({QStringLiteral("Margin Level (%):"), formatMt5Money(*f.marginLevel)});
  }
  return lines;
}

QString ForexTradeBookView::pnlCaption() const {
  return formatMt5Money(figures.floatingPnl) + QStringLiteral(" ") + currency;
}

quint32 ForexTradeBookView::pnlColor() const {
  return figures.floatingPnl >= 0 ? kTradeBookProfitBlue : kTradeBookLossRed;
}

ForexTradeBookModel::ForexTradeBookModel(ForexTerminalServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)), sums_(std::make_unique<FloatingProfitSums>()) {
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
  connect(&session, &ForexSession::accountStandingChanged, this, [this] { rebuildNow(); });
  connect(&session, &ForexSession::ticketsLoadChanged, this, [this] { rebuildNow(); });
  connect(&session, &ForexSession::activeAccountStream, this, &ForexTradeBookModel::onActiveAccount);
  connect(&session, &ForexSession::liveBalanceStream, this,
          [this](const std::optional<ForexAccountBalanceUpdate>& balance) {
            pushed_ = balance;
            rebuildNow();
          });
  // Pushed positions reach the page through the session, which merges them once.
  // The rows are read from the session's list in place: holding a copy of it would
  // make the session copy the whole book on its next change.
  connect(&session, &ForexSession::openPositionsStream, this, [this] {
    takeOpenPositions();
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
    QSet<QString> mine;
    for (const QString& id : ids) {
      if ((busy_.contains(id) || bulkClosingIds_.contains(id)) && !isClosed(id)) mine.insert(id);
    }
    if (!mine.isEmpty()) holdClosed(mine);
  });

  orders_ = session.pendingOrders();
  takeOpenPositions();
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
  ++rowsRevision_;
  rebuildNow();
}

void ForexTradeBookModel::setBusy(const QString& positionId, bool busy) {
  if (busy ? !busy_.contains(positionId) : busy_.contains(positionId)) {
    busy ? (void)busy_.insert(positionId) : (void)busy_.remove(positionId);
    ++rowsRevision_;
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
  orders_ = session->pendingOrders();
  takeOpenPositions();
  rebuildNow();
  subscribeOpenSymbols();
  if (!silent) {
    refreshing_ = false;
    rebuildNow();
  }
}

ForexPosition ForexTradeBookModel::live(const ForexPosition& position) const {
  return liveValuedPosition(*services_.session, position, latest_, *services_.clock);
}

bool ForexTradeBookModel::isRebuildPending() const {
  return prices_ && prices_->isPending();
}

const QList<ForexPosition>& ForexTradeBookModel::openPositions() const {
  return services_.session->openPositions();
}

void ForexTradeBookModel::takeOpenPositions() {
  sums_->follow(*services_.session);
  placeClosedRows();
  ++rowsRevision_;
}

void ForexTradeBookModel::placeClosedRows() {
  placed_.clear();
  if (closed_.isEmpty()) return;
  const ForexSession& session = *services_.session;
  // Each goes back where it stood (lowest place first), as an insertion into the
  // rows; only an earlier one at the same place moves down.
  qsizetype rows = openPositions().size();
  for (qsizetype i = 0; i < closed_.size(); ++i) {
    if (session.holdsPosition(closed_[i].position.id)) continue;
    const qsizetype at = std::min(closed_[i].index, rows);
    for (auto before = placed_.rbegin(); before != placed_.rend() && before->row >= at; ++before) ++before->row;
    placed_.append({at, i});
    ++rows;
  }
  std::sort(placed_.begin(), placed_.end(), [](const PlacedRow& a, const PlacedRow& b) { return a.row < b.row; });
}

const ForexPosition* ForexTradeBookModel::closedRowAt(qsizetype row, qsizetype* openRow) const {
  const auto placed = std::lower_bound(placed_.cbegin(), placed_.cend(), row,
                                       [](const PlacedRow& r, qsizetype at) { return r.row < at; });
  if (placed != placed_.cend() && placed->row == row) return &closed_[placed->closed].position;
  if (openRow) *openRow = row - (placed - placed_.cbegin());
  return nullptr;
}

const ForexPosition& ForexTradeBookModel::positionAt(qsizetype row) const {
  qsizetype open = row;
  if (const ForexPosition* closed = closedRowAt(row, &open)) return *closed;
  return openPositions()[open];
}

ForexPosition ForexTradeBookModel::livePositionAt(qsizetype row) const {
  qsizetype open = row;
  if (const ForexPosition* closed = closedRowAt(row, &open)) return *closed;  // as shown when it closed
  return live(openPositions()[open]);
}

QList<ForexPosition> ForexTradeBookModel::livePositions() const {
  QList<ForexPosition> rows;
  rows.reserve(view_.positionRows);
  for (qsizetype row = 0; row < view_.positionRows; ++row) rows.append(livePositionAt(row));
  return rows;
}

void ForexTradeBookModel::rebuildNow() {
  if (prices_) prices_->cancelBatch();
  ForexTradeBookView v;
  v.account = account_;
  v.refreshing = refreshing_;
  // Without an account nothing is traded and the page shows the account choice.
  const bool known = !account_ || showsActiveTickets();
  if (!known) {
    const std::optional<QString>& error = services_.session->ticketsLoadError();
    // Try Again shows the load under way until its answer.
    v.tickets = error && !refreshing_ ? ForexTicketsShown::failed : ForexTicketsShown::loading;
    if (v.tickets == ForexTicketsShown::failed) {
      // The server does not know the account: said in the session's words, once.
      const bool notFound = services_.session->accountStanding() == ForexAccountStanding::notFound;
      v.ticketsError = notFound ? ForexSession::kAccountNotFoundText : kTicketsFailedPrefix + *error;
    }
  }
  // The figures count the open positions only.
  if (known) {
    v.positionRows = openPositions().size() + placed_.size();
    v.orders = orders_;
    // Try Again shows the load under way until its answer, as for the positions.
    const std::optional<QString>& ordersError = services_.session->ordersLoadError();
    if (ordersError && orders_.isEmpty() && !refreshing_) v.ordersError = kOrdersFailedPrefix + *ordersError;
  }
  const double floating = known ? sums_->total(openPositions(), *services_.session, latest_, *services_.clock) : 0.0;
  v.figures = ForexTradeBookFigures::of(account_, pushed_, floating);
  v.summary = forexTradeBookSummary(v.figures, known);
  if (account_ && !account_->currency.isEmpty()) v.currency = account_->currency;
  v.isLive = account_ && account_->type.toUpper() == u"LIVE";
  v.bulkClosing = bulkClosing_;
  view_ = std::move(v);
  ++rebuilds_;
  emit changed();
}

void ForexTradeBookModel::onActiveAccount(const std::optional<ForexAccount>& account) {
  if (account.has_value() != account_.has_value() || (account && account->id != account_->id)) {
    // Rows of the other account held in their places after a close go with it.
    closed_.clear();
    placed_.clear();
    expanded_.clear();
    ++rowsRevision_;
  }
  account_ = account;
  pushed_ = services_.session->balanceFor(account);
  rebuildNow();
  runDetached(refresh());
}

void ForexTradeBookModel::subscribeOpenSymbols() {
  if (openPositions().isEmpty()) return;
  // The sums name each symbol of the book once.
  const QStringList symbols = services_.session->priceSymbolsForSymbols(sums_->symbols());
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

void ForexTradeBookModel::holdClosed(QSet<QString> closed) {
  QStringList ids;
  for (qsizetype row = 0; row < view_.positionRows && !closed.isEmpty(); ++row) {
    const QString& id = positionAt(row).id;
    if (!closed.remove(id)) continue;
    closed_.append({row, livePositionAt(row)});
    ids.append(id);
  }
  // Lowest place first, so that each goes back where it stood.
  std::sort(closed_.begin(), closed_.end(), [](const ClosedRow& a, const ClosedRow& b) { return a.index < b.index; });
  placeClosedRows();
  ++rowsRevision_;
  rebuildNow();
  runDetached(releaseClosedAfterRefresh(ids));
}

QCoro::Task<void> ForexTradeBookModel::releaseClosedAfterRefresh(QStringList ids) {
  QPointer<ForexTradeBookModel> self(this);
  co_await refresh(true);
  if (!self) co_return;
  closed_.removeIf([&](const ClosedRow& row) { return ids.contains(row.position.id); });
  placeClosedRows();
  ++rowsRevision_;
  rebuildNow();
}

std::optional<ForexPosition> ForexTradeBookModel::shownPosition(const QString& id) const {
  for (qsizetype row = 0; row < view_.positionRows; ++row) {
    if (positionAt(row).id == id) return livePositionAt(row);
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

std::optional<QString> ForexTradeBookModel::accountNotice() const {
  return services_.session->accountStandingText();
}

bool ForexTradeBookModel::accountNoticeOffersRetry() const {
  const std::optional<QString> notice = accountNotice();
  return notice && ForexAccountWayOut::of(*notice).retry;
}

void ForexTradeBookModel::retryAccount() {
  services_.session->retryAccount();
}

void ForexTradeBookModel::retryTickets() {
  // An account the server does not know is asked for again with the accounts.
  if (services_.session->accountStanding() == ForexAccountStanding::notFound) {
    services_.session->retryAccount();
    return;
  }
  runDetached(refresh());
}

bool ForexTradeBookModel::showsActiveTickets() const {
  return forexShowsActiveTickets(*services_.session, account_);
}

bool ForexTradeBookModel::isShownAccountPosition(const ForexPosition& position) const {
  return forexIsShownAccountPosition(*services_.session, account_, position);
}

QCoro::Task<void> ForexTradeBookModel::close(ForexPosition position) {
  if (!account_ || isClosing(position.id)) co_return;
  if (!isShownAccountPosition(position)) {
    emit notice(kOtherAccountPositionText, false);
    co_return;
  }
  Haptics::selectionClick();
  QPointer<ForexTradeBookModel> self(this);
  const QString id = position.id;
  setBusy(id, true);
  // The row is held in its place (the `closing` signal) before the session drops it.
  const ForexTradeResult result =
      co_await services_.session->trading().close(requestAccountFor(position), id, position.lots);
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
  if (!isShownAccountPosition(position)) {
    emit notice(kOtherAccountPositionText, false);
    co_return;
  }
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
  // Orders name no account: a row of the account shown is one the session holds for it.
  const QList<ForexOrder>& held = services_.session->pendingOrders();
  if (!showsActiveTickets() ||
      std::none_of(held.cbegin(), held.cend(), [&](const ForexOrder& o) { return o.id == order.id; })) {
    emit notice(kOtherAccountOrderText, false);
    co_return;
  }
  QPointer<ForexTradeBookModel> self(this);
  const QString id = order.id;
  setCancelling(id, true);
  // Ends once the tickets asked for afterwards arrived: the row stays in its place,
  // marked cancelling, until then, so the rows below do not move up under the pointer.
  const ForexTradeResult result = co_await services_.session->trading().cancelOrder(account_->id, id);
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
  // A sheet opened before a switch of account closes nothing.
  if (!std::all_of(positions.cbegin(), positions.cend(),
                   [this](const ForexPosition& p) { return isShownAccountPosition(p); })) {
    emit notice(kOtherAccountPositionText, false);
    co_return;
  }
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

/*
 * Keeps the chart tab's state and turns it into one ready-made view. The constructor seeds that
 * state from the session and the socket and connects their streams; each handler then writes its
 * members and ends in rebuildNow, which replaces the view and emits changed(). Price ticks take a
 * slower path through the frame coalescer, so a burst of them costs one rebuild. Trades, level
 * changes and closes are coroutines that go out through the session's trading object and come back
 * as notices. Since the page can be destroyed while one of them waits, each checks a QPointer to
 * itself before it touches a member again.
 */
#include "features/forex/presentation/models/forex_chart_page_model.h"

#include <QPointer>
#include <cmath>

#include "core/async/detached.h"
#include "core/errors/exceptions.h"
#include "core/utils/forex_market_hours.h"
#include "core/utils/frame_coalescer.h"
#include "core/utils/market_name.h"
#include "core/utils/symbol_text.h"
#include "features/forex/chart/domain/forex_chart_interval.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_trading.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "features/forex/presentation/utils/forex_live_values.h"
#include "features/forex/presentation/utils/forex_request_gate.h"
#include "features/forex/presentation/utils/forex_shown_account.h"
#include "features/forex/presentation/utils/forex_trade_eligibility.h"
#include "features/forex/presentation/utils/mt5_formatters.h"

namespace qv {

namespace {

// sidePrice compares with this exact text, so a side written in another way is priced as a sell.
const QString kChartBuy = QStringLiteral("BUY");
const QString kChartSell = QStringLiteral("SELL");
const QString kChartMarketOrder = QStringLiteral("MARKET");

// An amount that counts toward free margin: finite and not below 0.
double chartNonNegative(std::optional<double> value) {
  // An absent, NaN, infinite or negative field adds 0, so one bad bonus, credit or margin cannot
  // spoil the whole sum in freeMargin.
  return value && std::isfinite(*value) && *value >= 0 ? *value : 0;
}

}  // namespace

// The frame's initialiser reads services_, not the parameter, which has been moved from by then;
// services_ must therefore stay declared before frame_. The body reads the held state first,
// connects next and starts the loads that use that state last.
ForexChartPageModel::ForexChartPageModel(ForexTerminalServices services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      tradeGate_(new ForexRequestGate(this)),
      modifyGate_(new ForexRequestGate(this)),
      frame_(new FrameCoalescer(
          *services_.clock, [this] { rebuildNow(); }, this)) {
  ForexSession& session = *services_.session;
  ForexWebSocketService& socket = *services_.socket;

  account_ = session.activeAccount();
  balance_ = session.balanceFor(account_);
  symbol_ = normalizeForexSymbol(session.activeSymbol());
  if (symbol_.isEmpty()) symbol_ = kDefaultSymbol;

  lastTicks_ = socket.latestPrices();
  // A tick the socket already holds gives the page a price before the next push. Without one tick_
  // stays empty.
  if (const auto held = lastTicks_.constFind(symbol_); held != lastTicks_.cend()) setTick(*held);

  runDetached(session.refreshAccounts());  // a failure keeps the accounts held

  connect(&session, &ForexSession::activeAccountStream, this, &ForexChartPageModel::onActiveAccount);
  // account_ itself is not replaced here. The rebuild asks the session again whether the account
  // may trade, and that answer can change with the list.
  connect(&session, &ForexSession::accountsStream, this, [this] { rebuildNow(); });
  connect(&session, &ForexSession::accountStandingChanged, this, [this] { rebuildNow(); });
  connect(&session, &ForexSession::liveBalanceStream, this,
          [this](const std::optional<ForexAccountBalanceUpdate>& balance) {
            balance_ = balance;
            rebuildNow();
          });
  connect(&session, &ForexSession::activeSymbolStream, this, &ForexChartPageModel::onActiveSymbol);
  connect(&session, &ForexSession::marketStatusesStream, this, [this] { rebuildNow(); });
  // The chart values positions with every symbol's ticks (the quote currency's
  // rate too), so it keeps them all; only relevant ones ask for a frame.
  connect(&socket, &ForexWebSocketService::pricesStream, this, &ForexChartPageModel::onPriceTick);
  // Pushed positions reach the page through the session, which merges them once.
  connect(&session, &ForexSession::openPositionsStream, this, &ForexChartPageModel::takePositions);
  connect(&session, &ForexSession::pendingOrdersStream, this, [this](const QList<ForexOrder>& orders) {
    orders_ = orders;
    rebuildNow();
  });
  // Only the trade gate needs a rebuild, because the bar shows its busy state; the modify gate's
  // state is not part of the view.
  connect(tradeGate_, &ForexRequestGate::busyChanged, this, [this] { rebuildNow(); });

  positions_ = positionsOfAccount(session.openPositions(), account_);
  orders_ = session.pendingOrders();
  // setPositions takes its list by value, so passing positions_ itself is fine. The call is needed
  // for the two symbol indexes that concernsPosition reads, which the plain assignment above
  // leaves empty.
  setPositions(positions_);

  // The rest of the terminal follows the chart's symbol once it is on screen.
  firstFrame_ =
      services_.clock->singleShot(FrameCoalescer::kFrameMs, this, [this] { services_.session->selectSymbol(symbol_); });

  // Runs after the positions are set, so that their symbols are subscribed along with the page's.
  ensurePrices();
  refreshMarketStatus();
  runDetached(refreshTickets());
  runDetached(fetchHaltStatus());
  // Fills the view before the constructor returns. A caller cannot have connected to changed()
  // yet, so it reads view() for the first state.
  rebuildNow();
}

ForexChartPageModel::~ForexChartPageModel() = default;

bool ForexChartPageModel::tradeBusy() const {
  return tradeGate_->busy();
}

bool ForexChartPageModel::modifyBusy() const {
  return modifyGate_->busy();
}

bool ForexChartPageModel::isRebuildPending() const {
  return frame_->isPending();
}

// ---- Streams ----

void ForexChartPageModel::onActiveAccount(const std::optional<ForexAccount>& account) {
  // positions_ still holds the former account's rows until refreshTickets returns. That is why
  // modifyFromChart and closeConfirmed check that a row belongs to the shown account before they
  // send anything.
  account_ = account;
  balance_ = services_.session->balanceFor(account);
  rebuildNow();
  runDetached(refreshTickets());
}

void ForexChartPageModel::onActiveSymbol(const QString& symbol) {
  const QString s = normalizeForexSymbol(symbol);
  // The page's own selectSymbol comes back through this stream, and the comparison stops that echo
  // from subscribing and rebuilding again.
  if (s.isEmpty() || s == symbol_) return;
  symbol_ = s;
  rebuildNow();
  ensurePrices();
  refreshMarketStatus();
}

// The two members must change together: tick_ feeds the prices and the eligibility check, while
// tickShown_ is what the view hands to the chart. A rebuild without a new tick passes the same
// pointer on.
void ForexChartPageModel::setTick(const ForexPriceTick& tick) {
  tick_ = tick;
  tickShown_ = std::make_shared<const ForexPriceTick>(tick);
}

void ForexChartPageModel::onPriceTick(const ForexPriceTick& tick) {
  const QString symbol = normalizeForexSymbol(tick.symbol);
  // Stored before the relevance test, so that a later change of symbol finds this tick in
  // ensurePrices without waiting for the next push.
  lastTicks_.insert(symbol, tick);
  const bool pages = symbol == symbol_;
  if (pages) setTick(tick);
  if (!pages && !concernsPosition(symbol)) return;
  frame_->request();
}

bool ForexChartPageModel::concernsPosition(const QString& symbol) const {
  if (positionSymbols_.isEmpty()) return false;
  if (positionSymbols_.contains(symbol)) return true;
  // The match is wide on purpose of conversion: with only GBPCHF held the list is CHF, so a USDCHF
  // tick counts because it may carry the rate for the profit, while a EURUSD tick does not.
  for (const QString& currency : quoteCurrencies_) {
    if (symbol.contains(currency)) return true;
  }
  return false;
}

// positionSymbols_ and quoteCurrencies_ are derived from positions_ and rebuilt with it here. A
// list assigned without this call would leave ticks judged against the old positions.
void ForexChartPageModel::setPositions(QList<ForexPosition> positions) {
  positions_ = std::move(positions);
  positionSymbols_.clear();
  quoteCurrencies_.clear();
  for (const ForexPosition& p : positions_) {
    const QString symbol = normalizeForexSymbol(p.symbol);
    positionSymbols_.insert(symbol);
    // The quote currency's rate converts the position's profit.
    if (isSixAsciiLetters(symbol) && !quoteCurrencies_.contains(symbol.right(3))) {
      quoteCurrencies_.append(symbol.right(3));
    }
  }
}

void ForexChartPageModel::takePositions(const QList<ForexPosition>& sessionPositions) {
  // The active account's live-open ones; prices and profits alone rebuild nothing.
  QList<ForexPosition> merged;
  for (const ForexPosition& p : sessionPositions) {
    if (p.isLiveOpen() && positionBelongsTo(p, account_)) merged.append(p);
  }
  // On a match the new list is dropped whole, so positions_ keeps its older prices and profits;
  // rebuildNow works out live values from the ticks instead.
  if (samePositionSnapshot(positions_, merged)) return;
  setPositions(std::move(merged));
  rebuildNow();
}

// The order of the lists does not matter: with equal sizes and unique ids, finding each old id in
// the new list proves that the ids are the same. A profit going from 12 to 15 still gives true,
// while lots going from 0.10 to 0.05 give false.
bool ForexChartPageModel::samePositionSnapshot(const QList<ForexPosition>& before, const QList<ForexPosition>& after) {
  if (before.size() != after.size()) return false;
  QHash<QString, const ForexPosition*> byId;
  byId.reserve(after.size());
  // The map points into `after`, which must stay unchanged while the map is in use; this saves
  // copying the positions.
  for (const ForexPosition& p : after) byId.insert(p.id, &p);
  for (const ForexPosition& old : before) {
    const ForexPosition* now = byId.value(old.id);
    if (!now || now->entryPrice != old.entryPrice || now->stopLossPrice != old.stopLossPrice ||
        now->takeProfitPrice != old.takeProfitPrice || now->side != old.side || now->lots != old.lots ||
        now->status != old.status) {
      return false;
    }
  }
  return true;
}

// ---- Loads ----

void ForexChartPageModel::ensurePrices() {
  QStringList symbols{symbol_};
  for (const ForexPosition& p : positions_) {
    const QString symbol = normalizeForexSymbol(p.symbol);
    // Symbols are compared in their normal form, so two spellings of one pair are asked for once.
    if (!symbols.contains(symbol)) symbols.append(symbol);
  }
  runDetached(services_.socket->subscribePrices(symbols));
  if (const auto seen = lastTicks_.constFind(symbol_); seen != lastTicks_.cend()) {
    // A tick equal in time and price is not set again: setTick would make a new object, and the
    // chart would take it for a new tick.
    if (!tick_ || seen->timestamp != tick_->timestamp || seen->price != tick_->price) setTick(*seen);
    return;
  }
  const auto latest = services_.socket->latestPrices();
  if (const auto known = latest.constFind(symbol_); known != latest.cend()) {
    // This becomes the page's tick but is not added to lastTicks_, the map liveTick reads for the
    // positions.
    setTick(*known);
    return;
  }
  // Another symbol without a tick yet keeps no price of the previous one.
  if (tick_ && !sameForexSymbol(tick_->symbol, symbol_)) {
    tick_.reset();
    tickShown_.reset();
  }
}

void ForexChartPageModel::refreshMarketStatus() {
  // Without a known market nothing is requested, and marketClosed rests on a status the session
  // already holds or on the clock.
  if (const auto m = market()) {
    QList<ForexMarket> markets{*m};
    runDetached(services_.session->refreshMarketStatuses(std::move(markets)));
  }
}

QCoro::Task<void> ForexChartPageModel::refreshTickets() {
  QPointer<ForexChartPageModel> self(this);
  // The coroutine's own shared pointer keeps the session alive across the wait, even if the page
  // and its services_ go in the meantime.
  const std::shared_ptr<ForexSession> session = services_.session;
  co_await session->refreshTickets();
  if (!self) co_return;  // the page went while the request ran
  // account_ is read after the wait, so a refresh begun under one account still filters by the
  // account active when it ends.
  setPositions(positionsOfAccount(session->openPositions(), account_));
  orders_ = session->pendingOrders();
  rebuildNow();
  // The refreshed list can bring symbols that were not subscribed before.
  ensurePrices();
}

QCoro::Task<void> ForexChartPageModel::fetchHaltStatus() {
  QPointer<ForexChartPageModel> self(this);
  const std::shared_ptr<ForexService> service = services_.service;
  try {
    const Json answer = co_await service->getTradingHaltStatus();
    if (!self) co_return;
    const Json* flag = json::find(answer, "isHalted");
    // A missing flag, or one that is not a boolean, counts as not halted. The pointer refers into
    // `answer`, which lives until the end of this block.
    halted_ = flag && flag->is_boolean() && flag->get<bool>();
    rebuildNow();
  } catch (...) {
    // Not halted as far as the page knows.
  }
}

// ---- Derived ----

std::optional<ForexMarket> ForexChartPageModel::market() const {
  return services_.session->marketFor(symbol_);
}

int ForexChartPageModel::digits() const {
  const auto m = market();
  // Five decimals serve until the session knows the market, so a price reads like 1.08345.
  return m ? static_cast<int>(m->precision) : 5;
}

QString ForexChartPageModel::subtitle() const {
  const auto m = market();
  return m ? distinctMarketName(m->displayName, m->symbol) : QString();
}

bool ForexChartPageModel::marketClosed() const {
  const auto status = services_.session->marketStatusFor(symbol_);
  // A closed status settles it, but an open one does not: the clock is still asked, so the market
  // counts as open only when neither objects.
  if (status && !status->isOpen) return true;
  return !ForexMarketHours::useLiveRetailTick(symbol_, *services_.clock);
}

QString ForexChartPageModel::timeframeLabel(const QString& interval) {
  const auto named = matchInterval(interval);
  return named ? named->label : kFallbackTimeframe;
}

QList<ForexMarket> ForexChartPageModel::pickerMarkets() const {
  const QList<ForexMarket> quotes = services_.session->quotesForDisplay();
  return quotes.isEmpty() ? services_.session->markets() : quotes;
}

// ---- Lots ----

double ForexChartPageModel::clampLots(double lots) const {
  // A change of 0 leaves just the rounding to the step grid and the limits.
  return lotLimits().stepped(lots, 0);
}

double ForexChartPageModel::oneClickLots() const {
  // lots_ is clamped on each read and not overwritten. A held 0.05 shows as 0.10 on a market whose
  // minimum is 0.10, and as 0.05 again after a return to a market that allows it.
  return clampLots(lots_.value_or(kDefaultLots));
}

void ForexChartPageModel::stepLots(int direction) {
  const Mt5LotLimits limits = lotLimits();
  // Steps from the size shown, not from the raw lots_: 0.10 with a step of 0.01 and direction -1
  // gives 0.09.
  lots_ = limits.stepped(oneClickLots(), direction * limits.step);
  rebuildNow();
}

void ForexChartPageModel::setTypedLots(const QString& text) {
  // Read as typed: "0,5" is not a number here.
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value) || value <= 0) return;
  lots_ = clampLots(value);
  rebuildNow();
}

QString ForexChartPageModel::lotRangeText() const {
  const Mt5LotLimits limits = lotLimits();
  return QStringLiteral("Min ") + QString::number(limits.minimum, 'f', 2) + QStringLiteral(" \u00B7 Max ") +
         QString::number(limits.maximum, 'f', 2);
}

// ---- One-click trading ----

double ForexChartPageModel::sidePrice(const QString& side) const {
  // Without a tick the price is 0, which callers must read as unknown.
  if (!tick_) return 0;
  return side == kChartBuy ? tick_->askOrPrice() : tick_->bidOrPrice();
}

std::optional<double> ForexChartPageModel::requiredMargin(const QString& side, double lots) const {
  return orderMargin(*services_.session, account_, symbol_, lots, sidePrice(side));
}

std::optional<ForexPriceTick> ForexChartPageModel::liveTick(const QString& symbol) const {
  return liveTickFor(lastTicks_, symbol, *services_.clock);
}

ForexPosition ForexChartPageModel::liveAdjusted(const ForexPosition& position) const {
  return liveAdjusted(position, liveTick(position.symbol));
}

ForexPosition ForexChartPageModel::liveAdjusted(const ForexPosition& position,
                                                const std::optional<ForexPriceTick>& tick) const {
  return position.copyWith(livePositionPrice(position, tick), services_.session->pnlForPosition(position, tick));
}

// Free margin is balance plus bonus, credit and floating profit, less the margin in use: 1000 + 50
// + 0 - 20 - 100 gives 930. Positions of all symbols count, not just the page's, since the margin
// belongs to the account. Without an account the result is 0.
double ForexChartPageModel::freeMargin() const {
  if (!account_) return 0;
  // Each position's profit at its symbol's live tick, as `liveAdjusted` gives it,
  // without copying the position; the tick and its market hours once per symbol.
  double floating = 0;
  QHash<QString, std::optional<ForexPriceTick>> liveTicks;
  for (const ForexPosition& p : positions_) {
    auto tick = liveTicks.constFind(p.symbol);
    // An empty result is stored too, so a symbol without a live tick is not looked up again for
    // its next position.
    if (tick == liveTicks.cend()) tick = liveTicks.insert(p.symbol, liveTick(p.symbol));
    floating += services_.session->pnlForPosition(p, *tick);
  }
  const double balance = balance_ ? balance_->balance : account_->balance;
  // The pushed update wins field by field: where it lacks a bonus, credit or margin, the account's
  // own value stands in.
  const auto bonus = balance_ && balance_->bonus ? balance_->bonus : account_->bonus;
  const auto credit = balance_ && balance_->credit ? balance_->credit : account_->credit;
  const auto margin = balance_ && balance_->margin ? balance_->margin : account_->margin;
  return balance + chartNonNegative(bonus) + chartNonNegative(credit) + floating - chartNonNegative(margin);
}

std::optional<QString> ForexChartPageModel::eligibilityFor(const QString& side, double lots) const {
  return eligibilityFor(side, lots, freeMargin());
}

std::optional<QString> ForexChartPageModel::accountRefusal() const {
  return services_.session->tradeRefusal(account_ ? account_->id : QString());
}

// The message and the refusal are separate because the message may carry a prefix such as
// kModifyFailed, while the way out is chosen from the bare refusal text.
ForexChartNotice ForexChartPageModel::refusalNotice(QString message, const QString& refusal) {
  const ForexAccountWayOut way = ForexAccountWayOut::of(refusal);
  return {.message = std::move(message), .offersRetry = way.retry, .offersAccountChoice = way.choose};
}

// Free margin comes from the caller, so barView can judge both sides against the one figure that
// the view also shows.
std::optional<QString> ForexChartPageModel::eligibilityFor(const QString& side, double lots, double freeMargin) const {
  const ForexSession& session = *services_.session;
  // The server cannot find the account (or no longer lists it): said before anything else.
  if (auto refusal = accountRefusal()) return refusal;
  return forexTradeDisabledReason(account_, session.allowedQuoteSymbols(), session.marketStatusFor(symbol_),
                                  !session.markets().isEmpty(), symbol_, tick_, freeMargin, lots,
                                  requiredMargin(side, lots), halted_, ForexOrderIntent{}, *services_.clock);
}

ForexOneClickBarView ForexChartPageModel::barView(double freeMargin) const {
  ForexOneClickBarView bar;
  if (tick_) {
    bar.bid = tick_->bidOrPrice();
    bar.ask = tick_->askOrPrice();
  }
  bar.digits = digits();
  bar.lots = oneClickLots();
  bar.disabled = marketClosed() || halted_;
  bar.busy = tradeBusy();
  bar.tapSaysReason = accountRefusal().has_value();
  // While an order is under way both sides give the waiting text and eligibility is not worked out
  // at all.
  if (bar.busy) {
    bar.sellReason = kBusyReason;
    bar.buyReason = kBusyReason;
  } else {
    // Each side is judged on its own, because a sell's margin is priced at the bid and a buy's at
    // the ask.
    bar.sellReason = eligibilityFor(kChartSell, bar.lots, freeMargin);
    bar.buyReason = eligibilityFor(kChartBuy, bar.lots, freeMargin);
  }
  return bar;
}

// The side is taken by value because the coroutine outlives the call; a reference could dangle
// after the first wait.
QCoro::Task<void> ForexChartPageModel::trade(QString side, double lots) {
  if (tradeGate_->busy()) co_return;
  // Checked again at the tap with a fresh free margin, since the reasons in the view date from the
  // last rebuild and ticks may have come in since.
  if (const auto reason = eligibilityFor(side, lots)) {
    emit notice(refusalNotice(*reason, *reason));
    co_return;
  }
  const ForexAccount account = *account_;  // eligibility needs an account
  // Shown at once under a temporary id; the backend's answer replaces it.
  const ForexEntryIntent intent{.accountId = account.id,
                                .leverage = account.leverage,
                                .symbol = symbol_,
                                .side = side,
                                .type = kChartMarketOrder,
                                .lots = lots,
                                .shownPrice = sidePrice(side)};
  QPointer<ForexChartPageModel> self(this);
  ForexTrading* trading = &services_.session->trading();
  // Captures the trading object and a copy of the intent, not the page, so a change of symbol or
  // account during the wait cannot alter the order.
  auto send = [trading, intent]() { return trading->placeOrder(intent, ForexShowRule::beforeAnswer); };
  const std::optional<ForexTradeResult> result = co_await tradeGate_->run(send);
  if (!self) co_return;
  // An empty result from the gate gives no notice, just the rebuild at the end.
  if (result && result->failed()) {
    // The backend's own refusal of the account comes in the session's words: its
    // way out comes with this first refusal too.
    ForexChartNotice refused = refusalNotice(result->message, result->message);
    // Set for a failed order alone; failed level changes and closes are sent as plain notices.
    refused.failure = true;
    emit notice(refused);
  }
  // No answer: not a failure; the session is checking whether the order went in.
  if (result && result->checking()) emit notice({.message = result->message});
  rebuildNow();
}

// ---- Chart requests ----

QString ForexChartPageModel::accountIdFor(const ForexPosition& position) const {
  // An empty account id on the position counts as none, and the page's account is used.
  if (position.accountId && !position.accountId->isEmpty()) return *position.accountId;
  return account_ ? account_->id : QString();
}

QCoro::Task<void> ForexChartPageModel::modifyFromChart(ForexPosition position, std::optional<double> stopLoss,
                                                       std::optional<double> takeProfit) {
  const QString accountId = accountIdFor(position);
  // A drag made while another change is under way is dropped without a notice.
  if (accountId.isEmpty() || modifyGate_->busy()) co_return;
  // The row comes from the chart and may be older than the session's list, so it is checked just
  // before sending.
  if (!forexIsShownAccountPosition(*services_.session, account_, position)) {
    emit notice({.message = kForexOtherAccountPositionText});
    co_return;
  }
  QPointer<ForexChartPageModel> self(this);
  // Shown once the backend took the dragged levels.
  const ForexLevelsIntent intent{.accountId = accountId,
                                 .positionId = position.id,
                                 .stopLoss = stopLoss,
                                 .takeProfit = takeProfit,
                                 .formerStopLoss = position.stopLossPrice,
                                 .formerTakeProfit = position.takeProfitPrice};
  ForexTrading* trading = &services_.session->trading();
  auto send = [trading, intent]() { return trading->modifyLevels(intent, ForexShowRule::onSuccess); };
  const std::optional<ForexTradeResult> result = co_await modifyGate_->run(send);
  // The prefix goes into the text shown, while the bare message decides whether a retry or an
  // account choice is offered.
  if (self && result && result->failed()) emit notice(refusalNotice(kModifyFailed + result->message, result->message));
  if (self && result && result->checking()) emit notice({.message = result->message});
}

// Closes use no gate: different positions may close at the same time, and closing_ holds back a
// repeat for one id only.
QCoro::Task<void> ForexChartPageModel::closeConfirmed(ForexPosition position) {
  const QString id = position.id;
  // A second confirmation of the same position while its close runs sends nothing.
  if (closing_.contains(id)) co_return;
  if (!forexIsShownAccountPosition(*services_.session, account_, position)) {
    emit notice({.message = kForexOtherAccountPositionText});
    co_return;
  }
  // Must come before the wait, or a second confirmation would not find the id and would send
  // another close.
  closing_.insert(id);
  // closing_ is not part of the view, so the changed() signal is what prompts widgets to ask
  // isClosing again.
  rebuildNow();
  QPointer<ForexChartPageModel> self(this);
  const ForexTradeResult result =
      co_await services_.session->trading().close(accountIdFor(position), id, position.lots);
  // closing_ belongs to the page, so the lines below must not run once the page is gone.
  if (!self) co_return;
  if (result.failed()) emit notice(refusalNotice(kCloseFailed + result.message, result.message));
  if (result.checking()) emit notice({.message = result.message});
  // Removed after a failure as well, so that the user can confirm the close again. Slots of the
  // notices above still see isClosing as true.
  closing_.remove(id);
  rebuildNow();
}

void ForexChartPageModel::pickSymbol(const QString& symbol) {
  if (symbol.trimmed().isEmpty()) return;
  // The page follows through the session's symbol stream.
  services_.session->selectSymbol(symbol);
}

void ForexChartPageModel::selectInterval(const QString& interval) {
  services_.session->selectChartInterval(interval);
  // The rebuild reads the interval back from the session, so the selection has to come first.
  rebuildNow();
}

void ForexChartPageModel::toggleBar() {
  barShown_ = !barShown_;
  rebuildNow();
}

// ---- Rebuild ----

void ForexChartPageModel::rebuildNow() {
  // A frame still waiting would only repeat the work done here, as this rebuild already takes in
  // the ticks stored so far.
  frame_->cancel();
  ForexChartPageView v;
  v.symbol = symbol_;
  v.digits = digits();
  v.subtitle = subtitle();
  v.marketClosed = marketClosed();
  v.interval = services_.session->chartInterval();
  v.tick = tickShown_;
  // Each raw symbol normalised, and its live tick looked up, once per rebuild.
  struct SymbolLook {
    bool onPage = false;
    std::optional<ForexPriceTick> tick;
  };
  // Keyed by the raw symbol, so that normalising, too, is done once for each spelling rather than
  // once for each position.
  QHash<QString, SymbolLook> looks;
  for (const ForexPosition& p : positions_) {
    if (!p.isLiveOpen()) continue;
    auto look = looks.constFind(p.symbol);
    if (look == looks.cend()) {
      const bool onPage = normalizeForexSymbol(p.symbol) == symbol_;
      // A symbol that is not the page's gets no tick lookup, because its rows are skipped just
      // below.
      look = looks.insert(p.symbol, {onPage, onPage ? liveTick(p.symbol) : std::nullopt});
    }
    if (!look->onPage) continue;
    // Valued at the latest ticks, as the trade book values them; a position whose
    // profit the backend never sent and that has no tick yet keeps showing none.
    v.positions.append(p.profit || look->tick ? liveAdjusted(p, look->tick) : p);
  }
  for (const ForexOrder& o : orders_) {
    if (normalizeForexSymbol(o.symbol) == symbol_) v.orders.append(o);
  }
  // Worked out over all held positions, then handed to the bar so that both show the same figure.
  v.freeMargin = freeMargin();
  v.bar = barView(v.freeMargin);
  // The view is built aside and moved in whole before changed() is emitted, so a slot that reads
  // view() finds the finished state. A slot that calls rebuildNow directly would recurse.
  view_ = std::move(v);
  ++rebuilds_;
  emit changed();
}

}  // namespace qv

/*
 * Holds one symbol's order form, keeps it in step with the live quote and sends it as an order.
 * The tick is seeded from the socket's latest prices, then replaced by matching price batches; the
 * margin, the price steps and the rule check all read that same tick. Steps and choices change the
 * lots, mode or fields and then emit changed. A submit passes the session's refusal, the account
 * check and the trade rules in that order before the request gate runs the send. It ends in a
 * notice or in the request to close.
 */
#include "features/forex/presentation/models/mt5_order_ticket_model.h"

#include <algorithm>
#include <cmath>

#include "core/async/detached.h"
#include "core/errors/exceptions.h"
#include "core/utils/haptics.h"
#include "core/utils/market_name.h"
#include "core/utils/symbol_text.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_trading.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "features/forex/presentation/utils/forex_equity.h"
#include "features/forex/presentation/utils/forex_live_values.h"
#include "features/forex/presentation/utils/forex_price_digits.h"
#include "features/forex/presentation/utils/forex_price_input.h"
#include "features/forex/presentation/utils/forex_request_gate.h"
#include "features/forex/presentation/utils/forex_shown_account.h"
#include "features/forex/presentation/utils/forex_trade_eligibility.h"
#include "features/forex/presentation/utils/mt5_formatters.h"

namespace qv {

namespace {

// Compared by exact text with the sides and order types of the mode table and with the side given
// to submit; a side other than this one is priced at the bid.
const QString kTicketBuy = QStringLiteral("BUY");
const QString kTicketMarket = QStringLiteral("MARKET");

// Zero, a negative number and NaN all fail the comparison and give none, so such a quote is
// neither shown nor filled into the price field.
std::optional<double> positiveOrNone(double v) {
  return v > 0 ? std::optional(v) : std::nullopt;
}

// The direction from `before` to `now`; the kept one when the price did not move.
QuoteMove ticketMove(std::optional<double> before, double now, QuoteMove kept) {
  // A repeated price keeps the last direction: 1.1000 to 1.1002 gives up, and another 1.1002 still
  // gives up. The first quote has nothing to compare with and keeps what was there.
  if (!before || now == *before) return kept;
  return now > *before ? QuoteMove::up : QuoteMove::down;
}

// A refused order in red; words of the session on the account come with their way out.
Mt5TicketNotice failureNotice(QString message) {
  // The way out is read from the message before the next line moves the text away.
  const ForexAccountWayOut way = ForexAccountWayOut::of(message);
  return {.message = std::move(message), .failure = true, .offersRetry = way.retry, .offersAccountChoice = way.choose};
}

}  // namespace

// ---- Modes and lot limits ----

const std::array<Mt5ExecModeInfo, 5>& Mt5ExecModeInfo::all() {
  // The rows must stand in the order of the enum, because the lookup uses the mode's number as the
  // index.
  static const std::array<Mt5ExecModeInfo, 5> modes = {{
      {Mt5ExecMode::market, QStringLiteral("Market Execution"), QStringLiteral("MARKET"), QString()},
      {Mt5ExecMode::buyLimit, QStringLiteral("Buy Limit"), QStringLiteral("LIMIT"), QStringLiteral("BUY")},
      {Mt5ExecMode::sellLimit, QStringLiteral("Sell Limit"), QStringLiteral("LIMIT"), QStringLiteral("SELL")},
      {Mt5ExecMode::buyStop, QStringLiteral("Buy Stop"), QStringLiteral("STOP"), QStringLiteral("BUY")},
      {Mt5ExecMode::sellStop, QStringLiteral("Sell Stop"), QStringLiteral("STOP"), QStringLiteral("SELL")},
  }};
  return modes;
}

const Mt5ExecModeInfo& Mt5ExecModeInfo::of(Mt5ExecMode mode) {
  // A new mode needs its row at the same position, or this returns another mode's entry or reads
  // past the array.
  return all()[static_cast<size_t>(mode)];
}

// Missing or non-positive minimums and steps keep the defaults of 0.01. The maximum is only
// compared with the minimum: a minimum of 0.1 with a maximum of 0.05 gives 100, and so does a
// maximum of 0. A minimum of 200 with no maximum leaves an empty range, which the stepping has to
// handle.
Mt5LotLimits Mt5LotLimits::of(const std::optional<ForexMarket>& market) {
  Mt5LotLimits limits;
  if (!market) return limits;
  if (market->minLot && *market->minLot > 0) limits.minimum = *market->minLot;
  if (market->lotStep && *market->lotStep > 0) limits.step = *market->lotStep;
  limits.maximum = market->maxLot.value_or(Mt5OrderTicketModel::kMaxLots);
  if (limits.maximum < limits.minimum) limits.maximum = Mt5OrderTicketModel::kMaxLots;
  return limits;
}

// Counts whole steps from the minimum, not from zero. With minimum 0.01 and step 0.1, 0.01 plus
// 0.5 is 5 steps and gives 0.51. A delta under half a step changes nothing on the grid: 0.1 plus
// 0.01 with minimum and step 0.1 rounds to 0 steps and stays 0.1. The early return also protects
// the clamp, which is undefined when its lower bound is above its upper one.
double Mt5LotLimits::stepped(double lots, double delta) const {
  // A minimum above 100 with no usable maximum leaves no lot size to step to.
  if (minimum > maximum) return lots;
  const double n = std::round((lots + delta - minimum) / step);  // halves away from zero
  const double candidate = std::clamp(minimum + n * step, minimum, maximum);
  // Going through text drops binary residue such as 0.30000000000000004, so the stored lots are
  // the number the two decimals show.
  return QString::number(candidate, 'f', 2).toDouble();
}

// ---- Model ----

Mt5OrderTicketModel::Mt5OrderTicketModel(ForexTerminalServices services, const std::optional<QString>& initialSymbol,
                                         QObject* parent)
    : QObject(parent), services_(std::move(services)), gate_(new ForexRequestGate(this)) {
  const bool given = initialSymbol && !initialSymbol->trimmed().isEmpty();
  symbol_ = normalizeForexSymbol(given ? *initialSymbol : services_.session->activeSymbol());
  // The market is looked up by the symbol, so the symbol has to be set first.
  const auto opened = market();
  // Starts at the market's minimum lot, held between 0.01 and 100; an unknown market starts at
  // 0.01.
  lots_ = std::clamp(opened && opened->minLot ? *opened->minLot : kMinLots, kMinLots, kMaxLots);
  connect(gate_, &ForexRequestGate::busyChanged, this, &Mt5OrderTicketModel::changed);
  // Subscribes with no symbols yet; the follow call at the end names the symbol and needs this
  // subscription to exist.
  prices_ = ForexPriceHub::of(*services_.socket, *services_.clock).subscribe(this, {});
  connect(prices_, &ForexPriceSubscription::batch, this, &Mt5OrderTicketModel::onPrices);
  follow(symbol_);
}

Mt5OrderTicketModel::~Mt5OrderTicketModel() = default;

// Expects a normalized symbol, as both callers pass, since the latest prices are looked up by
// exact key. Without a held price the tick becomes none, so the previous symbol's quote cannot
// stay on the ticket. The socket subscription runs detached and its prices come through the
// batches.
void Mt5OrderTicketModel::follow(const QString& symbol) {
  const auto latest = services_.socket->latestPrices();
  const auto it = latest.constFind(symbol);
  tick_ = it != latest.cend() ? std::optional(*it) : std::nullopt;
  prices_->setSymbols({symbol});
  runDetached(services_.socket->subscribePrices({symbol}));
}

std::optional<ForexMarket> Mt5OrderTicketModel::market() const {
  return services_.session->marketFor(symbol_);
}

QString Mt5OrderTicketModel::displayName() const {
  const auto m = market();
  return m ? distinctMarketName(m->displayName, symbol_) : QString();
}

int Mt5OrderTicketModel::digits() const {
  const auto m = market();
  // Without a known market no precision is passed, and the digits rest on the symbol alone.
  return forexPriceDigits(symbol_, m ? std::optional<int>(static_cast<int>(m->precision)) : std::nullopt);
}

QString Mt5OrderTicketModel::lotsText() const {
  return formatMt5Lots(lots_);
}

std::optional<double> Mt5OrderTicketModel::shownBid() const {
  return tick_ ? positiveOrNone(tick_->bidOrPrice()) : std::nullopt;
}

std::optional<double> Mt5OrderTicketModel::shownAsk() const {
  return tick_ ? positiveOrNone(tick_->askOrPrice()) : std::nullopt;
}

bool Mt5OrderTicketModel::isBusy() const {
  return gate_->busy();
}

// A batch can hold other symbols and several ticks of this one. They are applied in order, each
// compared with the one before, and listeners are told once at the end.
void Mt5OrderTicketModel::onPrices(const QList<ForexPriceChange>& changes) {
  bool moved = false;
  for (const ForexPriceChange& change : changes) {
    const ForexPriceTick& next = change.tick;
    if (!sameForexSymbol(next.symbol, symbol_)) continue;
    const std::optional<double> bid = tick_ ? std::optional(tick_->bidOrPrice()) : std::nullopt;
    const std::optional<double> ask = tick_ ? std::optional(tick_->askOrPrice()) : std::nullopt;
    // Both directions are worked out before the tick is replaced, as they need the old quote.
    bidMove_ = ticketMove(bid, next.bidOrPrice(), bidMove_);
    askMove_ = ticketMove(ask, next.askOrPrice(), askMove_);
    tick_ = next;
    moved = true;
  }
  if (moved) emit changed();
}

// ---- Fields and steps ----

std::optional<double> Mt5OrderTicketModel::fieldNumber(Mt5TicketField field) const {
  return readForexNumber(fieldText(field));
}

// Treats a typed 0 like an empty field, so a stop loss or take profit of 0 goes out as none. The
// order price of a pending mode is read with fieldNumber instead, and a 0 there reaches the trade
// rules.
std::optional<double> Mt5OrderTicketModel::positiveField(Mt5TicketField field) const {
  const auto v = fieldNumber(field);
  return v && *v > 0 ? v : std::nullopt;
}

void Mt5OrderTicketModel::stepLots(double delta) {
  Haptics::selectionClick();
  // The limits are read from the market at each step, so a market that arrives after the ticket
  // opened counts from the next step on.
  lots_ = lotLimits().stepped(lots_, delta);
  emit changed();
}

// Moves the typed price by one pip in the given direction. An empty, unreadable or non-positive
// field starts from the quote, or from 1 when there is no tick.
void Mt5OrderTicketModel::stepPrice(Mt5TicketField field, int direction) {
  Haptics::selectionClick();
  const int places = digits();
  double base = 1;
  if (const auto typed = positiveField(field)) {
    base = *typed;
  } else if (tick_) {
    base = tick_->bid ? *tick_->bid : tick_->ask ? *tick_->ask : tick_->price;
  }
  // Stepping down stops at 0. The field then reads as not positive, so the next step starts from
  // the quote again.
  const double value = std::max(0.0, base + direction * forexPipFor(places));
  fields_[index(field)] = QString::number(value, 'f', places);
  emit changed();
}

// Fills only a blank price, with the ask for a buy and the bid for a sell. A price already there,
// typed or filled in by an earlier mode, survives the change.
void Mt5OrderTicketModel::selectMode(Mt5ExecMode mode) {
  mode_ = mode;
  const Mt5ExecModeInfo& info = modeInfo();
  if (info.isPending() && fieldText(Mt5TicketField::price).trimmed().isEmpty()) {
    const auto shown = info.side == kTicketBuy ? shownAsk() : shownBid();
    if (shown) fields_[index(Mt5TicketField::price)] = QString::number(*shown, 'f', digits());
  }
  emit changed();
}

QList<ForexMarket> Mt5OrderTicketModel::pickerMarkets() const {
  const QList<ForexMarket> quotes = services_.session->quotesForDisplay();
  return quotes.isEmpty() ? services_.session->markets() : quotes;
}

// Clears the three prices because they belong to the old symbol, but keeps the lots and the mode.
// The session is told last, when the ticket already holds the new symbol and its quote.
void Mt5OrderTicketModel::pickSymbol(const QString& symbol) {
  const QString s = normalizeForexSymbol(symbol);
  if (s.isEmpty()) return;
  symbol_ = s;
  for (QString& text : fields_) text.clear();
  follow(s);
  emit changed();
  // The whole terminal follows the ticket's symbol.
  services_.session->selectSymbol(s);
}

// ---- Margin ----

double Mt5OrderTicketModel::marketPriceFor(const QString& side) const {
  // Zero stands for no quote.
  if (!tick_) return 0;
  return side == kTicketBuy ? tick_->askOrPrice() : tick_->bidOrPrice();
}

// A pending mode uses the typed price as it stands, even 0, and falls back to the tick's price
// only when the field holds no number.
std::optional<double> Mt5OrderTicketModel::requiredMargin(const QString& side) const {
  double price = 0;
  if (!modeInfo().isPending()) {
    price = marketPriceFor(side);
  } else if (const auto typed = fieldNumber(Mt5TicketField::price)) {
    price = *typed;
  } else if (tick_) {
    price = tick_->price;
  }
  const ForexSession& session = *services_.session;
  return orderMargin(session, session.activeAccount(), symbol_, lots_, price);
}

// Takes each pushed figure where there is one, else the account's own: a push without a margin
// still supplies the balance. An unknown floating result counts as 0.
double Mt5OrderTicketModel::freeMargin() const {
  const ForexSession& session = *services_.session;
  const auto& account = session.activeAccount();
  if (!account) return 0;
  const auto pushed = session.balanceFor(account);
  const double floating = activeFloatingPnl(&session, services_.socket.get(), *services_.clock).value_or(0);
  const double balance = pushed ? pushed->balance : account->balance;
  const auto bonus = pushed && pushed->bonus ? pushed->bonus : account->bonus;
  const auto credit = pushed && pushed->credit ? pushed->credit : account->credit;
  const double equity = forexEquity(balance, bonus, credit, floating);
  const double used = (pushed && pushed->margin) ? *pushed->margin : account->margin.value_or(0);
  // Equity of 1050 with 200 used leaves 850; a negative used margin counts as 0 and cannot raise
  // the result.
  return equity - std::max(0.0, used);
}

QString Mt5OrderTicketModel::marginText() const {
  const QString side = modeInfo().isPending() ? modeInfo().side : kTicketBuy;
  const std::optional<double> required = requiredMargin(side);
  return (required ? formatMt5Money(*required) : kMt5Missing) + QStringLiteral(" / ") + formatMt5Money(freeMargin());
}

// ---- Submit ----

QString Mt5OrderTicketModel::failureText(const QString& error) {
  // "Order failed: 400: Market closed" becomes "Market closed"; text without a colon is only
  // trimmed.
  const qsizetype colon = error.lastIndexOf(u':');
  return colon < 0 ? error.trimmed() : error.mid(colon + 1).trimmed();
}

void Mt5OrderTicketModel::retryAccount() {
  services_.session->retryAccount();
}

QCoro::Task<void> Mt5OrderTicketModel::submit(QString side) {
  // Nothing suspends between this test and the gate's run, so a second tap during a send ends
  // here.
  if (gate_->busy()) co_return;
  ForexSession& session = *services_.session;
  const std::optional<ForexAccount> account = session.activeAccount();
  // The server cannot find the account, no longer lists the one chosen, or lists it
  // as blocked: the session's words, with the way out.
  if (auto refusal = session.tradeRefusal(account ? account->id : QString())) {
    emit notice(failureNotice(*refusal));
    co_return;
  }
  // The refusal was asked for first, with an empty id when no account is active, so the session's
  // words and their way out win over this plain notice.
  if (!account) {
    emit notice({.message = kNoAccount});
    co_return;
  }
  const QString type = modeInfo().orderType;
  const bool isMarket = type == kTicketMarket;
  // A market order carries no price, even when the field still holds one from a pending mode.
  const std::optional<double> orderPrice = isMarket ? std::nullopt : fieldNumber(Mt5TicketField::price);
  const std::optional<double> stopLoss = positiveField(Mt5TicketField::stopLoss);
  const std::optional<double> takeProfit = positiveField(Mt5TicketField::takeProfit);

  const auto reason =
      forexTradeDisabledReason(account, session.allowedQuoteSymbols(), session.marketStatusFor(symbol_),
                               !session.markets().isEmpty(), symbol_, tick_, freeMargin(), lots_, requiredMargin(side),
                               false, ForexOrderIntent{.orderPrice = orderPrice, .orderType = type}, *services_.clock);
  if (reason) {
    emit notice({.message = *reason});
    co_return;
  }

  // Shown once the backend took it: the session enters the answer's record.
  const ForexEntryIntent intent{.accountId = account->id,
                                .leverage = account->leverage,
                                .symbol = symbol_,
                                .side = side,
                                .type = type,
                                .lots = lots_,
                                .shownPrice = isMarket ? marketPriceFor(side) : orderPrice.value_or(0),
                                .price = orderPrice,
                                .stopLoss = stopLoss,
                                .takeProfit = takeProfit};
  // The sheet can close and destroy the ticket while the order is on its way.
  QPointer<Mt5OrderTicketModel> self(this);
  ForexTrading* trading = &services_.session->trading();
  // Captures the trading service and a copy of the intent, not the ticket, so the send does not
  // depend on the ticket's life or on later edits.
  auto send = [trading, intent]() { return trading->placeOrder(intent, ForexShowRule::onSuccess); };
  const std::optional<ForexTradeResult> result = co_await gate_->run(send);
  if (!self) co_return;
  if (result && result->ok()) {
    emit closeRequested();
    co_return;
  }
  // The backend's own refusal of the account ("Account not found") comes in the
  // session's words: its way out comes with this first refusal too.
  if (result && result->failed()) emit notice(failureNotice(failureText(result->message)));
  // No answer: not a failure; the session is checking whether the order went in.
  if (result && result->checking()) emit notice({.message = result->message});
  // A notice handler runs inside the emit and may delete the ticket, so the pointer is tested
  // again.
  if (self) emit changed();
}

}  // namespace qv

/*
 * Builds the rows of a quote list from the session's displayed markets and the socket's price
 * ticks. Each tick is recorded in maps keyed by normalised symbol; if its symbol is shown, its row
 * is marked dirty and a frame is requested, so a burst of ticks ends in one rebuildNow(). That
 * call either rebuilds every row and emits changed(), or recomputes the dirty rows and emits
 * rowsChanged() for those that look different. Row numbers are shared by shown_, shownIndex_,
 * rows_ and dirtyRows_, so a new market list has to go through followDisplayed() and a full
 * rebuild.
 */
#include "features/forex/presentation/models/forex_quotes_model.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/async/detached.h"
#include "core/errors/exceptions.h"
#include "core/utils/frame_coalescer.h"
#include "core/utils/market_name.h"
#include "core/utils/ordered_text_set.h"
#include "core/utils/symbol_text.h"
#include "features/forex/data/services/forex_load_recovery.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "features/forex/presentation/utils/forex_price_digits.h"
#include "features/forex/presentation/utils/forex_trade_eligibility.h"
#include "features/forex/presentation/utils/mt5_formatters.h"

namespace qv {

namespace {

const QString kNoTime = QStringLiteral("--:--:--");

// Whole points of `value` at `point`, halves away from zero; 0 when not finite.
qint64 quotePoints(double value, double point) {
  // Rounding matters because the division is inexact: 0.00012 at a point of 0.00001 may come out
  // just under 12, and truncating would show 11.
  const double points = value / point;
  return std::isfinite(points) ? static_cast<qint64>(std::llround(points)) : 0;
}

// A price the row can show: none for a missing one and for 0 or less.
std::optional<double> quoteShowable(std::optional<double> price) {
  return price && std::isfinite(*price) && *price > 0 ? price : std::nullopt;
}

QuoteTone quoteSideTone(bool closed, QuoteSideMove move) {
  if (closed) return QuoteTone::secondary;
  // A side that has not moved yet takes the up tone.
  return move == QuoteSideMove::down ? QuoteTone::down : QuoteTone::up;
}

// The value held for `symbol` in a map keyed by normalised symbols.
template <class Map>
std::optional<typename Map::mapped_type> quoteLookup(const Map& map, const QString& symbol) {
  const auto it = map.constFind(normalizeForexSymbol(symbol));
  return it == map.cend() ? std::nullopt : std::optional(*it);
}

QuoteSideMove quoteMoveBetween(double before, double now, QuoteSideMove kept) {
  if (now == before) return kept;
  return now > before ? QuoteSideMove::up : QuoteSideMove::down;
}

// A tick's local time of day. Every local-time conversion reads the time zone
// again, and the ticks of one burst share their second: the last second's text is kept.
QString tickTimeText(qint64 msecs) {
  // The starting value can never equal a real second, since seconds are milliseconds divided by
  // 1000, so the first call on each thread formats its text.
  thread_local qint64 lastSecond = std::numeric_limits<qint64>::min();
  thread_local QString lastText;
  // Rounds down for times before 1970 as well: -1 ms belongs to second -1, where plain division
  // would give 0 and merge it with the second after.
  const qint64 second = msecs >= 0 ? msecs / 1000 : (msecs - 999) / 1000;
  if (second != lastSecond) {
    lastText = QDateTime::fromMSecsSinceEpoch(second * 1000).toString(QStringLiteral("HH:mm:ss"));
    lastSecond = second;
  }
  return lastText;
}

}  // namespace

// ---- Row values ----

QuoteRowLook QuoteRowLook::of(const QuoteRowInput& in) {
  QuoteRowLook look;
  look.symbol = in.market.symbol;
  look.displayName = distinctMarketName(in.market.displayName, in.market.symbol);
  // The clamp bounds both the decimals shown and the point size below: precision 5 gives a point
  // of 0.00001, and a precision of 12 is treated as 8.
  look.digits = static_cast<int>(std::clamp<qint64>(in.market.precision, 0, 8));
  const double point = std::pow(10.0, -look.digits);
  if (in.tick) {
    look.bid = in.tick->bidOrPrice();
    look.ask = in.tick->askOrPrice();
  }
  // A market whose status is not known counts as open.
  look.closed = in.status && !in.status->isOpen;

  // The reference must be above 0 because the percentage below divides by it.
  const bool referenced = look.bid && in.referenceBid && *in.referenceBid > 0;
  double change = 0;
  // The tick's own change wins over the one worked out from the reference bid, and the percentage
  // is chosen separately, so a tick may supply just one of them. With a reference of 1.10000, a
  // bid of 1.10025 and 5 digits, the fallback gives 25 points and "+0.02%".
  if (in.tick && in.tick->change) {
    change = *in.tick->change;
  } else if (referenced) {
    change = *look.bid - *in.referenceBid;
  }
  look.changePoints = quotePoints(change, point);
  if (in.tick && in.tick->changePercent) {
    look.changePercent = *in.tick->changePercent;
  } else if (referenced) {
    look.changePercent = (*look.bid - *in.referenceBid) / *in.referenceBid * 100;
  }
  // Guards the text and the tone below against a NaN or infinite percentage from the tick.
  if (!std::isfinite(look.changePercent)) look.changePercent = 0;
  look.pointsText =
      (look.changePoints > 0 ? QStringLiteral("+") : QString()) + QString::number(look.changePoints) + QLatin1Char(' ');
  look.percentText = (look.changePercent > 0 ? QStringLiteral("+") : QString()) +
                     QString::number(look.changePercent, 'f', 2) + QLatin1Char('%');
  look.percentTone = look.changePercent >= 0 ? QuoteTone::up : QuoteTone::down;

  // The tick's own spread field is not used: bid and ask decide.
  if (look.bid && look.ask && *look.bid <= *look.ask) look.spreadPoints = quotePoints(*look.ask - *look.bid, point);
  // Without both prices, or with a bid above the ask, spreadPoints still has its initial value
  // here.
  look.spreadText = QStringLiteral("\u21C4 ") + QString::number(look.spreadPoints);

  look.timeText = in.tick && in.tick->timestamp ? tickTimeText(*in.tick->timestamp) : kNoTime;

  const auto tickLow = in.tick ? in.tick->low : std::nullopt;
  const auto tickHigh = in.tick ? in.tick->high : std::nullopt;
  // The tick's own low comes first, then the lowest value recorded so far, then the current bid;
  // the high falls back the same way but ends at the ask.
  look.low = tickLow ? tickLow : in.runningLow ? in.runningLow : look.bid;
  look.high = tickHigh ? tickHigh : in.runningHigh ? in.runningHigh : look.ask;
  look.lowText = QStringLiteral("L: ") + formatMt5Price(quoteShowable(look.low), look.symbol, look.digits);
  look.highText = QStringLiteral("H: ") + formatMt5Price(quoteShowable(look.high), look.symbol, look.digits);

  look.symbolTone = look.closed ? QuoteTone::secondary : QuoteTone::primary;
  look.bidTone = quoteSideTone(look.closed, in.bidMove);
  look.askTone = quoteSideTone(look.closed, in.askMove);
  return look;
}

// Change, time, low and high are compared by their finished texts, so a move too small to alter
// the rounded text does not mark the part as changed.
QuoteRowParts QuoteRowParts::between(const QuoteRowLook& a, const QuoteRowLook& b) {
  // Decimals and the closed state affect how both prices are drawn, so a difference in either
  // marks bid and ask even when the prices are equal.
  const bool layout = a.digits != b.digits || a.closed != b.closed;
  return QuoteRowParts{
      .change = a.pointsText != b.pointsText || a.percentText != b.percentText || a.percentTone != b.percentTone,
      .symbol = a.symbol != b.symbol || a.symbolTone != b.symbolTone,
      .time = a.timeText != b.timeText || a.spreadText != b.spreadText,
      .bid = layout || a.bid != b.bid || a.bidTone != b.bidTone,
      .low = a.lowText != b.lowText,
      .ask = layout || a.ask != b.ask || a.askTone != b.askTone,
      .high = a.highText != b.highText,
  };
}

// ---- Model ----

ForexQuotesModel::ForexQuotesModel(ForexTerminalServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  // Has to exist before any rebuildNow(), which cancels the pending frame first.
  frame_ = new FrameCoalescer(
      *services_.clock, [this] { rebuildNow(); }, this);
  if (!isConnected()) {
    rebuildNow();
    return;
  }
  ForexSession* session = services_.session.get();
  ForexWebSocketService* socket = services_.socket.get();
  // Prices the socket already holds count as first ticks.
  for (const ForexPriceTick& tick : socket->latestPricesInArrivalOrder(std::numeric_limits<qsizetype>::max())) {
    // Uses record() and not onTick(): no row is shown yet, and the rebuild at the end of the
    // constructor reads the recorded values. Arrival order leaves the newest tick in place where
    // several share a normalised symbol.
    record(tick);
  }
  connect(session, &ForexSession::marketsStream, this, [this] {
    requestFullRebuild();
    resubscribe();
  });
  connect(session, &ForexSession::watchlistStream, this, [this] {
    requestFullRebuild();
    resubscribe();
  });
  // The set of shown markets stays the same here, so the index is kept. resubscribe() is left out
  // on purpose: it starts a status refresh itself, and calling it from this stream could make the
  // two feed each other.
  connect(session, &ForexSession::marketStatusesStream, this, [this] {
    fullRebuild_ = true;
    frame_->request();
  });
  connect(socket, &ForexWebSocketService::pricesStream, this, &ForexQuotesModel::onTick);
  // Load errors and the account's standing feed emptyText(), loadError() and
  // offersAccountChoice(), which are worked out on each call, so listeners only need telling to
  // read them again.
  connect(&session->loadRecovery(), &ForexLoadRecovery::changed, this, &ForexQuotesModel::changed);
  connect(session, &ForexSession::accountStandingChanged, this, &ForexQuotesModel::changed);
  if (session->markets().isEmpty()) runDetached(session->refreshMarkets());
  resubscribe();
  // Must come before rebuildNow(), which builds its rows from shown_.
  followDisplayed();
  rebuildNow();
}

ForexQuotesModel::~ForexQuotesModel() = default;

int ForexQuotesModel::indexOf(const QString& symbol) const {
  return shownIndex_.value(normalizeForexSymbol(symbol), -1);
}

std::optional<ForexMarket> ForexQuotesModel::marketOf(const QString& symbol) const {
  const int row = indexOf(symbol);
  // A symbol outside the list is looked up in the session instead.
  if (row >= 0 && row < shown_.size()) return shown_.at(row);
  return isConnected() ? services_.session->marketFor(symbol) : std::nullopt;
}

QString ForexQuotesModel::emptyText() const {
  if (!rows_.isEmpty()) return {};
  if (!isConnected()) return kLoadingText;
  const ForexSession& session = *services_.session;
  // Markets are loaded but no row is shown, so the list itself is empty and nothing is being
  // waited for.
  if (!session.markets().isEmpty()) return kNoQuotesText;
  // The session clears its markets without accounts: waiting would never end.
  if (session.answeredNoAccounts()) return kNeedsAccountText;
  // No account is active until the trader chooses one, and a backend that lists
  // markets per account lists none without one: waiting would never end either.
  if (offersAccountChoice()) return *session.accountStandingText();
  return kLoadingText;
}

bool ForexQuotesModel::offersAccountChoice() const {
  // The choice is offered only in place of an empty list, and only when the missing account is one
  // that was removed; other standings keep the loading text.
  if (!rows_.isEmpty() || !isConnected()) return false;
  const ForexSession& session = *services_.session;
  return session.markets().isEmpty() && !session.activeAccount() &&
         session.accountStanding() == ForexAccountStanding::removed;
}

std::optional<QString> ForexQuotesModel::loadError() const {
  // Only while the loading text would show: held markets are shown as they are.
  if (!rows_.isEmpty() || !isConnected() || !services_.session->markets().isEmpty()) return std::nullopt;
  return services_.session->loadRecovery().error();
}

void ForexQuotesModel::retryLoad() {
  if (isConnected()) services_.session->loadRecovery().retryNow();
}

std::optional<ForexPriceTick> ForexQuotesModel::lastTick(const QString& symbol) const {
  return quoteLookup(lastTicks_, symbol);
}

std::optional<double> ForexQuotesModel::referenceBid(const QString& symbol) const {
  return quoteLookup(referenceBids_, symbol);
}

std::optional<double> ForexQuotesModel::runningHigh(const QString& symbol) const {
  return quoteLookup(runningHighs_, symbol);
}

std::optional<double> ForexQuotesModel::runningLow(const QString& symbol) const {
  return quoteLookup(runningLows_, symbol);
}

QuoteSideMove ForexQuotesModel::bidMove(const QString& symbol) const {
  return bidMoves_.value(normalizeForexSymbol(symbol), QuoteSideMove::none);
}

QuoteSideMove ForexQuotesModel::askMove(const QString& symbol) const {
  return askMoves_.value(normalizeForexSymbol(symbol), QuoteSideMove::none);
}

bool ForexQuotesModel::isRebuildPending() const {
  return frame_->isPending();
}

void ForexQuotesModel::record(const ForexPriceTick& tick) {
  const QString key = normalizeForexSymbol(tick.symbol);
  // A symbol that normalises to nothing would put unrelated ticks under one shared key.
  if (key.isEmpty()) return;
  const double bid = tick.bidOrPrice();
  const double ask = tick.askOrPrice();
  auto last = lastTicks_.find(key);
  // The first tick of a symbol has nothing to compare with, so it records no move for either side.
  if (last != lastTicks_.end()) {
    // A side keeps its colour until it changes again.
    const double lastBid = last->bidOrPrice();
    const double lastAsk = last->askOrPrice();
    // Bid and ask are tracked apart: if only the ask rises, the bid's earlier move stays. The last
    // argument has no effect here, as the prices are known to differ.
    if (bid != lastBid) bidMoves_.insert(key, quoteMoveBetween(lastBid, bid, QuoteSideMove::none));
    if (ask != lastAsk) askMoves_.insert(key, quoteMoveBetween(lastAsk, ask, QuoteSideMove::none));
    *last = tick;
  } else {
    lastTicks_.insert(key, tick);
  }
  // A tick without a positive bid is still kept as the last tick, but must not set the reference
  // or the running range: a zero would become the lowest price and could not be undone by later
  // ticks.
  if (bid > 0) {
    // Only the first positive bid is taken, so later changes are measured from one fixed price.
    if (!referenceBids_.contains(key)) referenceBids_.insert(key, bid);
    // Without its own high and low, a tick with bid 1.1000 and ask 1.1002 counts as high 1.1002
    // and low 1.1000. Values from the tick only widen the range, so a lower high sent later leaves
    // the recorded one alone.
    const double high = tick.high.value_or(std::max(bid, ask));
    const double low = tick.low.value_or(std::min(bid, ask));
    auto h = runningHighs_.find(key);
    if (h == runningHighs_.end()) {
      runningHighs_.insert(key, high);
    } else if (high > *h) {
      *h = high;
    }
    auto l = runningLows_.find(key);
    if (l == runningLows_.end()) {
      runningLows_.insert(key, low);
    } else if (low < *l) {
      *l = low;
    }
  }
}

void ForexQuotesModel::onTick(const ForexPriceTick& tick) {
  // Recorded before the check below, so a symbol that is added to the list later already has its
  // last tick, reference and range.
  record(tick);
  // Only a shown symbol changes the screen.
  const auto row = shownIndex_.constFind(normalizeForexSymbol(tick.symbol));
  if (row == shownIndex_.cend()) return;
  dirtyRows_.insert(*row);
  frame_->request();
}

void ForexQuotesModel::resubscribe() {
  ForexSession& session = *services_.session;
  OrderedTextSet symbols;
  for (const ForexMarket& market : session.quotesForDisplay()) symbols.add(normalizeForexSymbol(market.symbol));
  // Symbols of open positions are subscribed even when they are not in the quote list.
  for (const ForexPosition& position : session.openPositions()) symbols.add(normalizeForexSymbol(position.symbol));
  if (!symbols.isEmpty()) runDetached(services_.socket->subscribePrices(symbols.items()));
  // A failed status refresh leaves the symbols shown as open.
  if (!session.markets().isEmpty()) runDetached(session.refreshMarketStatuses(session.markets()));
}

void ForexQuotesModel::followDisplayed() {
  // From here until the next full rebuild rows_ still holds the old list, so its indexes may not
  // match shown_.
  shown_ = isConnected() ? services_.session->quotesForDisplay() : QList<ForexMarket>();
  shownIndex_.clear();
  shownIndex_.reserve(shown_.size());
  for (int i = 0; i < shown_.size(); ++i) shownIndex_.insert(normalizeForexSymbol(shown_.at(i).symbol), i);
}

void ForexQuotesModel::requestFullRebuild() {
  followDisplayed();
  fullRebuild_ = true;
  // The marked rows are numbers in the previous list and would point at other markets in the new
  // one. Ticks arriving before the frame mark rows by the new index, and the full rebuild covers
  // them too.
  dirtyRows_.clear();
  frame_->request();
}

QuoteRowInput ForexQuotesModel::inputFor(const ForexMarket& market) const {
  const QString key = normalizeForexSymbol(market.symbol);
  QuoteRowInput in;
  in.market = market;
  in.tick = quoteLookup(lastTicks_, key);
  in.referenceBid = quoteLookup(referenceBids_, key);
  in.runningHigh = quoteLookup(runningHighs_, key);
  in.runningLow = quoteLookup(runningLows_, key);
  in.status = services_.session ? services_.session->marketStatusFor(market.symbol) : std::nullopt;
  in.bidMove = bidMoves_.value(key, QuoteSideMove::none);
  in.askMove = askMoves_.value(key, QuoteSideMove::none);
  return in;
}

void ForexQuotesModel::rebuildNow() {
  // A direct call does the work of the frame already requested, so that frame is dropped.
  frame_->cancel();
  ++rebuilds_;
  // The size check also protects the partial path, which uses the same row number in shown_ and
  // rows_.
  if (fullRebuild_ || rows_.size() != shown_.size()) {
    fullRebuild_ = false;
    dirtyRows_.clear();
    // Left empty on a full rebuild: changed() speaks for all rows, and the parts from an earlier
    // partial rebuild no longer apply.
    changedParts_.clear();
    QList<QuoteRowLook> rows;
    rows.reserve(shown_.size());
    for (const ForexMarket& market : std::as_const(shown_)) rows.append(QuoteRowLook::of(inputFor(market)));
    rows_ = std::move(rows);
    emit changed();
    return;
  }
  // Cleared before the early return, so the parts describe this rebuild even when no row was
  // dirty.
  changedParts_.clear();
  if (dirtyRows_.isEmpty()) return;
  QList<int> dirty(dirtyRows_.cbegin(), dirtyRows_.cend());
  dirtyRows_.clear();
  // The set has no fixed order; listeners get the row numbers ascending.
  std::sort(dirty.begin(), dirty.end());
  QList<int> changedRows;
  for (const int row : std::as_const(dirty)) {
    QuoteRowLook look = QuoteRowLook::of(inputFor(shown_.at(row)));
    const QuoteRowParts parts = QuoteRowParts::between(rows_.at(row), look);
    // The stored look is left as it is when no part differs, so the next comparison is still made
    // with the look last announced.
    if (!parts.any()) continue;
    rows_[row] = std::move(look);
    changedParts_.insert(row, parts);
    changedRows.append(row);
  }
  // Sent after rows_ and changedParts_ are complete, so a slot can read both. If rows 2 and 5 were
  // dirty and only 5 looks different, the list holds just 5.
  if (!changedRows.isEmpty()) emit rowsChanged(changedRows);
}

void ForexQuotesModel::toggleEditMode() {
  editMode_ = !editMode_;
  // Without this, rebuildNow() would look at dirty rows only and might emit nothing. The rebuild
  // runs at once instead of waiting for a frame.
  fullRebuild_ = true;
  rebuildNow();
}

std::optional<QString> ForexQuotesModel::removeQuote(const QString& symbol) {
  if (!isConnected()) return std::nullopt;
  try {
    // The rows are not touched here; they follow the session's watchlist stream. An AppException
    // becomes the returned message, while other exceptions pass through to the caller.
    services_.session->removeQuote(symbol);
  } catch (const AppException& e) {
    return e.message();
  }
  return std::nullopt;
}

std::optional<QString> ForexQuotesModel::addQuote(const QString& symbol) {
  if (!isConnected()) return std::nullopt;
  try {
    services_.session->addQuote(symbol);
  } catch (const AppException& e) {
    return e.message();
  }
  return std::nullopt;
}

QList<ForexMarket> ForexQuotesModel::candidatesToAdd() const {
  return isConnected() ? services_.session->quotesAvailableToAdd() : QList<ForexMarket>();
}

QList<ForexMarket> ForexQuotesModel::matchingCandidates(const QList<ForexMarket>& candidates, const QString& query) {
  const QString wanted = query.trimmed().toUpper();
  // A blank query keeps the whole list in its order. Otherwise " eur " becomes "EUR" and matches
  // anywhere in the symbol or the display name, whatever its case.
  if (wanted.isEmpty()) return candidates;
  QList<ForexMarket> out;
  for (const ForexMarket& market : candidates) {
    if (market.symbol.toUpper().contains(wanted) || market.displayName.toUpper().contains(wanted)) out.append(market);
  }
  return out;
}

void ForexQuotesModel::selectSymbol(const QString& symbol) {
  // Needs only the session, so it works without a socket.
  if (services_.session) services_.session->selectSymbol(symbol);
}

QString ForexQuotesModel::actionsTitle(const ForexMarket& market) {
  return symbolWithName(market.symbol, market.displayName, u": ");
}

QString ForexQuotesModel::propertiesTitle(const ForexMarket& market) {
  return symbolWithName(market.symbol, market.displayName, u" \u2014 ");
}

QList<QuotePropertyLine> ForexQuotesModel::propertiesOf(const ForexMarket& market) const {
  const QString category = market.category.value_or(QString()).trimmed();
  const double contractSize =
      services_.session ? services_.session->contractSizeFor(market.symbol) : liveProfitContractSize(market.symbol);
  const auto status = services_.session ? services_.session->marketStatusFor(market.symbol) : std::nullopt;
  // Fields the market leaves out get stand-by values: volumes from 0.01 to 100 in steps of 0.01,
  // and a general category when its text is missing or blank.
  return {
      {QStringLiteral("Category:"), category.isEmpty() ? QStringLiteral("Forex / CFD") : category},
      {QStringLiteral("Digits:"),
       QString::number(forexPriceDigits(market.symbol, static_cast<int>(std::clamp<qint64>(market.precision, 0, 8))))},
      {QStringLiteral("Contract size:"), formatMt5Money(contractSize)},
      {QStringLiteral("Minimal volume:"), formatMt5Lots(market.minLot.value_or(0.01))},
      {QStringLiteral("Maximal volume:"), formatMt5Lots(market.maxLot.value_or(100))},
      {QStringLiteral("Volume step:"), formatMt5Lots(market.lotStep.value_or(0.01))},
      {QStringLiteral("Session:"), formatForexMarketStatus(status)},
  };
}

}  // namespace qv

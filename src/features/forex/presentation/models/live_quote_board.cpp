/*
 * Turns the session's displayed markets and the price hub's batches into finished quote rows. A
 * watchlist or market change picks the symbols again, prunes and seeds the quote cache, then
 * requests a batch; a batch updates the cache and rebuilds the whole row list. Session, socket and
 * subscription are set together or all stay null, so the null checks test just one of them.
 */
#include "features/forex/presentation/models/live_quote_board.h"

#include <cmath>

#include "core/async/detached.h"
#include "core/utils/symbol_text.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "features/forex/presentation/utils/forex_price_digits.h"
#include "features/forex/presentation/utils/mt5_formatters.h"

namespace qv {

LiveQuoteBoard::LiveQuoteBoard(std::shared_ptr<ForexSession> session, std::shared_ptr<ForexWebSocketService> socket,
                               Clock& clock, QObject* parent)
    : QObject(parent) {
  // The board needs both; with either missing the page shows its title only.
  if (!session || !socket) return;
  session_ = std::move(session);
  socket_ = std::move(socket);
  // Subscribed with no symbols at first; followSymbols fills them in and dereferences this
  // pointer, so it must be set before that runs.
  prices_ = ForexPriceHub::of(*socket_, clock).subscribe(this, {});
  connect(prices_, &ForexPriceSubscription::batch, this, &LiveQuoteBoard::onBatch);
  connect(session_.get(), &ForexSession::watchlistStream, this, [this] { followSymbols(); });
  connect(session_.get(), &ForexSession::marketsStream, this, [this] { followSymbols(); });
  followSymbols();
  // followSymbols only requests a batch; building here gives the board its rows before the
  // constructor returns.
  refreshNow();
}

LiveQuoteBoard::~LiveQuoteBoard() = default;

bool LiveQuoteBoard::hasMarkets() const {
  return session_ && !session_->markets().isEmpty();
}

bool LiveQuoteBoard::isRefreshPending() const {
  return prices_ && prices_->isPending();
}

void LiveQuoteBoard::refreshNow() {
  if (prices_) prices_->cancelBatch();
  QList<LiveQuoteRow> rows;
  rows.reserve(shown_.size());
  for (const ForexMarket& market : shown_) {
    // The key must be normalised as in followSymbols. Two markets that normalise alike keep
    // separate rows but share one quote.
    const auto quote = quotes_.constFind(normalizeForexSymbol(market.symbol));
    if (quote == quotes_.cend()) {
      rows.append(rowFor(market, std::nullopt));
    } else {
      rows.append(rowFor(market, quote->tick, quote->bidMove, quote->askMove));
    }
  }
  rows_ = std::move(rows);
  // Rows and count are both updated before the signal, so listeners read the new state.
  ++refreshes_;
  emit refreshed();
}

LiveQuoteRow LiveQuoteBoard::rowFor(const ForexMarket& market, const std::optional<ForexPriceTick>& tick,
                                    QuoteMove bidMove, QuoteMove askMove) {
  LiveQuoteRow row;
  row.symbol = market.symbol.toUpper();
  row.bidMove = bidMove;
  row.askMove = askMove;
  const int digits = forexPriceDigits(market.symbol, static_cast<int>(market.precision));
  if (!tick) {
    row.bid = row.ask = row.spread = kMt5Missing;
    return row;
  }
  const double bid = tick->bidOrPrice();
  const double ask = tick->askOrPrice();
  // A price of 0 means the feed has none yet.
  row.bid = formatMt5Price(bid > 0 ? std::optional(bid) : std::nullopt, market.symbol, digits);
  row.ask = formatMt5Price(ask > 0 ? std::optional(ask) : std::nullopt, market.symbol, digits);
  // With 5 digits, bid 1.10000 and ask 1.10012 give 12 points; rounding absorbs binary fraction
  // error before the integer cast. A missing side or an ask below the bid gives 0, not the dash.
  const double points = bid > 0 && ask >= bid ? std::round((ask - bid) * std::pow(10.0, digits)) : 0;
  row.spread = QString::number(static_cast<qint64>(points));
  return row;
}

void LiveQuoteBoard::followSymbols() {
  shown_ = session_->quotesForDisplay();
  QSet<QString> keys;
  QStringList symbols;
  for (const ForexMarket& market : shown_) {
    const QString key = normalizeForexSymbol(market.symbol);
    if (keys.contains(key)) continue;
    keys.insert(key);
    symbols.append(key);
  }
  // Ticks of symbols off the board are not followed, so a symbol leaving drops its
  // quote, and one joining starts from the socket's latest price.
  quotes_.removeIf([&keys](const auto& entry) { return !keys.contains(entry.key()); });
  const auto latest = socket_->latestPrices();
  for (const QString& key : symbols) {
    // A held quote carries its last moves, which a seed made from the tick alone would lose.
    if (quotes_.contains(key)) continue;
    const auto seeded = latest.constFind(key);
    if (seeded != latest.cend()) quotes_.insert(key, ForexPriceChange{.tick = *seeded});
  }
  prices_->setSymbols(symbols);
  if (!symbols.isEmpty()) runDetached(socket_->subscribePrices(symbols));
  // The rows keep the old selection until onBatch rebuilds them, which it does even for an empty
  // list of changes.
  prices_->requestBatch();
}

// The tick's symbol is used as the key unchanged, so it must already be normalised for refreshNow
// to find it.
void LiveQuoteBoard::onBatch(const QList<ForexPriceChange>& changes) {
  // The hub keeps each side's last move across the ticks of the frame.
  for (const ForexPriceChange& change : changes) quotes_.insert(change.tick.symbol, change);
  refreshNow();
}

}  // namespace qv

// Markets, market statuses, the watchlist, the active symbol and timeframe.
#include <QSet>
#include <algorithm>
#include <exception>
#include <vector>

#include "core/async/async_slots.h"
#include "core/async/detached.h"
#include "core/errors/exception_text.h"
#include "core/errors/exceptions.h"
#include "core/storage/preferences_store.h"
#include "core/utils/ordered_text_set.h"
#include "core/utils/symbol_text.h"
#include "features/forex/data/services/forex_load_recovery.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"

namespace qv {

QString ForexSession::marketStatusKey(const ForexMarket& market) {
  const QString category = market.category.value_or(QString()).trimmed().toUpper();
  if (!category.isEmpty()) return QStringLiteral("CATEGORY:") + category;
  return QStringLiteral("SYMBOL:") + market.symbol.toUpper();
}

bool ForexSession::isActiveMarket(const ForexMarket& market) {
  static const QSet<QString> active = {QStringLiteral("ACTIVE"), QStringLiteral("TRUE"), QStringLiteral("1"),
                                       QStringLiteral("YES"), QStringLiteral("OPEN")};
  return active.contains(market.status.trimmed().toUpper());
}

QCoro::Task<QList<ForexMarket>> ForexSession::refreshMarkets() {
  const qint64 stamp = ++marketsGeneration_;
  const std::optional<QString> askedFor = activeAccount_ ? std::optional(activeAccount_->id) : std::nullopt;
  auto alive = alive_;
  try {
    const QList<ForexMarket> answer = co_await service_->listMarkets(askedFor);
    if (!*alive) co_return answer;
    const std::optional<QString> activeNow = activeAccount_ ? std::optional(activeAccount_->id) : std::nullopt;
    // A newer refresh or account choice started meanwhile: its answer counts, not this one.
    // (Copies are returned: QCoro moves from a member handed to co_return.)
    if (marketsGeneration_ != stamp || activeNow != askedFor) co_return QList<ForexMarket>(markets_);

    loadRecovery_->succeeded(ForexLoad::markets);
    markets_ = answer;
    marketsBySymbol_.clear();
    QSet<QString> keys;
    for (const ForexMarket& m : markets_) {
      marketsBySymbol_.insert(normalizeForexSymbol(m.symbol), m);
      keys.insert(marketStatusKey(m));
    }
    // Statuses of groups that left the list are forgotten; running requests finish.
    for (const QString& key : QStringList(marketStatuses_.keys())) {
      if (!keys.contains(key)) marketStatuses_.remove(key);
    }
    for (const QString& key : marketStatusFetchedAtMs_.keys()) {
      if (!keys.contains(key)) marketStatusFetchedAtMs_.remove(key);
    }

    const QStringList allowed = allowedQuoteSymbols();
    co_await socket_->setAllowedPriceSymbols(allowed);
    if (!*alive) co_return answer;
    if (!allowed.isEmpty() && !allowed.contains(normalizeForexSymbol(activeSymbol_))) selectSymbol(allowed.first());

    followConversionPairs();
    emit marketsStream(answer);
    runDetached(refreshMarketStatuses(answer));
    co_return answer;
  } catch (const std::exception& e) {
    if (!*alive) co_return QList<ForexMarket>();
    // Only the newest request speaks for the markets shown; the quotes page waits
    // for them and shows why they did not come, and they are asked for again.
    if (marketsGeneration_ == stamp && !signedOut_) loadRecovery_->failed(ForexLoad::markets, errorMessageText(e));
  } catch (...) {
    if (!*alive) co_return QList<ForexMarket>();
  }
  co_return QList<ForexMarket>(markets_);
}

QStringList ForexSession::conversionPairsFor(const QString& currency) const {
  const QString code = currency.trimmed().toUpper();
  QStringList pairs;
  if (code.isEmpty() || code == u"USD") return pairs;
  for (const QString& pair : {code + QStringLiteral("USD"), QStringLiteral("USD") + code}) {
    const auto market = marketsBySymbol_.constFind(pair);
    if (market != marketsBySymbol_.cend() && isActiveMarket(*market)) pairs.append(pair);
  }
  return pairs;
}

namespace {

// A symbol and, for a six-letter pair not quoted in USD, the pairs that price its
// quote currency. A symbol already held brought its pairs with it (a pair added as
// one derives only itself): thousands of positions on a few symbols cost a lookup
// each, not two new texts.
void addPriceSymbols(OrderedTextSet& out, const QString& raw, const ForexSession& session) {
  const QString symbol = normalizeForexSymbol(raw);
  if (!out.add(symbol) || !isSixAsciiLetters(symbol)) return;
  for (const QString& pair : session.conversionPairsFor(symbol.right(3))) out.add(pair);
}

}  // namespace

QStringList ForexSession::priceSymbolsForPositions(const QList<ForexPosition>& positions) const {
  OrderedTextSet out;
  for (const ForexPosition& p : positions) addPriceSymbols(out, p.symbol, *this);
  return out.items();
}

QStringList ForexSession::priceSymbolsForSymbols(const QStringList& symbols) const {
  OrderedTextSet out;
  for (const QString& symbol : symbols) addPriceSymbols(out, symbol, *this);
  return out.items();
}

void ForexSession::followConversionPairs() {
  if (openPositions_.isEmpty()) return;
  // The markets say which pairs exist: the held positions' pairs the socket does not
  // follow yet are asked for now.
  QStringList wanted = priceSymbolsForPositions(openPositions_);
  const QStringList requested = socket_->requestedPriceSymbols();
  const QSet<QString> followed(requested.cbegin(), requested.cend());
  wanted.removeIf([&](const QString& symbol) { return followed.contains(symbol); });
  if (!wanted.isEmpty()) runDetached(socket_->subscribePrices(wanted));
}

QCoro::Task<void> ForexSession::refreshMarketStatuses(QList<ForexMarket> markets) {
  InsertionOrderedMap<QString, ForexMarket> groups;
  for (const ForexMarket& m : markets) {
    const QString key = marketStatusKey(m);
    if (!groups.contains(key)) groups.insert(key, m);
  }

  const qint64 now = clock_.nowMs();
  std::vector<SharedTask<ForexMarketStatus>> waits;
  for (const QString& key : groups.keys()) {
    const auto fetched = marketStatusFetchedAtMs_.constFind(key);
    if (fetched != marketStatusFetchedAtMs_.constEnd() && now - *fetched < kMarketStatusFreshMs) continue;
    auto running = marketStatusInFlight_.constFind(key);
    if (running != marketStatusInFlight_.constEnd() && running->task.isRunning()) {
      waits.push_back(running->task);
      continue;
    }
    const quint64 token = ++statusRequestCounter_;
    marketStatusInFlight_.insert(key, StatusRequest{{}, token});
    SharedTask<ForexMarketStatus> task(fetchMarketStatus(key, *groups.find(key), token));
    // The request may already have ended (and removed its entry) while starting.
    auto entry = marketStatusInFlight_.find(key);
    if (entry != marketStatusInFlight_.end() && entry->token == token) entry->task = task;
    waits.push_back(task);
  }
  if (waits.empty()) co_return;

  auto alive = alive_;
  std::exception_ptr firstError;
  for (const auto& task : waits) {
    try {
      co_await task;
    } catch (...) {
      if (!firstError) firstError = std::current_exception();
    }
    if (!*alive) co_return;
  }
  // The statuses that did arrive stay stored, but a partial set is not published.
  if (firstError) std::rethrow_exception(firstError);
  emit marketStatusesStream(marketStatuses_);
}

QCoro::Task<ForexMarketStatus> ForexSession::fetchMarketStatus(QString key, ForexMarket market, quint64 token) {
  auto alive = alive_;
  std::exception_ptr error;
  ForexMarketStatus status;
  try {
    // A few go out at once, the others wait their turn. The slots close with the
    // session, ending the waits without a slot.
    const AsyncSlots::Slot slot = co_await statusSlots_->take();
    if (!slot || !*alive) throw NetworkException(QStringLiteral("Request cancelled"));
    status = co_await service_->getMarketStatus(market.symbol, market.category);
  } catch (...) {
    error = std::current_exception();
  }
  if (!*alive) {
    if (error) std::rethrow_exception(error);
    co_return status;
  }
  if (!error) {
    marketStatuses_.insert(key, status);
    marketStatusFetchedAtMs_.insert(key, clock_.nowMs());
  }
  auto entry = marketStatusInFlight_.find(key);
  if (entry != marketStatusInFlight_.end() && entry->token == token) marketStatusInFlight_.erase(entry);
  if (error) std::rethrow_exception(error);
  co_return status;
}

QStringList ForexSession::allowedQuoteSymbols() const {
  QStringList out;
  for (const ForexMarket& m : markets_) {
    if (isActiveMarket(m)) out.append(normalizeForexSymbol(m.symbol));
  }
  return out;
}

std::optional<ForexMarket> ForexSession::marketFor(const QString& symbol) const {
  auto it = marketsBySymbol_.constFind(normalizeForexSymbol(symbol));
  if (it == marketsBySymbol_.constEnd()) return std::nullopt;
  return *it;
}

QStringList ForexSession::watchlist() const {
  QStringList out;
  for (const QString& item : prefs_->getStringList(kWatchlistKey).value_or(QStringList())) {
    const QString symbol = normalizeForexSymbol(item);
    if (!symbol.isEmpty()) out.append(symbol);
  }
  return out;
}

void ForexSession::setWatchlist(const QStringList& symbols) {
  QSet<QString> known;
  for (const ForexMarket& m : markets_) known.insert(normalizeForexSymbol(m.symbol));
  QStringList kept;
  for (const QString& symbol : symbols) {
    const QString key = normalizeForexSymbol(symbol);
    if (known.contains(key)) kept.append(key);
  }
  if (!prefs_->setStringList(kWatchlistKey, kept)) throw CacheException(QStringLiteral("Could not save the watchlist"));
  emit watchlistStream(kept);
}

void ForexSession::addQuote(const QString& symbol) {
  OrderedTextSet next;
  next.addAll(watchlist());
  next.add(normalizeForexSymbol(symbol));
  setWatchlist(next.items());
}

void ForexSession::removeQuote(const QString& symbol) {
  const QString removed = normalizeForexSymbol(symbol);
  const QStringList current = watchlist();
  QStringList next;
  if (!current.isEmpty()) {
    for (const QString& s : current) {
      if (s != removed) next.append(s);
    }
  } else {
    // Every market was shown: the watchlist becomes every other market.
    for (const ForexMarket& m : markets_) {
      if (const QString key = normalizeForexSymbol(m.symbol); key != removed) next.append(key);
    }
  }
  // Saving a list without a known market would empty the watchlist and so
  // bring every other quote back; one of only hidden (inactive) markets would
  // leave the quotes page empty.
  const bool keepsAShownQuote = std::ranges::any_of(next, [this](const QString& s) {
    const auto market = marketsBySymbol_.constFind(s);
    return market != marketsBySymbol_.cend() && isActiveMarket(*market);
  });
  if (!keepsAShownQuote) throw ValidationException(kLastQuoteText);
  setWatchlist(next);
}

QList<ForexMarket> ForexSession::quotesForDisplay() const {
  const QStringList list = watchlist();
  const QSet<QString> wanted(list.begin(), list.end());
  QList<ForexMarket> out;
  for (const ForexMarket& m : markets_) {
    if (!isActiveMarket(m)) continue;
    if (!wanted.isEmpty() && !wanted.contains(normalizeForexSymbol(m.symbol))) continue;
    out.append(m);
  }
  return out;
}

QList<ForexMarket> ForexSession::quotesAvailableToAdd() const {
  const QStringList list = watchlist();
  if (list.isEmpty()) return {};
  const QSet<QString> held(list.begin(), list.end());
  QList<ForexMarket> out;
  for (const ForexMarket& m : markets_) {
    if (isActiveMarket(m) && !held.contains(normalizeForexSymbol(m.symbol))) out.append(m);
  }
  return out;
}

void ForexSession::selectSymbol(const QString& symbol) {
  const QString s = normalizeForexSymbol(symbol);
  if (s.isEmpty()) return;
  activeSymbol_ = s;
  prefs_->setString(kActiveSymbolKey, s);
  emit activeSymbolStream(s);
}

void ForexSession::selectChartInterval(const QString& interval) {
  const QString t = interval.trimmed();
  if (t.isEmpty() || t == chartInterval_) return;
  chartInterval_ = t;
  prefs_->setString(kChartIntervalKey, t);
}

}  // namespace qv

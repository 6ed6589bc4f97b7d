/*
 * Picks and orders markets in two steps: marketsWhere keeps the matching ones in list order, then
 * sortedByKey arranges them by a number computed from each market. The named filters combine the
 * two, and applyMarketFilter chooses among them by name. Search and category picks only filter, so
 * they keep the incoming order. The inputs are never changed; each function returns a new list.
 */
#include "features/exchange/domain/usecases/market_filters.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <functional>

#include "core/json/json_reader.h"

namespace qv::exchange {

namespace {

using MarketKey = std::function<double(const MarketDataEntity&)>;

// Descending order flips the comparison instead of reversing the result, since a reversal would
// also turn round markets with equal keys.
QList<MarketDataEntity> sortedByKey(QList<MarketDataEntity> markets, const MarketKey& key, bool highestFirst) {
  std::stable_sort(markets.begin(), markets.end(), [&](const MarketDataEntity& a, const MarketDataEntity& b) {
    // compareNumbers gives NaN a fixed place; a plain `<` would not, and std::stable_sort needs a
    // consistent order.
    const int order = json::compareNumbers(key(a), key(b));
    return highestFirst ? order > 0 : order < 0;
  });
  return markets;
}

double marketValueTraded(const MarketDataEntity& m) {
  return m.valueTraded();
}

double marketChange(const MarketDataEntity& m) {
  return m.changePercent();
}

// The sign is dropped so that big moves rank together: -8 % comes before +5 %.
double marketAbsoluteChange(const MarketDataEntity& m) {
  return std::fabs(m.changePercent());
}

QList<MarketDataEntity> marketsWhere(const QList<MarketDataEntity>& markets,
                                     const std::function<bool(const MarketDataEntity&)>& keep) {
  QList<MarketDataEntity> out;
  for (const MarketDataEntity& m : markets)
    if (keep(m)) out.append(m);
  return out;
}

}  // namespace

QList<MarketDataEntity> byValueTradedHighestFirst(QList<MarketDataEntity> markets) {
  return sortedByKey(std::move(markets), marketValueTraded, true);
}

QList<MarketDataEntity> byChangeHighestFirst(QList<MarketDataEntity> markets) {
  return sortedByKey(std::move(markets), marketChange, true);
}

QList<MarketDataEntity> byChangeLowestFirst(QList<MarketDataEntity> markets) {
  return sortedByKey(std::move(markets), marketChange, false);
}

QList<MarketDataEntity> byAbsoluteChangeHighestFirst(QList<MarketDataEntity> markets) {
  return sortedByKey(std::move(markets), marketAbsoluteChange, true);
}

QList<MarketDataEntity> trendingMarkets(const QList<MarketDataEntity>& markets) {
  return byValueTradedHighestFirst(marketsWhere(markets, [](const auto& m) { return m.market.isTrending; }));
}

QList<MarketDataEntity> hotMarkets(const QList<MarketDataEntity>& markets) {
  return byAbsoluteChangeHighestFirst(marketsWhere(markets, [](const auto& m) { return m.market.isHot; }));
}

// A market with change 0 counts as positive, so unchanged markets close this list.
QList<MarketDataEntity> gainerMarkets(const QList<MarketDataEntity>& markets) {
  return byChangeHighestFirst(marketsWhere(markets, [](const auto& m) { return m.isPositive(); }));
}

QList<MarketDataEntity> loserMarkets(const QList<MarketDataEntity>& markets) {
  return byChangeLowestFirst(marketsWhere(markets, [](const auto& m) { return m.isNegative(); }));
}

// The comparison is strict, so exactly 1,000,000 is left out. With no quote volume, 50 coins at a
// last price of 30,000 make 1,500,000 and pass.
QList<MarketDataEntity> highVolumeMarkets(const QList<MarketDataEntity>& markets) {
  return byValueTradedHighestFirst(
      marketsWhere(markets, [](const auto& m) { return m.valueTraded() > kHighVolumeThreshold; }));
}

// Names must match exactly, case included: "gainers" falls through to the last line and gives
// every market.
QList<MarketDataEntity> applyMarketFilter(const QList<MarketDataEntity>& markets, const QString& filter) {
  if (filter == kGainersFilter) return gainerMarkets(markets);
  if (filter == kLosersFilter) return loserMarkets(markets);
  if (filter == kHighVolumeFilter) return highVolumeMarkets(markets);
  if (filter == kTrendingFilter) return trendingMarkets(markets);
  if (filter == kHotFilter) return hotMarkets(markets);
  return byValueTradedHighestFirst(markets);
}

// The symbol includes the quote currency, so "usdt" finds "BTC/USDT" too.
bool matchesMarketSearch(const MarketDataEntity& market, const QString& text) {
  const QString needle = text.toLower();
  return market.market.symbol.toLower().contains(needle) || market.market.currency.toLower().contains(needle);
}

QList<MarketDataEntity> searchMarkets(const QList<MarketDataEntity>& markets, const QString& text) {
  return marketsWhere(markets, [&text](const auto& m) { return matchesMarketSearch(m, text); });
}

// Unlike the search, this compares the whole pair and respects case.
bool inMarketCategory(const MarketDataEntity& market, const QString& category) {
  return category == kAllCategories || market.market.pair == category;
}

QList<MarketDataEntity> marketsInCategory(const QList<MarketDataEntity>& markets, const QString& category) {
  return marketsWhere(markets, [&category](const auto& m) { return inMarketCategory(m, category); });
}

QStringList quoteCurrenciesByCount(const QList<MarketDataEntity>& markets) {
  // QHash has no dependable order, so the list remembers which currency came first.
  QStringList currencies;  // in order of first occurrence
  QHash<QString, int> counts;
  for (const MarketDataEntity& m : markets) {
    // This check must come before the increment, which inserts the key; otherwise no currency
    // would ever be listed.
    if (!counts.contains(m.market.pair)) currencies.append(m.market.pair);
    ++counts[m.market.pair];
  }
  // For the pairs USDT, BTC, USDT, ETH the counts are 2, 1 and 1, giving USDT, BTC, ETH; the
  // stable sort keeps BTC ahead of ETH.
  std::stable_sort(currencies.begin(), currencies.end(),
                   [&counts](const QString& a, const QString& b) { return counts.value(a) > counts.value(b); });
  return currencies;
}

QStringList marketCategories(const QList<MarketDataEntity>& markets) {
  QStringList out{kAllCategories};
  // mid() takes what there is when fewer than six exist, so the result holds one to seven entries.
  out.append(quoteCurrenciesByCount(markets).mid(0, kMaxMarketCategories));
  return out;
}

}  // namespace qv::exchange

#pragma once
// The rules that pick and order exchange markets on the client: the market list's
// six named filters, search, quote-currency categories, and the sort orders they
// use. Numbers compare with json::compareNumbers (-0.0 below 0.0, NaN above every
// number); markets that compare equal keep their order.

#include <QList>
#include <QString>
#include <QStringList>

#include "features/exchange/domain/entities/market_entities.h"

namespace qv::exchange {

inline const QString kAllMarketsFilter = QStringLiteral("All Dezivoz");
inline const QString kGainersFilter = QStringLiteral("Gainers");
inline const QString kLosersFilter = QStringLiteral("Losers");
inline const QString kHighVolumeFilter = QStringLiteral("High Vol");
inline const QString kTrendingFilter = QStringLiteral("Trending");
inline const QString kHotFilter = QStringLiteral("Hot");
inline const QString kAllCategories = QStringLiteral("All");

// Values traded above this count as high volume.
inline constexpr double kHighVolumeThreshold = 1'000'000;
// Categories after "All".
inline constexpr int kMaxMarketCategories = 6;

// By MarketDataEntity::valueTraded, the most first.
QList<MarketDataEntity> byValueTradedHighestFirst(QList<MarketDataEntity> markets);
QList<MarketDataEntity> byChangeHighestFirst(QList<MarketDataEntity> markets);
QList<MarketDataEntity> byChangeLowestFirst(QList<MarketDataEntity> markets);
QList<MarketDataEntity> byAbsoluteChangeHighestFirst(QList<MarketDataEntity> markets);

// Each filter's markets in its order: trending and high volume by value traded,
// hot by absolute change, gainers (change 0 or more) highest change first,
// losers (below 0) lowest first. Markets without a ticker are neither gainers
// nor losers, and have traded nothing.
QList<MarketDataEntity> trendingMarkets(const QList<MarketDataEntity>& markets);
QList<MarketDataEntity> hotMarkets(const QList<MarketDataEntity>& markets);
QList<MarketDataEntity> gainerMarkets(const QList<MarketDataEntity>& markets);
QList<MarketDataEntity> loserMarkets(const QList<MarketDataEntity>& markets);
QList<MarketDataEntity> highVolumeMarkets(const QList<MarketDataEntity>& markets);

// The named filter's markets in its order; "All Dezivoz" and any unknown name give
// every market by value traded, highest first.
QList<MarketDataEntity> applyMarketFilter(const QList<MarketDataEntity>& markets, const QString& filter);

// A search: the symbol or the base currency holds the text, compared lower-cased;
// an empty text keeps every market. The list order is kept.
bool matchesMarketSearch(const MarketDataEntity& market, const QString& text);
QList<MarketDataEntity> searchMarkets(const QList<MarketDataEntity>& markets, const QString& text);
// A category is a quote currency (the market's pair); "All" keeps every market.
bool inMarketCategory(const MarketDataEntity& market, const QString& category);
QList<MarketDataEntity> marketsInCategory(const QList<MarketDataEntity>& markets, const QString& category);

// The quote currencies by number of markets, most first (equal counts in the
// order the currencies first occur).
QStringList quoteCurrenciesByCount(const QList<MarketDataEntity>& markets);
// "All" followed by the six quote currencies with the most markets (equal counts
// in the order the currencies first occur).
QStringList marketCategories(const QList<MarketDataEntity>& markets);

}  // namespace qv::exchange

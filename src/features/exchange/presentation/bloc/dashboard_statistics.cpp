/*
 * Computes the dashboard's figures from one market list and copies them into a loaded state.
 * dashboardFigures is the entry point: it combines the highlighted markets, three ranked short
 * lists and the overall insights, each worked out from the same full list. The functions keep no
 * state, so equal lists give equal figures.
 */
#include "features/exchange/presentation/bloc/dashboard_statistics.h"

#include "features/exchange/domain/usecases/market_filters.h"

namespace qv::exchange {

namespace {

constexpr int kDashboardStats = 3;
constexpr int kDashboardTopMarkets = 4;

}  // namespace

QList<DashboardActivityData> DashboardActivityData::fixed() {
  return {{"Spot Buy", "BTC/USDT", "0.0234 BTC", "+$1,573.45", true, "2m ago"},
          {"P2P Sell", "USDT", "5,000 USDT", "+$5,000.00", true, "1h ago"},
          {"Futures", "ETH/USDT", "2.5 ETH", "-$234.56", false, "3h ago"},
          {"Staking", "DOT Reward", "12.34 DOT", "+$145.67", true, "1d ago"}};
}

// Activities, announcements and isRefreshing carry over from this state; a caller ending a refresh
// has to clear the flag itself.
DashboardLoaded DashboardLoaded::withFigures(const DashboardMarketFigures& figures) const {
  DashboardLoaded next = *this;
  next.marketStats = figures.marketStats;
  next.topGainers = figures.topGainers;
  next.topLosers = figures.topLosers;
  next.highVolumeMarkets = figures.highVolumeMarkets;
  next.marketInsights = figures.marketInsights;
  next.portfolio = DashboardPortfolioData::fixed();
  return next;
}

// With two flagged markets and two others worth 500 and 900, the result is the flagged pair in
// list order, then the 900 market. A fourth flagged market lands in others, but by then picked is
// full and nothing more is added. Short lists give fewer than three.
QList<MarketDataEntity> dashboardTopMarketStats(const QList<MarketDataEntity>& markets) {
  QList<MarketDataEntity> picked;
  QList<MarketDataEntity> others;
  for (const MarketDataEntity& m : markets) {
    if ((m.market.isTrending || m.market.isHot) && picked.size() < kDashboardStats) {
      picked.append(m);
    } else {
      others.append(m);
    }
  }
  for (const MarketDataEntity& m : byValueTradedHighestFirst(others)) {
    if (picked.size() >= kDashboardStats) break;
    picked.append(m);
  }
  return picked;
}

DashboardMarketInsights dashboardMarketInsights(const QList<MarketDataEntity>& markets) {
  DashboardMarketInsights insights;
  // Guards both the division by the count and the first() calls, which need a non-empty list.
  if (markets.isEmpty()) return insights;
  insights.totalMarkets = markets.size();
  double changeSum = 0;
  for (const MarketDataEntity& m : markets) {
    if (m.isPositive()) ++insights.gainersCount;
    if (m.isNegative()) ++insights.losersCount;
    changeSum += m.changePercent();
    insights.totalVolume += m.valueTraded();
  }
  // Changes of +4, -1 and 0 average to 1, since all three markets count in the divisor.
  insights.averageChange = changeSum / double(insights.totalMarkets);
  // Ranked over all markets, unlike the topGainers list, which takes gainers alone. If every
  // market fell, this is the one that fell least, and with a single market it is also the
  // topLoser.
  insights.topGainer = byChangeHighestFirst(markets).first();
  insights.topLoser = byChangeLowestFirst(markets).first();
  insights.mostTraded = byValueTradedHighestFirst(markets).first();
  return insights;
}

DashboardMarketFigures dashboardFigures(const QList<MarketDataEntity>& markets) {
  DashboardMarketFigures figures;
  figures.marketStats = dashboardTopMarketStats(markets);
  // mid() stops at the end of the list, so fewer than four gainers need no check.
  figures.topGainers = gainerMarkets(markets).mid(0, kDashboardTopMarkets);
  figures.topLosers = loserMarkets(markets).mid(0, kDashboardTopMarkets);
  figures.highVolumeMarkets = byValueTradedHighestFirst(markets).mid(0, kDashboardTopMarkets);
  figures.marketInsights = dashboardMarketInsights(markets);
  return figures;
}

}  // namespace qv::exchange

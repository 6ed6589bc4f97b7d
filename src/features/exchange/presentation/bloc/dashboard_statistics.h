#pragma once
// The exchange dashboard's figures of one market list. Volumes are values traded
// (MarketDataEntity::valueTraded), 0 without a ticker, as is the change; sorts
// are by number (market_filters.h).

#include <QList>

#include "features/exchange/presentation/bloc/dashboard_states.h"

namespace qv::exchange {

// The first three trending or hot markets in list order, filled up to three with
// the other markets by value traded, highest first.
QList<MarketDataEntity> dashboardTopMarketStats(const QList<MarketDataEntity>& markets);
// Totals, counts (markets without a ticker are neither gainers nor losers, but
// count in the total and the average with change 0) and the leading markets.
DashboardMarketInsights dashboardMarketInsights(const QList<MarketDataEntity>& markets);
// All of the figures: the stats above, four top gainers, losers and volumes.
DashboardMarketFigures dashboardFigures(const QList<MarketDataEntity>& markets);

}  // namespace qv::exchange

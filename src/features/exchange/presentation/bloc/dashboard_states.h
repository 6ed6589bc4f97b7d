/*
 * Holds the data passed through the dashboard's state holder: events go in, and one of four states
 * comes out. Market statistics are gathered in DashboardMarketFigures and copied field by field
 * into DashboardLoaded by withFigures, so a new figure has to be added to both structs and to that
 * copy. Portfolio and activities come from fixed() functions and do not depend on the market list.
 */
#pragma once
// Events, states and values of the exchange dashboard's state holder; all compare by value.

#include <QList>
#include <QString>
#include <optional>
#include <variant>

#include "features/exchange/domain/entities/market_entities.h"
#include "features/notification/domain/entities/announcement_entity.h"

namespace qv::exchange {

// Summary over the whole market list, not just the markets picked for the short lists. For an
// empty list the numbers stay 0 and the three optionals stay unset.
struct DashboardMarketInsights {
  qint64 totalMarkets = 0;
  qint64 gainersCount = 0;
  qint64 losersCount = 0;
  // Plain mean of the change percentages, not weighted by volume.
  double averageChange = 0;
  double totalVolume = 0;
  std::optional<MarketDataEntity> topGainer;
  std::optional<MarketDataEntity> topLoser;
  std::optional<MarketDataEntity> mostTraded;
  bool operator==(const DashboardMarketInsights&) const = default;
};

// A demonstration portfolio: the dashboard always shows fixed().
struct DashboardPortfolioData {
  // The daily figures belong together: 127543.89 less 3247.12 is 124296.77, of which 3247.12 is
  // 2.61 percent.
  double totalBalance = 0;
  double dailyChange = 0;
  double dailyChangePercent = 0;
  double totalProfit = 0;
  double totalProfitPercent = 0;

  // The values are matched to the fields by position. All five are doubles, so reordering the
  // fields would shift the amounts without a compile error.
  static DashboardPortfolioData fixed() { return {127543.89, 3247.12, 2.61, 27543.89, 27.6}; }
  bool operator==(const DashboardPortfolioData&) const = default;
};

struct DashboardActivityData {
  // Amount, value and age are finished display text, with sign and currency included; nothing here
  // is calculated from them. The fixed list fills these fields by position.
  QString type;
  QString asset;
  QString amount;
  QString value;
  // Kept apart from the sign in value, so the two must agree: "-$234.56" goes with false.
  bool isProfit = false;
  QString timeAgo;

  // The four demonstration activities the dashboard always shows.
  static QList<DashboardActivityData> fixed();
  bool operator==(const DashboardActivityData&) const = default;
};

// The statistics of one market list (dashboard_statistics.h).
struct DashboardMarketFigures {
  QList<MarketDataEntity> marketStats;  // at most 3
  QList<MarketDataEntity> topGainers;   // at most 4 each
  QList<MarketDataEntity> topLosers;
  QList<MarketDataEntity> highVolumeMarkets;
  DashboardMarketInsights marketInsights;
  bool operator==(const DashboardMarketFigures&) const = default;
};

struct DashboardInitial {
  bool operator==(const DashboardInitial&) const = default;
};
struct DashboardLoading {
  bool operator==(const DashboardLoading&) const = default;
};
// Everything the loaded dashboard shows, in one value. A change is made on a copy, which is then
// emitted whole.
struct DashboardLoaded {
  QList<MarketDataEntity> marketStats;
  DashboardPortfolioData portfolio = DashboardPortfolioData::fixed();
  QList<DashboardActivityData> recentActivities;
  QList<AnnouncementEntity> announcements;
  // True while a refresh waits for its fetch; the previous figures stay in the state meanwhile.
  bool isRefreshing = false;
  DashboardMarketInsights marketInsights;
  QList<MarketDataEntity> topGainers;
  QList<MarketDataEntity> topLosers;
  QList<MarketDataEntity> highVolumeMarkets;

  // A copy with new figures; the portfolio is always the fixed one.
  DashboardLoaded withFigures(const DashboardMarketFigures& figures) const;
  bool operator==(const DashboardLoaded&) const = default;
};
// Carries only the message, so a failed refresh gives up the figures shown before. A refresh event
// is then ignored until a load brings back DashboardLoaded.
struct DashboardError {
  QString message;
  bool operator==(const DashboardError&) const = default;
};

using DashboardState = std::variant<DashboardInitial, DashboardLoading, DashboardLoaded, DashboardError>;

struct DashboardLoadRequested {
  bool operator==(const DashboardLoadRequested&) const = default;
};
struct DashboardRefreshRequested {
  bool operator==(const DashboardRefreshRequested&) const = default;
};
// Added by the state holder itself for each market list the service publishes; it carries no list
// because the handler reads the service's cache.
struct DashboardMarketStatsUpdateRequested {
  bool operator==(const DashboardMarketStatsUpdateRequested&) const = default;
};
// Accepted and ignored: the portfolio and activities are fixed.
struct DashboardPortfolioUpdateRequested {
  bool operator==(const DashboardPortfolioUpdateRequested&) const = default;
};
struct DashboardRecentActivityUpdateRequested {
  bool operator==(const DashboardRecentActivityUpdateRequested&) const = default;
};

using DashboardEvent =
    std::variant<DashboardLoadRequested, DashboardRefreshRequested, DashboardMarketStatsUpdateRequested,
                 DashboardPortfolioUpdateRequested, DashboardRecentActivityUpdateRequested>;

}  // namespace qv::exchange

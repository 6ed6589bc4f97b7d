#pragma once
// The spot trading page's pair picker: the exchange markets as pickable pairs
// marked favourite or recent, the category tabs ("All", "Favorites", "Recent" and
// the five most common quote currencies), ordered by value traded, narrowed by a
// search text and a category, optionally following the live market list.

#include <QList>
#include <QMetaObject>
#include <QSet>
#include <QStringList>
#include <memory>
#include <variant>

#include "core/errors/failures.h"
#include "core/state/state_holder.h"
#include "features/exchange/domain/entities/market_entities.h"

namespace qv::exchange {

class GetMarketsUseCase;
class GetRealtimeMarketsUseCase;

inline const QString kFavoritesCategory = QStringLiteral("Favorites");
inline const QString kRecentCategory = QStringLiteral("Recent");
// Quote currencies after the three fixed categories.
inline constexpr int kMaxPairQuoteCategories = 5;

struct TradingPairEntity {
  MarketDataEntity marketData;
  bool isFavorite = false;
  bool isRecent = false;

  double valueTraded() const { return marketData.valueTraded(); }
  bool operator==(const TradingPairEntity&) const = default;
};

struct TradingPairSelectorInitial {
  bool operator==(const TradingPairSelectorInitial&) const = default;
};
struct TradingPairSelectorLoading {
  bool operator==(const TradingPairSelectorLoading&) const = default;
};
struct TradingPairSelectorLoaded {
  QList<TradingPairEntity> allPairs;
  QList<TradingPairEntity> filteredPairs;
  QStringList categories;
  QString searchQuery;
  QString selectedCategory;
  bool isRealtime = false;
  bool operator==(const TradingPairSelectorLoaded&) const = default;
};
struct TradingPairSelectorError {
  Failure failure = ServerFailure(QString());
  bool operator==(const TradingPairSelectorError&) const = default;
};
using TradingPairSelectorState = std::variant<TradingPairSelectorInitial, TradingPairSelectorLoading,
                                              TradingPairSelectorLoaded, TradingPairSelectorError>;

struct TradingPairSelectorLoadRequested {
  bool operator==(const TradingPairSelectorLoadRequested&) const = default;
};
struct TradingPairSelectorSearchChanged {
  QString query;
  bool operator==(const TradingPairSelectorSearchChanged&) const = default;
};
struct TradingPairSelectorCategoryChanged {
  QString category;
  bool operator==(const TradingPairSelectorCategoryChanged&) const = default;
};
struct TradingPairSelectorFavoriteToggled {
  QString symbol;
  bool operator==(const TradingPairSelectorFavoriteToggled&) const = default;
};
struct TradingPairSelectorRealtimeDataReceived {
  QList<MarketDataEntity> markets;
  bool operator==(const TradingPairSelectorRealtimeDataReceived&) const = default;
};
struct TradingPairSelectorStartRealtime {
  bool operator==(const TradingPairSelectorStartRealtime&) const = default;
};
struct TradingPairSelectorStopRealtime {
  bool operator==(const TradingPairSelectorStopRealtime&) const = default;
};
using TradingPairSelectorEvent =
    std::variant<TradingPairSelectorLoadRequested, TradingPairSelectorSearchChanged, TradingPairSelectorCategoryChanged,
                 TradingPairSelectorFavoriteToggled, TradingPairSelectorRealtimeDataReceived,
                 TradingPairSelectorStartRealtime, TradingPairSelectorStopRealtime>;

// "All", "Favorites", "Recent", then the five quote currencies with the most
// markets (equal counts in the order they first occur).
QStringList tradingPairCategories(const QList<MarketDataEntity>& markets);
// The pairs by value traded, highest first (no ticker counts as 0); equal values keep their order.
QList<TradingPairEntity> byPairVolume(QList<TradingPairEntity> pairs);

class TradingPairSelectorBloc : public Bloc<TradingPairSelectorEvent, TradingPairSelectorState> {
 public:
  TradingPairSelectorBloc(std::shared_ptr<GetMarketsUseCase> getMarkets,
                          std::shared_ptr<GetRealtimeMarketsUseCase> realtimeMarkets);

  // The pairs last received, also outside TradingPairSelectorLoaded.
  const QList<TradingPairEntity>& allPairs() const { return allPairs_; }
  const QSet<QString>& favoriteSymbols() const { return favorites_; }
  bool followsLiveMarkets() const { return static_cast<bool>(liveSubscription_); }

 protected:
  QCoro::Task<void> handle(TradingPairSelectorEvent event) override;
  void onClosed() override;

 private:
  QCoro::Task<void> load();
  QCoro::Task<void> startRealtime();
  QCoro::Task<void> stopRealtime();
  QList<TradingPairEntity> convert(const QList<MarketDataEntity>& markets) const;
  // The pairs the search text and the category keep, by volume.
  QList<TradingPairEntity> visible(const QList<TradingPairEntity>& pairs, const QString& query,
                                   const QString& category) const;

  std::shared_ptr<GetMarketsUseCase> getMarkets_;
  std::shared_ptr<GetRealtimeMarketsUseCase> realtimeMarkets_;
  QList<TradingPairEntity> allPairs_;
  QString searchQuery_;
  QString selectedCategory_;
  QStringList categories_;
  QSet<QString> favorites_;
  QSet<QString> recents_;
  QMetaObject::Connection liveSubscription_;
};

}  // namespace qv::exchange

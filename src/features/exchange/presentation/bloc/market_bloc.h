#pragma once
// The exchange market list: loads from the market list service's cache, else
// through GetMarketsUseCase; follows the service's list stream from the first
// load (and a second time while live updates are on, so a list then arrives
// twice); derives the quote-currency categories; shows the markets through the
// selected filter, narrowed by the search text and the category.

#include <QMetaObject>
#include <QString>
#include <memory>

#include "core/state/state_holder.h"
#include "features/exchange/domain/usecases/market_usecases.h"
#include "features/exchange/presentation/bloc/market_events.h"
#include "features/exchange/presentation/bloc/market_states.h"

namespace qv::exchange {

class MarketService;

class MarketBloc : public Bloc<MarketEvent, MarketState> {
 public:
  MarketBloc(std::shared_ptr<GetMarketsUseCase> getMarkets, std::shared_ptr<MarketService> markets);

  const QString& selectedFilter() const { return selectedFilter_; }
  const QString& selectedCategory() const { return selectedCategory_; }
  const QString& searchText() const { return searchText_; }
  // The categories derived from the last list received, also outside MarketLoaded.
  const QStringList& categories() const { return categories_; }

 protected:
  QCoro::Task<void> handle(MarketEvent event) override;
  void onClosed() override;

 private:
  QCoro::Task<void> load();
  QCoro::Task<void> refresh();
  QCoro::Task<void> fetchAndShow();
  void showList(const QList<MarketDataEntity>& list);
  void startRealtime();
  void receive(const QList<MarketDataEntity>& list);
  // The selected filter's markets, narrowed by the search text and the category.
  QList<MarketDataEntity> visible(const QList<MarketDataEntity>& markets) const;
  // Re-shows the loaded state's markets after a change of filter, search or category.
  void reshow();
  QMetaObject::Connection followList();

  std::shared_ptr<GetMarketsUseCase> getMarkets_;
  std::shared_ptr<MarketService> marketService_;
  QList<MarketDataEntity> markets_;
  QString selectedFilter_;
  QString selectedCategory_;
  QString searchText_;
  QStringList categories_;
  QMetaObject::Connection listSubscription_;
  QMetaObject::Connection realtimeSubscription_;
};

}  // namespace qv::exchange

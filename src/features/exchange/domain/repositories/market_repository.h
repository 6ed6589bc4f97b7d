#pragma once
// The exchange market list as either-values, and its live stream.

#include <QCoro/QCoroTask>
#include <QList>
#include <QMetaObject>
#include <functional>
#include <memory>

#include "core/errors/failures.h"
#include "features/exchange/domain/entities/market_entities.h"

class QObject;

namespace qv::exchange {

class MarketService;

// The market list stream of the market list service: every new list, to each
// listener connected through listen(). A listener ends with its context object.
class MarketListStream {
 public:
  using Listener = std::function<void(const QList<MarketDataEntity>&)>;

  explicit MarketListStream(std::shared_ptr<MarketService> source) : source_(std::move(source)) {}
  // Queued delivery: a list reaches the listener from the event loop, after the
  // publisher's own work.
  QMetaObject::Connection listen(QObject* context, Listener listener) const;

 private:
  std::shared_ptr<MarketService> source_;
};

class MarketRepository {
 public:
  virtual ~MarketRepository() = default;
  virtual QCoro::Task<Result<QList<MarketDataEntity>>> getMarkets() = 0;
  virtual MarketListStream getRealtimeMarkets() = 0;
  virtual QCoro::Task<Result<void>> startRealtimeUpdates() = 0;
  virtual QCoro::Task<Result<void>> stopRealtimeUpdates() = 0;
};

}  // namespace qv::exchange

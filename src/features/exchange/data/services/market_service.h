#pragma once
// The single cache of the exchange market list. A fetch asks the backend's market
// list over the plain HTTP client (no session headers, no failover, 30 s limit)
// unless the last list is under 300 s old. A failed fetch returns the list it
// already holds, whatever its age; with none, and the app in maintenance, it
// serves ten demonstration markets; otherwise the failure goes to the caller.
// Every new list is published on both signals.

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "core/time/clock.h"
#include "features/exchange/domain/entities/market_entities.h"

namespace qv {
class MaintenanceService;
class PlainHttpClient;
}  // namespace qv

namespace qv::exchange {

class MarketService : public QObject {
  Q_OBJECT
 public:
  static constexpr qint64 kValidityMs = 300'000;
  static constexpr qint64 kTimeoutMs = 30'000;
  static constexpr const char* kPath = "/api/exchange/market";

  // The maintenance service is looked up at the first fetch that needs it.
  using MaintenanceLookup = std::function<std::shared_ptr<MaintenanceService>()>;

  MarketService(std::shared_ptr<PlainHttpClient> http, MaintenanceLookup maintenance, Clock& clock = Clock::system(),
                QObject* parent = nullptr);
  ~MarketService() override;

  // The current list (empty before the first successful fetch).
  QList<MarketDataEntity> cachedMarkets() const { return markets_; }
  // Throws PlainException with the texts below, or the HTTP client's own
  // time-out and connection failures, when there is nothing to fall back on.
  QCoro::Task<QList<MarketDataEntity>> fetchMarkets();

 signals:
  void marketsStream(const QList<qv::exchange::MarketDataEntity>& markets);
  void marketsMapStream(const QHash<QString, qv::exchange::MarketDataEntity>& bySymbol);

 private:
  bool isCacheValid() const;
  QCoro::Task<QList<MarketDataEntity>> fetchFromBackend();
  void updateCache(const QList<MarketDataEntity>& markets);
  void setMarkets(QList<MarketDataEntity> markets);
  QList<MarketDataEntity> mockMarkets();
  MaintenanceService& maintenance();

  std::shared_ptr<PlainHttpClient> http_;
  MaintenanceLookup maintenanceLookup_;
  std::shared_ptr<MaintenanceService> maintenance_;
  Clock& clock_;
  QList<MarketDataEntity> markets_;
  QHash<QString, MarketDataEntity> bySymbol_;
  std::optional<qint64> lastUpdateMs_;
};

// One demonstration market: "<currency>/USDT" with its ticker.
MarketDataEntity demonstrationMarket(const QString& currency, double price, double changePercent, double volume);

}  // namespace qv::exchange

#include "features/exchange/exchange_registrations.h"

#include "core/network/plain_http_client.h"
#include "core/services/maintenance_service.h"
#include "core/storage/preferences_store.h"
#include "core/time/clock.h"
#include "features/exchange/data/services/chart_service.h"
#include "features/exchange/data/services/favorites_service.h"
#include "features/exchange/data/services/futures_web_socket_service.h"
#include "features/exchange/data/services/market_service.h"
#include "features/exchange/data/services/price_animation_service.h"
#include "features/exchange/data/services/trading_web_socket_service.h"
#include "injection/service_registry.h"

namespace qv::exchange {

namespace {

Clock& clockOf(ServiceRegistry& r) {
  if (const auto clock = r.getIfRegistered<Clock>()) return *clock;  // the registry keeps it
  return Clock::system();
}

}  // namespace

void registerExchangeStartServices(ServiceRegistry& r) {
  Clock& clock = clockOf(r);
  r.registerEagerSingleton<FuturesWebSocketService>([] { return std::make_shared<FuturesWebSocketService>(); },
                                                    [](FuturesWebSocketService& s) { s.dispose(); });
  r.registerEagerSingleton<TradingWebSocketService>(
      [&clock] { return std::make_shared<TradingWebSocketService>(clock); });
  r.registerEagerSingleton<MarketService>([&r, &clock] {
    return std::make_shared<MarketService>(
        r.get<PlainHttpClient>(), [&r] { return r.get<MaintenanceService>(); }, clock);
  });
  r.registerEagerSingleton<PriceAnimationService>([] { return std::make_shared<PriceAnimationService>(); });
}

void registerExchangeFeature(ServiceRegistry& r) {
  Clock& clock = clockOf(r);
  r.registerEagerSingleton<ChartService>(
      [&r, &clock] { return std::make_shared<ChartService>(*r.get<MarketService>(), clock); });
  r.registerFactory<FavoritesService>([&r] { return std::make_shared<FavoritesService>(r.get<PreferencesStore>()); });
}

void registerExchange(ServiceRegistry& r) {
  registerExchangeStartServices(r);
  registerExchangeFeature(r);
}

}  // namespace qv::exchange

#pragma once

namespace qv {
class Clock;
class ServiceRegistry;
}  // namespace qv

namespace qv::exchange {

// The exchange services built at start-up, eagerly and in this order:
// FuturesWebSocketService (disposed with the registry), TradingWebSocketService
// (connects 500 ms later), MarketService (on PlainHttpClient; MaintenanceService
// is looked up at its first fetch) and PriceAnimationService.
void registerExchangeStartServices(ServiceRegistry& registry, Clock& clock);
// ChartService, eager, following MarketService's list; FavoritesService, a factory
// on the preferences store.
void registerExchangeFeature(ServiceRegistry& registry, Clock& clock);
// Both of the above, in order.
void registerExchange(ServiceRegistry& registry, Clock& clock);

}  // namespace qv::exchange

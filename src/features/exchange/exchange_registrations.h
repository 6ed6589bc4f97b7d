#pragma once

namespace qv {
class ServiceRegistry;
}  // namespace qv

namespace qv::exchange {

// The exchange services built at start-up, eagerly and in this order:
// FuturesWebSocketService (disposed with the registry), TradingWebSocketService
// (connects 500 ms later), MarketService (on PlainHttpClient; MaintenanceService
// is looked up at its first fetch) and PriceAnimationService. Timing runs on the
// registry's Clock when the platform step registered one (tests drive a manual
// clock), else on the system clock.
void registerExchangeStartServices(ServiceRegistry& registry);
// ChartService, eager, following MarketService's list; FavoritesService, a factory
// on the preferences store; the market list's data sources, repository, use cases
// and state holders and the dashboard's state holder (factories; the dashboard
// looks GlobalNotificationService up when it is built); the chart history's
// source, repository and use cases and GetRealtimeTickerUseCase, factories; the
// futures markets, order, position and chart layers and the futures holders,
// factories (the header on MaintenanceService and the registry's clock).
void registerExchangeFeature(ServiceRegistry& registry);
// Both of the above, in order.
void registerExchange(ServiceRegistry& registry);

}  // namespace qv::exchange

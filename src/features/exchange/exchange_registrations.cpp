/*
 * Wires the exchange's data sources, repositories, use cases and state holders into the service
 * registry. The start services have to be registered first, because ChartService is built on
 * MarketService. Most other entries are factories that look their parts up when they run, so one
 * lookup of a state holder builds its use cases, repositories and sources down to the shared
 * singletons. The sockets and MarketService are such singletons, which is how separately built
 * holders come to see the same live data. The lambdas keep references to the registry and the
 * clock, so both have to outlive them.
 */
#include "features/exchange/exchange_registrations.h"

#include "core/network/api_client.h"
#include "core/network/network_info.h"
#include "core/network/plain_http_client.h"
#include "core/services/maintenance_service.h"
#include "core/services/websocket_service.h"
#include "core/storage/preferences_store.h"
#include "core/time/clock.h"
#include "features/exchange/data/datasources/chart_remote_data_source.h"
#include "features/exchange/data/datasources/futures_remote_data_sources.h"
#include "features/exchange/data/datasources/market_realtime_data_source.h"
#include "features/exchange/data/datasources/market_remote_data_source.h"
#include "features/exchange/data/datasources/order_remote_data_source.h"
#include "features/exchange/data/repositories/chart_repository_impl.h"
#include "features/exchange/data/repositories/futures_repositories_impl.h"
#include "features/exchange/data/repositories/market_repository_impl.h"
#include "features/exchange/data/repositories/order_repository_impl.h"
#include "features/exchange/data/services/chart_service.h"
#include "features/exchange/data/services/favorites_service.h"
#include "features/exchange/data/services/futures_web_socket_service.h"
#include "features/exchange/data/services/market_service.h"
#include "features/exchange/data/services/price_animation_service.h"
#include "features/exchange/data/services/trading_web_socket_service.h"
#include "features/exchange/domain/usecases/chart_usecases.h"
#include "features/exchange/domain/usecases/fullscreen_usecases.h"
#include "features/exchange/domain/usecases/futures_usecases.h"
#include "features/exchange/domain/usecases/market_usecases.h"
#include "features/exchange/domain/usecases/order_usecases.h"
#include "features/exchange/presentation/bloc/chart_bloc.h"
#include "features/exchange/presentation/bloc/dashboard_bloc.h"
#include "features/exchange/presentation/bloc/fullscreen_bloc.h"
#include "features/exchange/presentation/bloc/futures_chart_bloc.h"
#include "features/exchange/presentation/bloc/futures_form_bloc.h"
#include "features/exchange/presentation/bloc/futures_header_bloc.h"
#include "features/exchange/presentation/bloc/futures_list_blocs.h"
#include "features/exchange/presentation/bloc/futures_order_book_bloc.h"
#include "features/exchange/presentation/bloc/market_bloc.h"
#include "features/exchange/presentation/bloc/order_book_bloc.h"
#include "features/exchange/presentation/bloc/order_tabs_bloc.h"
#include "features/exchange/presentation/bloc/trading_chart_bloc.h"
#include "features/exchange/presentation/bloc/trading_form_bloc.h"
#include "features/exchange/presentation/bloc/trading_header_bloc.h"
#include "features/exchange/presentation/bloc/trading_pair_selector_bloc.h"
#include "features/notification/presentation/global_notification_service.h"
#include "features/wallet/domain/usecases/fiat_deposit_usecases.h"
#include "features/wallet/domain/usecases/wallet_usecases.h"
#include "injection/service_registry.h"

namespace qv::exchange {

namespace {

// Picks the clock at registration time: the callers capture the returned reference, so a Clock
// registered later does not reach the services and holders wired with this one. The local handle
// ends with the call, which is why the registry has to keep the object alive.
Clock& clockOf(ServiceRegistry& r) {
  if (const auto clock = r.getIfRegistered<Clock>()) return *clock;  // the registry keeps it
  return Clock::system();
}

// Works for use cases whose constructor takes the market repository and nothing else. The
// repository is looked up inside the factory, so each use case built gets a repository of its own.
template <class UseCaseType>
void registerMarketUseCase(ServiceRegistry& r) {
  r.registerFactory<UseCaseType>([&r] { return std::make_shared<UseCaseType>(r.get<MarketRepository>()); });
}

// The market list's data sources, repository and use cases, and the market list
// and dashboard state holders: built anew at each lookup.
void registerMarketList(ServiceRegistry& r) {
  r.registerFactory<MarketRemoteDataSource>(
      [&r] { return std::make_shared<MarketRemoteDataSourceImpl>(r.get<ApiClient>()); });
  r.registerFactory<MarketRealtimeDataSource>([&r] {
    r.get<WebSocketService>();  // it has no operation to feed the tickers
    return std::make_shared<MarketRealtimeDataSourceImpl>();
  });
  r.registerFactory<MarketRepository>([&r] {
    // The repository answers from the market list service alone.
    r.get<MarketRemoteDataSource>();
    r.get<MarketRealtimeDataSource>();
    r.get<NetworkInfo>();
    // ChartService and MarketService are singletons, so repositories are new at each lookup but
    // answer from the same two services. Anything cached in a repository object itself would not
    // be shared.
    return std::make_shared<MarketRepositoryImpl>(r.get<ChartService>(), r.get<MarketService>());
  });
  registerMarketUseCase<GetMarketsUseCase>(r);
  registerMarketUseCase<GetRealtimeMarketsUseCase>(r);
  registerMarketUseCase<GetTrendingMarketsUseCase>(r);
  registerMarketUseCase<GetHotMarketsUseCase>(r);
  registerMarketUseCase<GetGainersMarketsUseCase>(r);
  registerMarketUseCase<GetLosersMarketsUseCase>(r);
  registerMarketUseCase<GetHighVolumeMarketsUseCase>(r);
  registerMarketUseCase<SearchMarketsUseCase>(r);
  registerMarketUseCase<GetMarketsByCategoryUseCase>(r);
  r.registerFactory<MarketBloc>([&r] {
    // The holder filters on its own; these are resolved and not kept.
    r.get<GetTrendingMarketsUseCase>();
    r.get<GetHotMarketsUseCase>();
    r.get<GetGainersMarketsUseCase>();
    r.get<GetLosersMarketsUseCase>();
    r.get<GetHighVolumeMarketsUseCase>();
    r.get<SearchMarketsUseCase>();
    r.get<GetMarketsByCategoryUseCase>();
    r.get<GetRealtimeMarketsUseCase>();
    // The use case reaches MarketService through a fresh repository, and the holder also gets that
    // service directly; both paths end at the one singleton.
    return makeStateHolder<MarketBloc>(r.get<GetMarketsUseCase>(), r.get<MarketService>());
  });
  // Both services are looked up when a dashboard is built, so GlobalNotificationService may be
  // registered after this call, as long as it is there before the first dashboard lookup.
  r.registerFactory<DashboardBloc>(
      [&r] { return makeStateHolder<DashboardBloc>(r.get<MarketService>(), r.get<GlobalNotificationService>()); });
}

// The chart history's source, repository and use cases, and the live ticker of a pair.
void registerChartData(ServiceRegistry& r) {
  r.registerFactory<ChartRemoteDataSource>(
      [&r] { return std::make_shared<ChartRemoteDataSourceImpl>(r.get<ApiClient>()); });
  // NetworkInfo joins at the repository level, while the remote source below knows only ApiClient.
  // The order and futures layers are stacked the same way.
  r.registerFactory<ChartRepository>(
      [&r] { return std::make_shared<ChartRepositoryImpl>(r.get<ChartRemoteDataSource>(), r.get<NetworkInfo>()); });
  // Looking up this use case builds a repository and a remote source with it. The three history
  // use cases therefore share no repository object, and each keeps its own alive.
  r.registerFactory<GetTradingChartHistoryUseCase>(
      [&r] { return std::make_shared<GetTradingChartHistoryUseCase>(r.get<ChartRepository>()); });
  r.registerFactory<GetChartHistoryUseCase>(
      [&r] { return std::make_shared<GetChartHistoryUseCase>(r.get<ChartRepository>()); });
  r.registerFactory<GetChartWithVolumeUseCase>(
      [&r] { return std::make_shared<GetChartWithVolumeUseCase>(r.get<ChartRepository>()); });
  // Skips the repository layer: the use case sits directly on the socket singleton, so tickers
  // depend on the pair that socket follows at the time.
  r.registerFactory<GetRealtimeTickerUseCase>(
      [&r] { return std::make_shared<GetRealtimeTickerUseCase>(r.get<TradingWebSocketService>()); });
}

// The spot order layer, the order form and tabs, and the trading page's market
// and socket use cases.
void registerSpotTrading(ServiceRegistry& r) {
  r.registerFactory<OrderRemoteDataSource>(
      [&r] { return std::make_shared<OrderRemoteDataSource>(r.get<ApiClient>()); });
  r.registerFactory<OrderRepository>(
      [&r] { return std::make_shared<OrderRepositoryImpl>(r.get<OrderRemoteDataSource>(), r.get<NetworkInfo>()); });
  r.registerFactory<PlaceOrderUseCase>([&r] { return std::make_shared<PlaceOrderUseCase>(r.get<OrderRepository>()); });
  // A lazy singleton, unlike PlaceOrderUseCase: the first lookup builds it together with its
  // repository, and later lookups return the same object. That repository is then kept for as long
  // as the use case lives.
  r.registerLazySingleton<GetOpenOrdersUseCase>(
      [&r] { return std::make_shared<GetOpenOrdersUseCase>(r.get<OrderRepository>()); });
  // Also built once, but on a different repository object than GetOpenOrdersUseCase, because
  // OrderRepository is a factory and answers each lookup with a new one.
  r.registerLazySingleton<GetOrderHistoryUseCase>(
      [&r] { return std::make_shared<GetOrderHistoryUseCase>(r.get<OrderRepository>()); });
  r.registerFactory<GetTradingMarketsUseCase>(
      [&r] { return std::make_shared<GetTradingMarketsUseCase>(r.get<MarketRepository>()); });
  // Use case objects are new at each lookup, the socket is not. Moving it to another pair through
  // followSymbol therefore changes the feed for each holder that listens to the same socket.
  r.registerFactory<GetRealtimeOrderbookUseCase>(
      [&r] { return std::make_shared<GetRealtimeOrderbookUseCase>(r.get<TradingWebSocketService>()); });
  // Connecting acts on that same socket singleton, so a connection made through one instance
  // serves the order book, ticker and chart as well.
  r.registerFactory<ConnectTradingWebSocketUseCase>(
      [&r] { return std::make_shared<ConnectTradingWebSocketUseCase>(r.get<TradingWebSocketService>()); });
  // The balance use case belongs to the wallet feature. It has to be registered before the first
  // form is looked up, not before this function runs.
  r.registerFactory<TradingFormBloc>([&r] {
    return makeStateHolder<TradingFormBloc>(r.get<PlaceOrderUseCase>(), r.get<TradingWebSocketService>(),
                                            r.get<wallet::GetSymbolBalancesUseCase>());
  });
  // Each tabs holder is new, but all of them work on the same two order list use cases, as those
  // are singletons.
  r.registerFactory<OrderTabsBloc>(
      [&r] { return makeStateHolder<OrderTabsBloc>(r.get<GetOpenOrdersUseCase>(), r.get<GetOrderHistoryUseCase>()); });
}

// The spot chart, the full chart and its full-screen layout, the pair selector,
// the order book and the header.
void registerTradingPanels(ServiceRegistry& r, Clock& clock) {
  // The captures refer to the registry and clock objects themselves, not to this function's
  // parameters, so the lambda stays valid after the function returns while those objects live.
  r.registerFactory<TradingChartBloc>([&r, &clock] {
    return makeStateHolder<TradingChartBloc>(r.get<GetTradingChartHistoryUseCase>(), r.get<TradingWebSocketService>(),
                                             clock);
  });
  // Built right here and handed out by the factory below, so each lookup returns this one object,
  // in contrast to the factories that make a new one. The copy of the pointer in the lambda keeps
  // it alive.
  const auto recentTrades = std::make_shared<GetRecentTradesUseCase>();
  r.registerFactory<GetRecentTradesUseCase>([recentTrades] { return recentTrades; });
  // Shared in the same way: FullscreenBloc holders built one after another receive the same layout
  // object, so whatever it keeps carries over from one holder to the next.
  const auto fullscreenLayout = std::make_shared<ManageFullscreenStateUseCase>();
  r.registerFactory<ManageFullscreenStateUseCase>([fullscreenLayout] { return fullscreenLayout; });
  r.registerFactory<ChartBloc>([&r] {
    r.get<GetRecentTradesUseCase>();  // resolved; the chart shows no trades yet
    // The holder gets the socket twice, once behind the ticker use case for prices and once
    // directly for candles. Both have to be the same singleton, or prices and candles could follow
    // different pairs.
    return makeStateHolder<ChartBloc>(r.get<GetRealtimeTickerUseCase>(), r.get<GetChartHistoryUseCase>(),
                                      r.get<GetChartWithVolumeUseCase>(), r.get<TradingWebSocketService>());
  });
  r.registerFactory<FullscreenBloc>(
      [&r] { return makeStateHolder<FullscreenBloc>(r.get<ManageFullscreenStateUseCase>()); });
  // The list and its live updates come through two separate repository objects. They agree because
  // both repositories rest on the same ChartService and MarketService.
  r.registerFactory<TradingPairSelectorBloc>([&r] {
    return makeStateHolder<TradingPairSelectorBloc>(r.get<GetMarketsUseCase>(), r.get<GetRealtimeMarketsUseCase>());
  });
  // The socket goes in beside the use case that wraps it; since both lookups return the singleton,
  // the holder watches the very connection whose books it receives.
  r.registerFactory<OrderBookBloc>([&r] {
    return makeStateHolder<OrderBookBloc>(r.get<GetRealtimeOrderbookUseCase>(), r.get<TradingWebSocketService>());
  });
  r.registerFactory<TradingHeaderBloc>([&r] {
    // The animation service is passed as a lookup function instead of an object, so it is resolved
    // when the holder calls it and not while the holder is built. The function keeps a reference
    // to the registry, which has to outlive the holder.
    return makeStateHolder<TradingHeaderBloc>(r.get<GetMarketsUseCase>(), r.get<ConnectTradingWebSocketUseCase>(),
                                              r.get<TradingWebSocketService>(), r.get<MarketService>(),
                                              [&r] { return r.get<PriceAnimationService>(); });
  });
}

// The futures markets, and the futures order, position and chart layers (whose
// backend calls answer the not-available failure).
void registerFuturesData(ServiceRegistry& r) {
  r.registerFactory<FuturesMarketRemoteDataSource>(
      [&r] { return std::make_shared<FuturesMarketRemoteDataSourceImpl>(r.get<ApiClient>()); });
  // A separate market path for futures: it goes through its own remote source and NetworkInfo, and
  // does not touch MarketService or the spot MarketRepository.
  r.registerFactory<FuturesMarketRepository>([&r] {
    return std::make_shared<FuturesMarketRepositoryImpl>(r.get<FuturesMarketRemoteDataSource>(), r.get<NetworkInfo>());
  });
  r.registerFactory<GetFuturesMarketsUseCase>(
      [&r] { return std::make_shared<GetFuturesMarketsUseCase>(r.get<FuturesMarketRepository>()); });
  r.registerFactory<FuturesOrderRemoteDataSource>(
      [&r] { return std::make_shared<FuturesOrderRemoteDataSourceImpl>(r.get<ApiClient>()); });
  r.registerFactory<FuturesPositionRemoteDataSource>(
      [&r] { return std::make_shared<FuturesPositionRemoteDataSourceImpl>(r.get<ApiClient>()); });
  r.registerFactory<FuturesChartRemoteDataSource>(
      [&r] { return std::make_shared<FuturesChartRemoteDataSourceImpl>(r.get<ApiClient>()); });
  // Orders and positions have separate repositories over separate sources, so a use case that
  // needs both sides would have to take both repositories.
  r.registerFactory<FuturesOrderRepository>([&r] {
    return std::make_shared<FuturesOrderRepositoryImpl>(r.get<FuturesOrderRemoteDataSource>(), r.get<NetworkInfo>());
  });
  r.registerFactory<FuturesPositionRepository>([&r] {
    return std::make_shared<FuturesPositionRepositoryImpl>(r.get<FuturesPositionRemoteDataSource>(),
                                                           r.get<NetworkInfo>());
  });
  // The place, list and cancel use cases each get their own FuturesOrderRepository. An order
  // placed through one is not visible to another by way of shared repository state.
  r.registerFactory<PlaceFuturesOrderUseCase>(
      [&r] { return std::make_shared<PlaceFuturesOrderUseCase>(r.get<FuturesOrderRepository>()); });
  r.registerFactory<GetFuturesOrdersUseCase>(
      [&r] { return std::make_shared<GetFuturesOrdersUseCase>(r.get<FuturesOrderRepository>()); });
  r.registerFactory<CancelFuturesOrderUseCase>(
      [&r] { return std::make_shared<CancelFuturesOrderUseCase>(r.get<FuturesOrderRepository>()); });
  // Leverage is changed through the position repository, not the order repository, although the
  // order form is what uses it.
  r.registerFactory<ChangeLeverageUseCase>(
      [&r] { return std::make_shared<ChangeLeverageUseCase>(r.get<FuturesPositionRepository>()); });
  r.registerFactory<GetFuturesPositionsUseCase>(
      [&r] { return std::make_shared<GetFuturesPositionsUseCase>(r.get<FuturesPositionRepository>()); });
  r.registerFactory<ClosePositionUseCase>(
      [&r] { return std::make_shared<ClosePositionUseCase>(r.get<FuturesPositionRepository>()); });
}

// The futures trading screen's holders: header, form, order book, chart, orders
// and positions, built anew at each lookup.
void registerFuturesHolders(ServiceRegistry& r, Clock& clock) {
  // Draws on three areas: futures markets and socket, the wallet balance, and maintenance. The
  // wallet use case and MaintenanceService have to be registered by the time a header is looked
  // up.
  r.registerFactory<FuturesHeaderBloc>([&r, &clock] {
    return makeStateHolder<FuturesHeaderBloc>(r.get<GetFuturesMarketsUseCase>(), r.get<FuturesWebSocketService>(),
                                              r.get<wallet::GetCurrencyWalletBalanceUseCase>(),
                                              r.get<MaintenanceService>(), clock);
  });
  // Joins the two layers: orders go out through the order repository, leverage changes through the
  // position repository.
  r.registerFactory<FuturesFormBloc>([&r] {
    return makeStateHolder<FuturesFormBloc>(r.get<PlaceFuturesOrderUseCase>(), r.get<ChangeLeverageUseCase>());
  });
  // Needs no use case, as it listens to the futures socket directly. That socket is the singleton
  // which the header and the chart use too.
  r.registerFactory<FuturesOrderBookBloc>(
      [&r] { return makeStateHolder<FuturesOrderBookBloc>(r.get<FuturesWebSocketService>()); });
  r.registerFactory<FuturesChartBloc>([&r] {
    r.get<FuturesChartRemoteDataSource>();  // resolved; the backend serves no futures chart data yet
    return makeStateHolder<FuturesChartBloc>(r.get<GetFuturesMarketsUseCase>(), r.get<FuturesWebSocketService>());
  });
  // Listing and cancelling run on two separate repository objects, so the holder itself is the
  // only place where both results meet.
  r.registerFactory<FuturesOrdersBloc>([&r] {
    return makeStateHolder<FuturesOrdersBloc>(r.get<GetFuturesOrdersUseCase>(), r.get<CancelFuturesOrderUseCase>());
  });
  r.registerFactory<FuturesPositionsBloc>([&r] {
    return makeStateHolder<FuturesPositionsBloc>(r.get<GetFuturesPositionsUseCase>(), r.get<ClosePositionUseCase>());
  });
}

}  // namespace

void registerExchangeStartServices(ServiceRegistry& r) {
  Clock& clock = clockOf(r);
  // The second function is the teardown step. This is the only registration here that passes one,
  // so the other services are released without an extra call.
  r.registerEagerSingleton<FuturesWebSocketService>([] { return std::make_shared<FuturesWebSocketService>(); },
                                                    [](FuturesWebSocketService& s) { s.dispose(); });
  r.registerEagerSingleton<TradingWebSocketService>(
      [&clock] { return std::make_shared<TradingWebSocketService>(clock); });
  // PlainHttpClient is looked up as soon as the service is built and so has to be registered
  // before. MaintenanceService goes in as a lookup function, which lets it be registered later.
  r.registerEagerSingleton<MarketService>([&r, &clock] {
    return std::make_shared<MarketService>(
        r.get<PlainHttpClient>(), [&r] { return r.get<MaintenanceService>(); }, clock);
  });
  r.registerEagerSingleton<PriceAnimationService>([] { return std::make_shared<PriceAnimationService>(); });
}

void registerExchangeFeature(ServiceRegistry& r) {
  Clock& clock = clockOf(r);
  // Dereferences the MarketService pointer, so registerExchangeStartServices has to run before
  // this. ChartService receives a plain reference and no share of ownership, which means
  // MarketService has to live at least as long.
  r.registerEagerSingleton<ChartService>(
      [&r, &clock] { return std::make_shared<ChartService>(*r.get<MarketService>(), clock); });
  r.registerFactory<FavoritesService>([&r] { return std::make_shared<FavoritesService>(r.get<PreferencesStore>()); });
  // These steps record factories and lazy singletons, and build nothing except the two shared
  // objects in registerTradingPanels. Their order is therefore free, while ChartService above
  // depends on the start services.
  registerMarketList(r);
  registerChartData(r);
  registerSpotTrading(r);
  registerTradingPanels(r, clock);
  registerFuturesData(r);
  registerFuturesHolders(r, clock);
}

void registerExchange(ServiceRegistry& r) {
  registerExchangeStartServices(r);
  registerExchangeFeature(r);
}

}  // namespace qv::exchange

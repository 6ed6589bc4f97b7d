/*
 * Tells the registry how to build the P2P feature: data sources, repositories over them, use cases
 * over those, and the blocs that take the use cases. The factories look up their parts when they
 * run, so a type may be registered before the ones it needs, as long as all are there by the first
 * lookup. registerP2P is the entry and calls one helper per area. It ends by naming the cached
 * preference keys to UserDataCleaner, which it looks up at once and which must therefore be
 * registered before this runs.
 */
#include "features/p2p/p2p_registrations.h"

#include "core/network/api_client.h"
#include "core/network/network_info.h"
#include "core/storage/preferences_store.h"
#include "core/storage/user_data_cleaner.h"
#include "core/time/clock.h"
#include "features/p2p/data/datasources/p2p_local_data_source.h"
#include "features/p2p/data/datasources/p2p_market_remote_data_source.h"
#include "features/p2p/data/datasources/p2p_recommendation_data_sources.h"
#include "features/p2p/data/datasources/p2p_remote_data_source.h"
#include "features/p2p/data/repositories/p2p_market_repository_impl.h"
#include "features/p2p/data/repositories/p2p_matching_repository_impl.h"
#include "features/p2p/data/repositories/p2p_offers_repository_impl.h"
#include "features/p2p/data/repositories/p2p_payment_methods_repository_impl.h"
#include "features/p2p/data/repositories/p2p_profile_repositories_impl.h"
#include "features/p2p/data/repositories/p2p_recommendation_repository_impl.h"
#include "features/p2p/data/repositories/p2p_trades_repository_impl.h"
#include "features/p2p/domain/usecases/p2p_market_usecases.h"
#include "features/p2p/domain/usecases/p2p_matching_usecases.h"
#include "features/p2p/domain/usecases/p2p_offer_usecases.h"
#include "features/p2p/domain/usecases/p2p_payment_method_usecases.h"
#include "features/p2p/domain/usecases/p2p_profile_usecases.h"
#include "features/p2p/domain/usecases/p2p_recommendation_usecases.h"
#include "features/p2p/domain/usecases/p2p_trade_usecases.h"
#include "features/p2p/presentation/bloc/create_offer_bloc.h"
#include "features/p2p/presentation/bloc/guided_matching_bloc.h"
#include "features/p2p/presentation/bloc/offers_bloc.h"
#include "features/p2p/presentation/bloc/p2p_market_bloc.h"
#include "features/p2p/presentation/bloc/p2p_recommendations_bloc.h"
#include "features/p2p/presentation/bloc/p2p_user_profile_bloc.h"
#include "features/p2p/presentation/bloc/payment_methods_bloc.h"
#include "features/p2p/presentation/bloc/trade_holders.h"
#include "features/p2p/presentation/bloc/trades_bloc.h"
#include "features/wallet/domain/usecases/fiat_deposit_usecases.h"
#include "injection/service_registry.h"

namespace qv::p2p {

namespace {

// Registers a use case whose constructor takes just the shared pointer to its repository.
// Repository must be the interface type the repository was registered under, since the lookup goes
// by that type.
template <class UseCaseType, class Repository>
void registerP2PUseCase(ServiceRegistry& r) {
  // The lambda holds the registry by reference and outlives this call, so the registry must stay
  // in place for as long as its factories can run.
  r.registerFactory<UseCaseType>([&r] { return std::make_shared<UseCaseType>(r.get<Repository>()); });
}

void registerP2POffers(ServiceRegistry& r) {
  // Registered under the interface: the use cases below ask for P2POffersRepository and do not
  // depend on the implementation class.
  r.registerFactory<P2POffersRepository>([&r] {
    return std::make_shared<P2POffersRepositoryImpl>(r.get<P2PRemoteDataSource>(), r.get<P2PLocalDataSource>(),
                                                     r.get<NetworkInfo>());
  });
  registerP2PUseCase<GetOffersUseCase, P2POffersRepository>(r);
  registerP2PUseCase<GetPopularOffersUseCase, P2POffersRepository>(r);
  registerP2PUseCase<CreateOfferUseCase, P2POffersRepository>(r);
  registerP2PUseCase<GetOfferByIdUseCase, P2POffersRepository>(r);
  registerP2PUseCase<UpdateOfferUseCase, P2POffersRepository>(r);
  registerP2PUseCase<DeleteOfferUseCase, P2POffersRepository>(r);
}

void registerP2PPaymentMethods(ServiceRegistry& r) {
  r.registerFactory<P2PPaymentMethodsRepository>([&r] {
    return std::make_shared<P2PPaymentMethodsRepositoryImpl>(r.get<P2PRemoteDataSource>(), r.get<P2PLocalDataSource>(),
                                                             r.get<NetworkInfo>());
  });
  registerP2PUseCase<GetPaymentMethodsUseCase, P2PPaymentMethodsRepository>(r);
  // Two classes share the name CreatePaymentMethodUseCase, and the namespace keeps them apart as
  // registry types: the create_offer one goes to CreateOfferBloc, the payment_methods one to
  // PaymentMethodsBloc.
  registerP2PUseCase<create_offer::CreatePaymentMethodUseCase, P2PPaymentMethodsRepository>(r);
  registerP2PUseCase<payment_methods::CreatePaymentMethodUseCase, P2PPaymentMethodsRepository>(r);
  registerP2PUseCase<UpdatePaymentMethodUseCase, P2PPaymentMethodsRepository>(r);
  registerP2PUseCase<DeletePaymentMethodUseCase, P2PPaymentMethodsRepository>(r);
  r.registerFactory<PaymentMethodsBloc>([&r] {
    return makeStateHolder<PaymentMethodsBloc>(
        r.get<GetPaymentMethodsUseCase>(), r.get<payment_methods::CreatePaymentMethodUseCase>(),
        r.get<UpdatePaymentMethodUseCase>(), r.get<DeletePaymentMethodUseCase>());
  });
  // Takes more than payment methods: the offer use case comes from registerP2POffers, while the
  // wallet balance use case and ApiClient are not registered by registerP2P and must be in the
  // registry by the time this bloc is looked up.
  r.registerFactory<CreateOfferBloc>([&r] {
    return makeStateHolder<CreateOfferBloc>(r.get<CreateOfferUseCase>(), r.get<GetPaymentMethodsUseCase>(),
                                            r.get<create_offer::CreatePaymentMethodUseCase>(),
                                            r.get<wallet::GetCurrencyWalletBalanceUseCase>(), r.get<ApiClient>());
  });
}

// Gives the registered clock, or the system clock when there is none. The choice is made each time
// a factory runs, so a clock registered later counts for the objects built after it.
Clock& p2pClockOf(ServiceRegistry& r) {
  // A reference is returned though the local pointer ends here, so it holds only while the
  // registry owns the clock: one built per lookup would be gone at once.
  if (const auto clock = r.getIfRegistered<Clock>()) return *clock;  // the registry keeps it
  return Clock::system();
}

void registerP2PTrades(ServiceRegistry& r) {
  r.registerFactory<P2PTradesRepository>([&r] {
    return std::make_shared<P2PTradesRepositoryImpl>(r.get<P2PRemoteDataSource>(), r.get<P2PLocalDataSource>(),
                                                     r.get<NetworkInfo>());
  });
  registerP2PUseCase<GetTradesUseCase, P2PTradesRepository>(r);
  registerP2PUseCase<InitiateTradeUseCase, P2PTradesRepository>(r);
  registerP2PUseCase<GetTradeByIdUseCase, P2PTradesRepository>(r);
  registerP2PUseCase<ConfirmTradeUseCase, P2PTradesRepository>(r);
  registerP2PUseCase<CancelTradeUseCase, P2PTradesRepository>(r);
  registerP2PUseCase<DisputeTradeUseCase, P2PTradesRepository>(r);
  registerP2PUseCase<ReleaseEscrowUseCase, P2PTradesRepository>(r);
  registerP2PUseCase<ReviewTradeUseCase, P2PTradesRepository>(r);
  registerP2PUseCase<GetTradeMessagesUseCase, P2PTradesRepository>(r);
  registerP2PUseCase<SendTradeMessageUseCase, P2PTradesRepository>(r);
  r.registerFactory<TradesBloc>([&r] { return makeStateHolder<TradesBloc>(r.get<GetTradesUseCase>()); });
  // Works on an existing trade, so it takes GetTradeByIdUseCase and the review; TradeExecutionBloc
  // below takes InitiateTradeUseCase in their place.
  r.registerFactory<TradeDetailBloc>([&r] {
    return makeStateHolder<TradeDetailBloc>(r.get<GetTradeByIdUseCase>(), r.get<ConfirmTradeUseCase>(),
                                            r.get<CancelTradeUseCase>(), r.get<ReleaseEscrowUseCase>(),
                                            r.get<DisputeTradeUseCase>(), r.get<ReviewTradeUseCase>());
  });
  // The clock goes in as a plain reference, unlike the use cases, so passing it shares no
  // ownership: it has to outlive the bloc.
  r.registerFactory<TradeChatBloc>([&r] {
    return makeStateHolder<TradeChatBloc>(r.get<GetTradeMessagesUseCase>(), r.get<SendTradeMessageUseCase>(),
                                          p2pClockOf(r));
  });
  r.registerFactory<TradeExecutionBloc>([&r] {
    return makeStateHolder<TradeExecutionBloc>(r.get<InitiateTradeUseCase>(), r.get<ConfirmTradeUseCase>(),
                                               r.get<CancelTradeUseCase>(), r.get<ReleaseEscrowUseCase>(),
                                               r.get<DisputeTradeUseCase>());
  });
}

void registerP2PMatching(ServiceRegistry& r) {
  // The one repository here that also takes the clock, by reference as TradeChatBloc does.
  r.registerFactory<P2PMatchingRepository>([&r] {
    return std::make_shared<P2PMatchingRepositoryImpl>(r.get<P2PRemoteDataSource>(), r.get<P2PLocalDataSource>(),
                                                       r.get<NetworkInfo>(), p2pClockOf(r));
  });
  registerP2PUseCase<GuidedMatchingUseCase, P2PMatchingRepository>(r);
  registerP2PUseCase<ComparePricesUseCase, P2PMatchingRepository>(r);
  r.registerFactory<GuidedMatchingBloc>([&r] {
    return makeStateHolder<GuidedMatchingBloc>(r.get<GuidedMatchingUseCase>(), r.get<ComparePricesUseCase>());
  });
  // Mixes two areas: three of its use cases are registered by registerP2POffers, the fourth by
  // this function, so it can be built only after both have run.
  r.registerFactory<OffersBloc>([&r] {
    return makeStateHolder<OffersBloc>(r.get<GetOffersUseCase>(), r.get<GetOfferByIdUseCase>(),
                                       r.get<GetPopularOffersUseCase>(), r.get<GuidedMatchingUseCase>());
  });
  r.registerFactory<OfferDetailBloc>([&r] { return makeStateHolder<OfferDetailBloc>(r.get<GetOfferByIdUseCase>()); });
}

void registerP2PMarket(ServiceRegistry& r) {
  // An extra source for the market repository, which takes it last, after the three parts it has
  // in common with the offers and trades repositories.
  r.registerFactory<P2PMarketRemoteDataSource>(
      [&r] { return std::make_shared<P2PMarketRemoteDataSourceImpl>(r.get<ApiClient>()); });
  r.registerFactory<P2PMarketRepository>([&r] {
    return std::make_shared<P2PMarketRepositoryImpl>(r.get<P2PRemoteDataSource>(), r.get<P2PLocalDataSource>(),
                                                     r.get<NetworkInfo>(), r.get<P2PMarketRemoteDataSource>());
  });
  registerP2PUseCase<GetP2PMarketStatsUseCase, P2PMarketRepository>(r);
  registerP2PUseCase<GetP2PMarketHighlightsUseCase, P2PMarketRepository>(r);
  registerP2PUseCase<GetP2PTopCryptosUseCase, P2PMarketRepository>(r);
  registerP2PUseCase<GetMarketStatsUseCase, P2PMarketRepository>(r);
  registerP2PUseCase<GetMarketHighlightsUseCase, P2PMarketRepository>(r);
  registerP2PUseCase<GetTopCurrenciesUseCase, P2PMarketRepository>(r);
  // Of the six use cases above, the bloc takes the three with P2P in their names.
  // GetMarketStatsUseCase and GetP2PMarketStatsUseCase are separate types, so each needs its own
  // registration.
  r.registerFactory<P2PMarketBloc>([&r] {
    return makeStateHolder<P2PMarketBloc>(r.get<GetP2PMarketStatsUseCase>(), r.get<GetP2PMarketHighlightsUseCase>(),
                                          r.get<GetP2PTopCryptosUseCase>());
  });
}

void registerP2PProfile(ServiceRegistry& r) {
  r.registerFactory<P2PDashboardRepository>([&r] {
    return std::make_shared<P2PDashboardRepositoryImpl>(r.get<P2PRemoteDataSource>(), r.get<P2PLocalDataSource>(),
                                                        r.get<NetworkInfo>());
  });
  registerP2PUseCase<GetDashboardDataUseCase, P2PDashboardRepository>(r);
  registerP2PUseCase<GetDashboardStatsUseCase, P2PDashboardRepository>(r);
  registerP2PUseCase<GetPortfolioDataUseCase, P2PDashboardRepository>(r);
  registerP2PUseCase<GetTradingActivityUseCase, P2PDashboardRepository>(r);
  // The second repository of this area: the review use cases must name P2PReviewsRepository, not
  // the dashboard's.
  r.registerFactory<P2PReviewsRepository>([&r] {
    return std::make_shared<P2PReviewsRepositoryImpl>(r.get<P2PRemoteDataSource>(), r.get<P2PLocalDataSource>(),
                                                      r.get<NetworkInfo>());
  });
  registerP2PUseCase<GetReviewsUseCase, P2PReviewsRepository>(r);
  registerP2PUseCase<GetUserReviewsUseCase, P2PReviewsRepository>(r);
  r.registerFactory<P2PUserProfileBloc>(
      [&r] { return makeStateHolder<P2PUserProfileBloc>(r.get<GetUserReviewsUseCase>()); });
}

void registerP2PRecommendations(ServiceRegistry& r) {
  // Registered and built as the same class, with no interface between. This area uses its own two
  // sources instead of the shared P2PRemoteDataSource and P2PLocalDataSource.
  r.registerFactory<P2PRecommendationRemoteDataSource>(
      [&r] { return std::make_shared<P2PRecommendationRemoteDataSource>(r.get<ApiClient>()); });
  r.registerFactory<P2PRecommendationLocalDataSource>(
      [&r] { return std::make_shared<P2PRecommendationLocalDataSource>(r.get<PreferencesStore>()); });
  r.registerFactory<P2PRecommendationRepository>([&r] {
    return std::make_shared<P2PRecommendationRepositoryImpl>(
        r.get<P2PRecommendationRemoteDataSource>(), r.get<P2PRecommendationLocalDataSource>(), r.get<NetworkInfo>());
  });
  registerP2PUseCase<ManageRecommendationsUseCase, P2PRecommendationRepository>(r);
  registerP2PUseCase<GetRecommendationsUseCase, P2PRecommendationRepository>(r);
  registerP2PUseCase<CreatePriceAlertUseCase, P2PRecommendationRepository>(r);
  r.registerFactory<P2PRecommendationsBloc>([&r] {
    return makeStateHolder<P2PRecommendationsBloc>(
        r.get<ManageRecommendationsUseCase>(), r.get<GetRecommendationsUseCase>(), r.get<CreatePriceAlertUseCase>());
  });
}

}  // namespace

// Registers the two shared data sources, then the areas. The helpers can run in any order, since
// none of them looks anything up while it registers; the cleaner part at the end does.
void registerP2P(ServiceRegistry& r) {
  r.registerFactory<P2PRemoteDataSource>(
      [&r] { return std::make_shared<P2PRemoteDataSourceImpl>(r.get<ApiClient>()); });
  // Built over PreferencesStore, which is why the cached answers can be named by preference key
  // below.
  r.registerFactory<P2PLocalDataSource>(
      [&r] { return std::make_shared<P2PLocalDataSourceImpl>(r.get<PreferencesStore>()); });
  registerP2POffers(r);
  registerP2PPaymentMethods(r);
  registerP2PTrades(r);
  registerP2PMatching(r);
  registerP2PMarket(r);
  registerP2PProfile(r);
  registerP2PRecommendations(r);
  // The cached answers were fetched for the signed-in user: the next one starts without them.
  const auto cleaner = r.get<UserDataCleaner>();
  // A key names one entry, a prefix the entries whose keys start with it. A new P2P cache has to
  // be added here too, or its content would stay for the next user.
  cleaner->addPreferenceKey(kP2PPaymentMethodsKey);
  cleaner->addPreferencePrefix(kP2POffersKeyPrefix);
  // "trades_list" holds the counterparties' names, e-mails and payment proofs.
  cleaner->addPreferenceKey(kP2PTradesListKey);
  cleaner->addPreferencePrefix(kP2PTimestampKeyPrefix);
  // Recommendations are served offline: the next user must not see this one's.
  cleaner->addPreferenceKey(kP2PRecommendationsKey);
  // The preferences and the unread count have keys of their own, so clearing the list alone would
  // leave them.
  cleaner->addPreferenceKey(kP2PRecommendationPreferencesKey);
  cleaner->addPreferenceKey(kP2PUnreadCountKey);
}

}  // namespace qv::p2p

/*
 * Tells the service registry how to build the wallet feature: for each area a remote source on the
 * ApiClient, a repository over it, the use cases over that, and the state holder that takes the
 * use cases. registerWallet is the entry that runs the other groups. Nearly everything is
 * registered as a lambda that looks up its parts when it is called, so the order within a group is
 * free. What is read during registration itself is the clock, an already registered
 * WalletRepository or WalletBloc, and the UserDataCleaner, so those must be in place beforehand to
 * count.
 */
#include "features/wallet/wallet_registrations.h"

#include "core/network/api_client.h"
#include "core/network/network_info.h"
#include "core/storage/secure_store.h"
#include "core/storage/user_data_cleaner.h"
#include "core/time/clock.h"
#include "features/wallet/data/datasources/ai_investment_remote_data_source.h"
#include "features/wallet/data/datasources/deposit_currency_sources.h"
#include "features/wallet/data/datasources/fiat_deposit_sources.h"
#include "features/wallet/data/datasources/transaction_remote_data_source.h"
#include "features/wallet/data/datasources/transfer_sources.h"
#include "features/wallet/data/datasources/wallet_cache_data_source.h"
#include "features/wallet/data/datasources/wallet_remote_data_source.h"
#include "features/wallet/data/repositories/ai_investment_repository_impl.h"
#include "features/wallet/data/repositories/deposit_repositories_impl.h"
#include "features/wallet/data/repositories/fiat_deposit_repositories_impl.h"
#include "features/wallet/data/repositories/transaction_repository_impl.h"
#include "features/wallet/data/repositories/transfer_repositories_impl.h"
#include "features/wallet/data/repositories/wallet_repository_impl.h"
#include "features/wallet/presentation/bloc/ai_investment_bloc.h"
#include "features/wallet/presentation/bloc/currency_price_bloc.h"
#include "features/wallet/presentation/bloc/deposit_bloc.h"
#include "features/wallet/presentation/bloc/eco_deposit_bloc.h"
#include "features/wallet/presentation/bloc/futures_deposit_bloc.h"
#include "features/wallet/presentation/bloc/spot_deposit_bloc.h"
#include "features/wallet/presentation/bloc/transaction_bloc.h"
#include "features/wallet/presentation/bloc/transfer_bloc.h"
#include "features/wallet/presentation/bloc/wallet_bloc.h"
#include "features/wallet/presentation/bloc/withdraw_bloc.h"
#include "injection/service_registry.h"

namespace qv::wallet {

namespace {

// A registered clock takes precedence over the system one, which lets the time be replaced from
// outside. The choice is made anew on each call.
Clock& walletClockOf(ServiceRegistry& r) {
  if (const auto clock = r.getIfRegistered<Clock>()) return *clock;  // the registry keeps it
  return Clock::system();
}

// For use cases kept as one shared instance. The repository is looked up on the first request, not
// here, and the instance then holds on to it for as long as it lives.
template <class UseCaseType>
void registerLazyWalletUseCase(ServiceRegistry& r) {
  r.registerLazySingleton<UseCaseType>([&r] { return std::make_shared<UseCaseType>(r.get<WalletRepository>()); });
}

// A factory of a use case built with its repository.
template <class UseCaseType, class Repository>
void registerUseCase(ServiceRegistry& r) {
  // Both lookups wait until a use case is requested, so the repository may be registered later
  // than this. The lambda holds the registry by reference, which therefore has to outlive its own
  // factories; the same goes for the other lambdas here.
  r.registerFactory<UseCaseType>([&r] { return std::make_shared<UseCaseType>(r.get<Repository>()); });
}

}  // namespace

// Registers the AI investment chain. Requesting the holder sets off the whole of it: three use
// cases, each with a repository of its own, each of those with its own source.
void registerAiInvestment(ServiceRegistry& r) {
  r.registerFactory<AiInvestmentRemoteDataSource>(
      [&r] { return std::make_shared<AiInvestmentRemoteDataSourceImpl>(r.get<ApiClient>()); });
  r.registerFactory<AiInvestmentRepository>([&r] {
    return std::make_shared<AiInvestmentRepositoryImpl>(r.get<AiInvestmentRemoteDataSource>(), r.get<NetworkInfo>());
  });
  registerUseCase<GetAiInvestmentPlansUseCase, AiInvestmentRepository>(r);
  registerUseCase<GetUserAiInvestmentsUseCase, AiInvestmentRepository>(r);
  registerUseCase<CreateAiInvestmentUseCase, AiInvestmentRepository>(r);
  // This holder takes its use cases as separate arguments, in this order, not grouped in a struct
  // as most holders here do.
  r.registerFactory<AiInvestmentBloc>([&r] {
    return makeStateHolder<AiInvestmentBloc>(r.get<GetAiInvestmentPlansUseCase>(), r.get<GetUserAiInvestmentsUseCase>(),
                                             r.get<CreateAiInvestmentUseCase>());
  });
}

// Registers three parallel chains for SPOT, ECO and FUTURES deposits. They share no repository or
// source type, so one can be changed without touching the other two.
void registerCryptoDeposits(ServiceRegistry& r) {
  // The SPOT source needs only the client: the signed-in user and the encrypted
  // store are not its business.
  r.registerFactory<SpotDepositRemoteDataSource>(
      [&r] { return std::make_shared<SpotDepositRemoteDataSourceImpl>(r.get<ApiClient>()); });
  // Takes the source alone; the ECO and FUTURES repositories below are also given the NetworkInfo.
  r.registerFactory<SpotDepositRepository>(
      [&r] { return std::make_shared<SpotDepositRepositoryImpl>(r.get<SpotDepositRemoteDataSource>()); });
  r.registerFactory<EcoDepositRemoteDataSource>(
      [&r] { return std::make_shared<EcoDepositRemoteDataSourceImpl>(r.get<ApiClient>()); });
  r.registerFactory<EcoDepositRepository>([&r] {
    return std::make_shared<EcoDepositRepositoryImpl>(r.get<EcoDepositRemoteDataSource>(), r.get<NetworkInfo>());
  });
  r.registerFactory<FuturesDepositRemoteDataSource>(
      [&r] { return std::make_shared<FuturesDepositRemoteDataSourceImpl>(r.get<ApiClient>()); });
  r.registerFactory<FuturesDepositRepository>([&r] {
    return std::make_shared<FuturesDepositRepositoryImpl>(r.get<FuturesDepositRemoteDataSource>(),
                                                          r.get<NetworkInfo>());
  });
  registerUseCase<GetSpotCurrenciesUseCase, SpotDepositRepository>(r);
  registerUseCase<GetSpotNetworksUseCase, SpotDepositRepository>(r);
  registerUseCase<GenerateSpotDepositAddressUseCase, SpotDepositRepository>(r);
  registerUseCase<CreateSpotDepositUseCase, SpotDepositRepository>(r);
  registerUseCase<VerifySpotDepositUseCase, SpotDepositRepository>(r);
  // EcoDepositBloc does not draw on these three registrations: it builds its own use cases around
  // one repository. A change to how they are constructed has to be made there too.
  registerUseCase<GetEcoCurrenciesUseCase, EcoDepositRepository>(r);
  registerUseCase<GetEcoTokensUseCase, EcoDepositRepository>(r);
  registerUseCase<GenerateEcoAddressUseCase, EcoDepositRepository>(r);
  registerUseCase<GetFuturesCurrenciesUseCase, FuturesDepositRepository>(r);
  registerUseCase<GetFuturesTokensUseCase, FuturesDepositRepository>(r);
  registerUseCase<GenerateFuturesAddressUseCase, FuturesDepositRepository>(r);
  // The braces fill SpotDepositUseCases by position, so the lookups must follow the order of its
  // members. Each lookup runs its own factory, so the five use cases hold five separate
  // repositories.
  r.registerFactory<SpotDepositBloc>([&r] {
    return makeStateHolder<SpotDepositBloc>(SpotDepositUseCases{
        r.get<GetSpotCurrenciesUseCase>(), r.get<GetSpotNetworksUseCase>(), r.get<GenerateSpotDepositAddressUseCase>(),
        r.get<CreateSpotDepositUseCase>(), r.get<VerifySpotDepositUseCase>()});
  });
  r.registerFactory<FuturesDepositBloc>([&r] {
    return makeStateHolder<FuturesDepositBloc>(FuturesDepositUseCases{r.get<GetFuturesCurrenciesUseCase>(),
                                                                      r.get<GetFuturesTokensUseCase>(),
                                                                      r.get<GenerateFuturesAddressUseCase>()});
  });
  r.registerFactory<EcoDepositBloc>([&r] {
    // The use cases and the holder share one source, so stopping reaches the monitor.
    const auto repository = r.get<EcoDepositRepository>();
    // Built by hand, not through r.get, because each registered use case would bring a fresh
    // repository. Three lookups plus the holder's own would make four repositories, and a stop
    // sent to one would not reach a monitor started through another. The last argument is the very
    // repository the three use cases hold.
    return makeStateHolder<EcoDepositBloc>(EcoDepositCollaborators{
        std::make_shared<GetEcoCurrenciesUseCase>(repository), std::make_shared<GetEcoTokensUseCase>(repository),
        std::make_shared<GenerateEcoAddressUseCase>(repository), repository});
  });
}

// Registers two chains: the fiat deposits with their payment providers, and the currency prices
// with the wallet balance that goes with them.
void registerFiatDeposits(ServiceRegistry& r) {
  r.registerFactory<DepositRemoteDataSource>(
      [&r] { return std::make_shared<DepositRemoteDataSourceImpl>(r.get<ApiClient>()); });
  r.registerFactory<DepositRepository>(
      [&r] { return std::make_shared<DepositRepositoryImpl>(r.get<DepositRemoteDataSource>(), r.get<NetworkInfo>()); });
  r.registerFactory<CurrencyPriceRemoteDataSource>(
      [&r] { return std::make_shared<CurrencyPriceRemoteDataSourceImpl>(r.get<ApiClient>()); });
  // Like the SPOT deposits, this repository gets no NetworkInfo.
  r.registerFactory<CurrencyPriceRepository>(
      [&r] { return std::make_shared<CurrencyPriceRepositoryImpl>(r.get<CurrencyPriceRemoteDataSource>()); });
  registerUseCase<GetCurrencyOptionsUseCase, DepositRepository>(r);
  registerUseCase<GetDepositMethodsUseCase, DepositRepository>(r);
  registerUseCase<CreateFiatDepositUseCase, DepositRepository>(r);
  // Stripe and PayPal each come as a pair, one use case to open the payment and one to verify it,
  // and both pairs go through the same DepositRepository type as the plain fiat deposit.
  registerUseCase<CreateStripePaymentIntentUseCase, DepositRepository>(r);
  registerUseCase<VerifyStripePaymentUseCase, DepositRepository>(r);
  registerUseCase<CreatePayPalOrderUseCase, DepositRepository>(r);
  registerUseCase<VerifyPayPalPaymentUseCase, DepositRepository>(r);
  registerUseCase<GetCurrencyPriceUseCase, CurrencyPriceRepository>(r);
  registerUseCase<GetCurrencyWalletBalanceUseCase, CurrencyPriceRepository>(r);
  // Seven use cases, again by position: the options and methods first, then the fiat deposit, then
  // the Stripe pair and the PayPal pair, each with creation before verification.
  r.registerFactory<DepositBloc>([&r] {
    return makeStateHolder<DepositBloc>(DepositUseCases{
        r.get<GetCurrencyOptionsUseCase>(), r.get<GetDepositMethodsUseCase>(), r.get<CreateFiatDepositUseCase>(),
        r.get<CreateStripePaymentIntentUseCase>(), r.get<VerifyStripePaymentUseCase>(),
        r.get<CreatePayPalOrderUseCase>(), r.get<VerifyPayPalPaymentUseCase>()});
  });
  r.registerFactory<CurrencyPriceBloc>([&r] {
    return makeStateHolder<CurrencyPriceBloc>(r.get<GetCurrencyPriceUseCase>(),
                                              r.get<GetCurrencyWalletBalanceUseCase>());
  });
}

// Registers transfers and withdrawals, two chains of the same shape with a source and a repository
// each. Neither holder takes a use case of the other chain.
void registerTransfers(ServiceRegistry& r) {
  r.registerFactory<TransferRemoteDataSource>(
      [&r] { return std::make_shared<TransferRemoteDataSourceImpl>(r.get<ApiClient>()); });
  r.registerFactory<TransferRepository>([&r] {
    return std::make_shared<TransferRepositoryImpl>(r.get<TransferRemoteDataSource>(), r.get<NetworkInfo>());
  });
  r.registerFactory<WithdrawRemoteDataSource>(
      [&r] { return std::make_shared<WithdrawRemoteDataSourceImpl>(r.get<ApiClient>()); });
  r.registerFactory<WithdrawRepository>([&r] {
    return std::make_shared<WithdrawRepositoryImpl>(r.get<WithdrawRemoteDataSource>(), r.get<NetworkInfo>());
  });
  registerUseCase<GetTransferOptionsUseCase, TransferRepository>(r);
  registerUseCase<GetTransferCurrenciesUseCase, TransferRepository>(r);
  registerUseCase<GetWalletBalanceUseCase, TransferRepository>(r);
  registerUseCase<CreateTransferUseCase, TransferRepository>(r);
  // The three requests of the withdrawal flow: currencies serve both the list of wallet types and
  // the currency step, methods serve the step after it, and the last one sends the request.
  registerUseCase<GetWithdrawCurrenciesUseCase, WithdrawRepository>(r);
  registerUseCase<GetWithdrawMethodsUseCase, WithdrawRepository>(r);
  registerUseCase<SubmitWithdrawUseCase, WithdrawRepository>(r);
  r.registerFactory<TransferBloc>([&r] {
    return makeStateHolder<TransferBloc>(
        TransferUseCases{r.get<GetTransferOptionsUseCase>(), r.get<GetTransferCurrenciesUseCase>(),
                         r.get<GetWalletBalanceUseCase>(), r.get<CreateTransferUseCase>()});
  });
  // A factory, so each request starts a withdrawal of its own, with no choices or typed fields
  // left from an earlier one.
  r.registerFactory<WithdrawBloc>([&r] {
    return makeStateHolder<WithdrawBloc>(WithdrawUseCases{
        r.get<GetWithdrawCurrenciesUseCase>(), r.get<GetWithdrawMethodsUseCase>(), r.get<SubmitWithdrawUseCase>()});
  });
}

void registerTransactionHistory(ServiceRegistry& r) {
  r.registerFactory<TransactionRemoteDataSource>(
      [&r] { return std::make_shared<TransactionRemoteDataSourceImpl>(r.get<ApiClient>()); });
  // The clock is looked up when a repository is built, so one registered after this function has
  // run is still used. The wallet cache in registerWallet differs: its clock is fixed at
  // registration.
  r.registerFactory<TransactionRepository>([&r] {
    return std::make_shared<TransactionRepositoryImpl>(r.get<TransactionRemoteDataSource>(), walletClockOf(r));
  });
  registerUseCase<GetTransactionsUseCase, TransactionRepository>(r);
  registerUseCase<GetTransactionDetailsUseCase, TransactionRepository>(r);
  registerUseCase<SearchTransactionsUseCase, TransactionRepository>(r);
  // The list, the details and the search each have their own use case, passed in the order of the
  // members of TransactionUseCases.
  r.registerFactory<TransactionBloc>([&r] {
    return makeStateHolder<TransactionBloc>(TransactionUseCases{
        r.get<GetTransactionsUseCase>(), r.get<GetTransactionDetailsUseCase>(), r.get<SearchTransactionsUseCase>()});
  });
}

// Registers the wallets themselves and then the other groups. The ApiClient, SecureStore and
// NetworkInfo are not needed yet; they must be available by the time something built from them is
// requested.
void registerWallet(ServiceRegistry& r) {
  // Chosen once, here, and captured by reference in the cache's factory. A Clock registered later
  // does not reach the wallet cache, and this one has to live as long as the factory can be
  // called.
  Clock& clock = walletClockOf(r);
  r.registerFactory<WalletRemoteDataSource>(
      [&r] { return std::make_shared<WalletRemoteDataSource>(r.get<ApiClient>()); });
  r.registerFactory<WalletCacheDataSource>(
      [&r, &clock] { return std::make_shared<WalletCacheDataSource>(r.get<SecureStore>(), clock); });
  // A repository registered beforehand is kept, and the use cases below then work on it, since
  // they ask for the WalletRepository interface.
  if (!r.isRegistered<WalletRepository>()) {
    r.registerFactory<WalletRepository>([&r] {
      return std::make_shared<WalletRepositoryImpl>(r.get<WalletRemoteDataSource>(), r.get<WalletCacheDataSource>(),
                                                    r.get<NetworkInfo>());
    });
  }
  // A new instance per request, unlike the five use cases below, which are created once and
  // shared.
  r.registerFactory<GetSymbolBalancesUseCase>(
      [&r] { return std::make_shared<GetSymbolBalancesUseCase>(r.get<WalletRepository>()); });

  // Since these are shared, two WalletBloc instances call the same use cases, while each still
  // keeps its own wallets and summary.
  registerLazyWalletUseCase<GetWalletsUseCase>(r);
  registerLazyWalletUseCase<GetWalletsByTypeUseCase>(r);
  registerLazyWalletUseCase<GetWalletUseCase>(r);
  registerLazyWalletUseCase<GetWalletByIdUseCase>(r);
  registerLazyWalletUseCase<GetWalletPerformanceUseCase>(r);
  // The opposite of the repository above: an earlier registration of the holder gives way to this
  // one, and is removed first so that the type is registered just once.
  if (r.isRegistered<WalletBloc>()) r.unregister<WalletBloc>();
  r.registerFactory<WalletBloc>([&r] {
    return makeStateHolder<WalletBloc>(WalletUseCases{r.get<GetWalletsUseCase>(), r.get<GetWalletsByTypeUseCase>(),
                                                      r.get<GetWalletUseCase>(), r.get<GetWalletByIdUseCase>(),
                                                      r.get<GetWalletPerformanceUseCase>()});
  });

  // One user's balances answer failed requests: the next user must not see them.
  if (const auto cleaner = r.getIfRegistered<UserDataCleaner>()) {
    cleaner->addSecureKey(kCachedWalletsKey);
    cleaner->addSecureKey(kWalletsCacheTimestampKey);
    cleaner->addSecurePrefix(kWalletKeyPrefix);
  }
  // These calls only store factories and resolve nothing, so their order among themselves does not
  // matter.
  registerAiInvestment(r);
  registerCryptoDeposits(r);
  registerFiatDeposits(r);
  registerTransfers(r);
  registerTransactionHistory(r);
}

}  // namespace qv::wallet

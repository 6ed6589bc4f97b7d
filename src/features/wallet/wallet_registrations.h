#pragma once

namespace qv {
class ServiceRegistry;
}  // namespace qv

namespace qv::wallet {

// The exchange wallets: WalletRemoteDataSource, WalletCacheDataSource,
// WalletRepository and GetSymbolBalancesUseCase as factories; GetWalletsUseCase,
// GetWalletsByTypeUseCase, GetWalletUseCase, GetWalletByIdUseCase and
// GetWalletPerformanceUseCase as lazy single instances, each keeping the
// repository of its first lookup; WalletBloc as a factory over those five,
// replacing an earlier registration. The cache is the signed-in user's: its
// entries are named to the UserDataCleaner, so sign-out removes them.
// Then the three steps below.
void registerWallet(ServiceRegistry& registry);

// AI investment: source, repository, use cases and AiInvestmentBloc, all factories.
void registerAiInvestment(ServiceRegistry& registry);
// SPOT, ECO and FUTURES deposits: sources, repositories, use cases and holders,
// all factories; an EcoDepositBloc's use cases share its repository and source.
void registerCryptoDeposits(ServiceRegistry& registry);
// Fiat deposits and the currency price and balance lookups, all factories.
void registerFiatDeposits(ServiceRegistry& registry);
// Transfers and withdrawals: sources, repositories, use cases and holders, all factories.
void registerTransfers(ServiceRegistry& registry);
// The exchange transaction history: source, repository, use cases and
// TransactionBloc, all factories.
void registerTransactionHistory(ServiceRegistry& registry);

}  // namespace qv::wallet

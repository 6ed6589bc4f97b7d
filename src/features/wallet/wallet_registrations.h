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
void registerWallet(ServiceRegistry& registry);

}  // namespace qv::wallet

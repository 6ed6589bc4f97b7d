#pragma once
// The wallet feature's use cases. The lookups below read the whole grouping
// through getWallets(), so they answer from the cache when the backend fails.

#include <memory>

#include "core/usecases/usecase.h"
#include "features/wallet/domain/repositories/wallet_repository.h"

namespace qv::wallet {

class GetWalletsUseCase : public UseCase<WalletsByType, NoParams> {
 public:
  explicit GetWalletsUseCase(std::shared_ptr<WalletRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<WalletsByType>> call(NoParams) override { return repository_->getWallets(); }

 private:
  std::shared_ptr<WalletRepository> repository_;
};

class GetWalletPerformanceUseCase : public UseCase<WalletPerformance, NoParams> {
 public:
  explicit GetWalletPerformanceUseCase(std::shared_ptr<WalletRepository> repository)
      : repository_(std::move(repository)) {}
  QCoro::Task<Result<WalletPerformance>> call(NoParams) override { return repository_->getWalletPerformance(); }

 private:
  std::shared_ptr<WalletRepository> repository_;
};

// The wallets of one type, in order; none when the type has no group.
class GetWalletsByTypeUseCase : public UseCase<QList<WalletEntity>, WalletType> {
 public:
  explicit GetWalletsByTypeUseCase(std::shared_ptr<WalletRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<QList<WalletEntity>>> call(WalletType type) override;

 private:
  std::shared_ptr<WalletRepository> repository_;
};

struct GetWalletParams {
  WalletType type = WalletType::SPOT;
  QString currency;  // compared without regard to case

  bool operator==(const GetWalletParams&) const = default;
};

// The first wallet of the type and currency; NotFoundFailure "Wallet not found" when none.
class GetWalletUseCase : public UseCase<WalletEntity, GetWalletParams> {
 public:
  explicit GetWalletUseCase(std::shared_ptr<WalletRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<WalletEntity>> call(GetWalletParams params) override;

 private:
  std::shared_ptr<WalletRepository> repository_;
};

// The wallet with this id, of any type; NotFoundFailure "Wallet not found" when none.
class GetWalletByIdUseCase : public UseCase<WalletEntity, QString> {
 public:
  explicit GetWalletByIdUseCase(std::shared_ptr<WalletRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<WalletEntity>> call(QString id) override;

 private:
  std::shared_ptr<WalletRepository> repository_;
};

struct GetSymbolBalancesParams {
  QString symbol;  // "BTC/USDT"
  WalletType walletType = WalletType::SPOT;

  bool operator==(const GetSymbolBalancesParams&) const = default;
};

// The balances of a pair's two currencies in one wallet type.
struct SymbolBalances {
  QString baseCurrency;
  double baseBalance = 0;
  QString quoteCurrency;
  double quoteBalance = 0;

  bool operator==(const SymbolBalances&) const = default;
};

// A currency without a wallet holds 0. A pair that is not "BASE/QUOTE" gives
// ValidationFailure "Invalid trading pair: <symbol>" without a request.
class GetSymbolBalancesUseCase : public UseCase<SymbolBalances, GetSymbolBalancesParams> {
 public:
  explicit GetSymbolBalancesUseCase(std::shared_ptr<WalletRepository> repository)
      : repository_(std::move(repository)) {}
  QCoro::Task<Result<SymbolBalances>> call(GetSymbolBalancesParams params) override;

 private:
  std::shared_ptr<WalletRepository> repository_;
};

}  // namespace qv::wallet

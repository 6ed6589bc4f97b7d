#pragma once
// Both ask NetworkInfo first and give every failure as ServerFailure with its
// text (the not-available failure aside).

#include <memory>

#include "features/wallet/domain/repositories/transfer_repositories.h"

namespace qv {
class NetworkInfo;
}

namespace qv::wallet {

class TransferRemoteDataSource;
class WithdrawRemoteDataSource;

class TransferRepositoryImpl : public TransferRepository {
 public:
  TransferRepositoryImpl(std::shared_ptr<TransferRemoteDataSource> remote, std::shared_ptr<NetworkInfo> network)
      : remote_(std::move(remote)), network_(std::move(network)) {}
  QCoro::Task<Result<QList<TransferOptionEntity>>> getTransferOptions() override;
  // A wallet type other than FIAT, SPOT, ECO or FUTURES (any case) gives
  // ValidationFailure "Invalid wallet type: <type>" without a request.
  QCoro::Task<Result<QList<CurrencyOptionEntity>>> getTransferCurrencies(GetTransferCurrenciesParams params) override;
  QCoro::Task<Result<double>> getWalletBalance(GetWalletBalanceParams params) override;
  QCoro::Task<Result<TransferResponseEntity>> createTransfer(TransferRequestEntity request) override;

 private:
  std::shared_ptr<TransferRemoteDataSource> remote_;
  std::shared_ptr<NetworkInfo> network_;
};

class WithdrawRepositoryImpl : public WithdrawRepository {
 public:
  WithdrawRepositoryImpl(std::shared_ptr<WithdrawRemoteDataSource> remote, std::shared_ptr<NetworkInfo> network)
      : remote_(std::move(remote)), network_(std::move(network)) {}
  QCoro::Task<Result<QList<CurrencyOptionEntity>>> getWithdrawCurrencies(QString walletType) override;
  QCoro::Task<Result<QList<WithdrawMethodEntity>>> getWithdrawMethods(GetWithdrawMethodsParams params) override;
  QCoro::Task<Result<WithdrawResponseEntity>> submitWithdraw(WithdrawRequestEntity request) override;

 private:
  std::shared_ptr<WithdrawRemoteDataSource> remote_;
  std::shared_ptr<NetworkInfo> network_;
};

}  // namespace qv::wallet

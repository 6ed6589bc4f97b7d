/*
 * Offers SPOT, ECO and FUTURES deposits to the domain layer, each through a repository over its
 * own remote source. The request methods are coroutines that answer with a Result, so failed
 * requests come back as values. The ECO and FUTURES repositories also hold the NetworkInfo used
 * for the check before a request.
 */
#pragma once
// SPOT: no connectivity check; ServerException gives ServerFailure, a
// NetworkException NetworkFailure and anything else ServerFailure with its text.
// ECO and FUTURES: the connectivity check, then every error ServerFailure with
// its text ("Exception: " + message for their plain errors).

#include <memory>

#include "features/wallet/domain/repositories/deposit_repositories.h"

namespace qv {
class NetworkInfo;
}

namespace qv::wallet {

// Forward declarations are enough for shared_ptr members; code that calls into the sources needs
// the full types from the data source headers.
class SpotDepositRemoteDataSource;
class EcoDepositRemoteDataSource;
class FuturesDepositRemoteDataSource;

class SpotDepositRepositoryImpl : public SpotDepositRepository {
 public:
  explicit SpotDepositRepositoryImpl(std::shared_ptr<SpotDepositRemoteDataSource> remote)
      : remote_(std::move(remote)) {}
  QCoro::Task<Result<QList<SpotCurrencyEntity>>> getSpotCurrencies() override;
  QCoro::Task<Result<QList<SpotNetworkEntity>>> getSpotNetworks(GetSpotNetworksParams params) override;
  QCoro::Task<Result<SpotDepositAddressEntity>> generateSpotDepositAddress(
      GenerateSpotDepositAddressParams params) override;
  QCoro::Task<Result<SpotDepositTransactionEntity>> createSpotDeposit(CreateSpotDepositParams params) override;
  QCoro::Task<Result<SpotDepositTransactionEntity>> verifySpotDeposit(VerifySpotDepositParams params) override;

 private:
  // Copied into each request's callable, so a request in progress keeps the source alive.
  std::shared_ptr<SpotDepositRemoteDataSource> remote_;
};

class EcoDepositRepositoryImpl : public EcoDepositRepository {
 public:
  EcoDepositRepositoryImpl(std::shared_ptr<EcoDepositRemoteDataSource> remote, std::shared_ptr<NetworkInfo> network)
      : remote_(std::move(remote)), network_(std::move(network)) {}
  QCoro::Task<Result<QStringList>> getEcoCurrencies() override;
  QCoro::Task<Result<QList<EcoTokenEntity>>> getEcoTokens(GetEcoTokensParams params) override;
  QCoro::Task<Result<EcoDepositAddressEntity>> generateEcoAddress(GenerateEcoAddressParams params) override;
  QCoro::Task<Result<EcoMonitor>> startMonitoring(EcoMonitoredDeposit deposit) override;
  QCoro::Task<Result<void>> unlockAddress(QString address) override;
  // Acts on the whole shared source through dispose, not on one EcoMonitor, so it takes no
  // argument and reaches others that hold the same source.
  void stopMonitoring() override;

 private:
  std::shared_ptr<EcoDepositRemoteDataSource> remote_;
  std::shared_ptr<NetworkInfo> network_;
};

// Currencies come back as EcoTokenEntity records built locally from the codes the source gives, so
// their limits and fee are the fixed ones of futuresToken, not figures from the server.
class FuturesDepositRepositoryImpl : public FuturesDepositRepository {
 public:
  FuturesDepositRepositoryImpl(std::shared_ptr<FuturesDepositRemoteDataSource> remote,
                               std::shared_ptr<NetworkInfo> network)
      : remote_(std::move(remote)), network_(std::move(network)) {}
  QCoro::Task<Result<QList<EcoTokenEntity>>> getFuturesCurrencies() override;
  QCoro::Task<Result<FuturesDepositAddressEntity>> generateFuturesAddress(GenerateFuturesAddressParams params) override;

 private:
  std::shared_ptr<FuturesDepositRemoteDataSource> remote_;
  std::shared_ptr<NetworkInfo> network_;
};

}  // namespace qv::wallet

#pragma once
// The crypto deposit flows per wallet type.

#include <QCoro/QCoroTask>
#include <QStringList>
#include <memory>

#include "core/errors/failures.h"
#include "features/wallet/domain/entities/deposit_entities.h"

namespace qv::wallet {

class EcoVerificationStream;

// An opened ECO deposit monitor: the stream of its results. (A bare shared_ptr
// inside a Result does not compile with g++ 12.)
struct EcoMonitor {
  std::shared_ptr<EcoVerificationStream> stream;
};

class SpotDepositRepository {
 public:
  virtual ~SpotDepositRepository() = default;
  virtual QCoro::Task<Result<QList<SpotCurrencyEntity>>> getSpotCurrencies() = 0;
  virtual QCoro::Task<Result<QList<SpotNetworkEntity>>> getSpotNetworks(GetSpotNetworksParams params) = 0;
  virtual QCoro::Task<Result<SpotDepositAddressEntity>> generateSpotDepositAddress(
      GenerateSpotDepositAddressParams params) = 0;
  virtual QCoro::Task<Result<SpotDepositTransactionEntity>> createSpotDeposit(CreateSpotDepositParams params) = 0;
  virtual QCoro::Task<Result<SpotDepositTransactionEntity>> verifySpotDeposit(VerifySpotDepositParams params) = 0;
};

class EcoDepositRepository {
 public:
  virtual ~EcoDepositRepository() = default;
  virtual QCoro::Task<Result<QStringList>> getEcoCurrencies() = 0;
  virtual QCoro::Task<Result<QList<EcoTokenEntity>>> getEcoTokens(GetEcoTokensParams params) = 0;
  virtual QCoro::Task<Result<EcoDepositAddressEntity>> generateEcoAddress(GenerateEcoAddressParams params) = 0;
  virtual QCoro::Task<Result<EcoMonitor>> startMonitoring(EcoMonitoredDeposit deposit) = 0;
  virtual QCoro::Task<Result<void>> unlockAddress(QString address) = 0;
  // Closes the source's monitoring connection and stream; nothing when none is open.
  virtual void stopMonitoring() = 0;
};

class FuturesDepositRepository {
 public:
  virtual ~FuturesDepositRepository() = default;
  virtual QCoro::Task<Result<QList<EcoTokenEntity>>> getFuturesCurrencies() = 0;
  virtual QCoro::Task<Result<FuturesDepositAddressEntity>> generateFuturesAddress(
      GenerateFuturesAddressParams params) = 0;
};

}  // namespace qv::wallet

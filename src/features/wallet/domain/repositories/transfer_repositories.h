/*
 * Abstract sources for transfers and withdrawals. In both flows the lookups supply what the final
 * request is built from, and that request is answered with an id and a status.
 */
#pragma once

#include <QCoro/QCoroTask>

#include "core/errors/failures.h"
#include "features/wallet/domain/entities/transfer_entities.h"

namespace qv::wallet {

class TransferRepository {
 public:
  virtual ~TransferRepository() = default;
  virtual QCoro::Task<Result<QList<TransferOptionEntity>>> getTransferOptions() = 0;
  virtual QCoro::Task<Result<QList<CurrencyOptionEntity>>> getTransferCurrencies(
      GetTransferCurrenciesParams params) = 0;
  virtual QCoro::Task<Result<double>> getWalletBalance(GetWalletBalanceParams params) = 0;
  // The request carries both the source and the target wallet type and currency, so one call
  // serves "wallet" and "client" transfers alike.
  virtual QCoro::Task<Result<TransferResponseEntity>> createTransfer(TransferRequestEntity request) = 0;
};

class WithdrawRepository {
 public:
  virtual ~WithdrawRepository() = default;
  // The currencies of the wallet type with a balance above 0, in the order received.
  virtual QCoro::Task<Result<QList<CurrencyOptionEntity>>> getWithdrawCurrencies(QString walletType) = 0;
  // The requiredFields of the chosen method name the entries to fill in as customFields of the
  // withdraw request.
  virtual QCoro::Task<Result<QList<WithdrawMethodEntity>>> getWithdrawMethods(GetWithdrawMethodsParams params) = 0;
  virtual QCoro::Task<Result<WithdrawResponseEntity>> submitWithdraw(WithdrawRequestEntity request) = 0;
};

}  // namespace qv::wallet

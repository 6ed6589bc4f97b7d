#pragma once
// Transfers and withdrawals over ApiClient.
//
// The transfer types come from GET "/api/finance/wallet/transfer-options"; the
// currencies and balances of the user's wallets from "/api/finance/wallet"; the
// withdrawable currencies of a wallet type from GET "/api/finance/currency" with
// "action" "withdraw". Submitting a transfer, the withdrawal methods and
// submitting a withdrawal have no backend call yet: NotAvailableException.

#include <QCoro/QCoroTask>
#include <memory>

#include "features/wallet/data/models/currency_option_model.h"
#include "features/wallet/data/models/transfer_option_model.h"
#include "features/wallet/domain/entities/wallet_entity.h"

namespace qv {
class ApiClient;
}

namespace qv::wallet {

class WalletRemoteDataSource;

class TransferRemoteDataSource {
 public:
  virtual ~TransferRemoteDataSource() = default;
  virtual QCoro::Task<QList<TransferOptionModel>> getTransferOptions() = 0;
  // One option per wallet of the type: value and label the currency, the
  // wallet's icon and balance.
  virtual QCoro::Task<QList<CurrencyOptionModel>> getTransferCurrencies(WalletType type) = 0;
  virtual QCoro::Task<double> getWalletBalance(WalletType type, QString currency) = 0;
  virtual QCoro::Task<TransferResponseEntity> createTransfer(TransferRequestEntity request) = 0;
};

class TransferRemoteDataSourceImpl : public TransferRemoteDataSource {
 public:
  static inline const QString kOptionsPath = QStringLiteral("/api/finance/wallet/transfer-options");

  // The wallets are read through the wallet source over the same client.
  explicit TransferRemoteDataSourceImpl(std::shared_ptr<ApiClient> api);
  // ApiClient's AppExceptions and json::TypeError for an answer that does not read.
  QCoro::Task<QList<TransferOptionModel>> getTransferOptions() override;
  QCoro::Task<QList<CurrencyOptionModel>> getTransferCurrencies(WalletType type) override;
  QCoro::Task<double> getWalletBalance(WalletType type, QString currency) override;
  QCoro::Task<TransferResponseEntity> createTransfer(TransferRequestEntity request) override;

 private:
  std::shared_ptr<ApiClient> api_;
  std::shared_ptr<WalletRemoteDataSource> wallets_;
};

class WithdrawRemoteDataSource {
 public:
  virtual ~WithdrawRemoteDataSource() = default;
  virtual QCoro::Task<QList<CurrencyOptionModel>> getWithdrawCurrencies(QString walletType) = 0;
  virtual QCoro::Task<QList<WithdrawMethodEntity>> getWithdrawMethods(GetWithdrawMethodsParams params) = 0;
  virtual QCoro::Task<WithdrawResponseEntity> submitWithdraw(WithdrawRequestEntity request) = 0;
};

class WithdrawRemoteDataSourceImpl : public WithdrawRemoteDataSource {
 public:
  static inline const QString kCurrenciesPath = QStringLiteral("/api/finance/currency");

  explicit WithdrawRemoteDataSourceImpl(std::shared_ptr<ApiClient> api) : api_(std::move(api)) {}
  // Every failure, a row that does not read included, is a ServerException
  // carrying the failure's text; no body gives no currencies.
  QCoro::Task<QList<CurrencyOptionModel>> getWithdrawCurrencies(QString walletType) override;
  QCoro::Task<QList<WithdrawMethodEntity>> getWithdrawMethods(GetWithdrawMethodsParams params) override;
  QCoro::Task<WithdrawResponseEntity> submitWithdraw(WithdrawRequestEntity request) override;

 private:
  std::shared_ptr<ApiClient> api_;
};

}  // namespace qv::wallet

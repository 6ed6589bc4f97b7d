#pragma once
// Fiat deposits and the currency price and balance lookups over ApiClient.
//
// The FIAT deposit currencies come from GET "/api/finance/currency" with "action"
// "deposit" and "walletType" "FIAT"; a wallet's balance from the wallets of
// "/api/finance/wallet". Deposit methods, the fiat deposit, the Stripe and PayPal
// calls and the price lookup have no backend call yet: NotAvailableException.

#include <QCoro/QCoroTask>
#include <memory>

#include "features/wallet/data/models/currency_option_model.h"
#include "features/wallet/domain/entities/fiat_deposit_entities.h"

namespace qv {
class ApiClient;
}

namespace qv::wallet {

class WalletRemoteDataSource;

class DepositRemoteDataSource {
 public:
  virtual ~DepositRemoteDataSource() = default;
  virtual QCoro::Task<QList<CurrencyOptionModel>> getCurrencyOptions(GetCurrencyOptionsParams params) = 0;
  virtual QCoro::Task<DepositMethodsResult> getDepositMethods(GetDepositMethodsParams params) = 0;
  virtual QCoro::Task<DepositTransactionEntity> createFiatDeposit(CreateFiatDepositParams params) = 0;
  virtual QCoro::Task<PaymentSessionEntity> createStripePaymentIntent(CreateStripePaymentIntentParams params) = 0;
  virtual QCoro::Task<DepositTransactionEntity> verifyStripePayment(VerifyStripePaymentParams params) = 0;
  virtual QCoro::Task<PaymentSessionEntity> createPayPalOrder(CreatePayPalOrderParams params) = 0;
  virtual QCoro::Task<DepositTransactionEntity> verifyPayPalPayment(VerifyPayPalPaymentParams params) = 0;
};

class DepositRemoteDataSourceImpl : public DepositRemoteDataSource {
 public:
  static inline const QString kPath = QStringLiteral("/api/finance/currency");

  explicit DepositRemoteDataSourceImpl(std::shared_ptr<ApiClient> api) : api_(std::move(api)) {}
  // ApiClient's AppExceptions pass; rows that do not read throw json::TypeError.
  QCoro::Task<QList<CurrencyOptionModel>> getCurrencyOptions(GetCurrencyOptionsParams params) override;
  QCoro::Task<DepositMethodsResult> getDepositMethods(GetDepositMethodsParams params) override;
  QCoro::Task<DepositTransactionEntity> createFiatDeposit(CreateFiatDepositParams params) override;
  QCoro::Task<PaymentSessionEntity> createStripePaymentIntent(CreateStripePaymentIntentParams params) override;
  QCoro::Task<DepositTransactionEntity> verifyStripePayment(VerifyStripePaymentParams params) override;
  QCoro::Task<PaymentSessionEntity> createPayPalOrder(CreatePayPalOrderParams params) override;
  QCoro::Task<DepositTransactionEntity> verifyPayPalPayment(VerifyPayPalPaymentParams params) override;

 private:
  std::shared_ptr<ApiClient> api_;
};

class CurrencyPriceRemoteDataSource {
 public:
  virtual ~CurrencyPriceRemoteDataSource() = default;
  virtual QCoro::Task<double> getCurrencyPrice(GetCurrencyPriceParams params) = 0;
  // The balance of the user's wallet of that type and currency; 0 without one.
  virtual QCoro::Task<double> getWalletBalance(GetCurrencyWalletBalanceParams params) = 0;
};

class CurrencyPriceRemoteDataSourceImpl : public CurrencyPriceRemoteDataSource {
 public:
  // Reads the wallets through the wallet source over the same client.
  explicit CurrencyPriceRemoteDataSourceImpl(std::shared_ptr<ApiClient> api);
  QCoro::Task<double> getCurrencyPrice(GetCurrencyPriceParams params) override;
  QCoro::Task<double> getWalletBalance(GetCurrencyWalletBalanceParams params) override;

 private:
  std::shared_ptr<WalletRemoteDataSource> wallets_;
};

}  // namespace qv::wallet

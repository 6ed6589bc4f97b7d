/*
 * Declares the two repositories that stand between the wallet domain's interfaces and the remote
 * data sources: one for fiat deposits and provider payments, one for a currency's price and wallet
 * balance. Each method is a coroutine whose Result carries either the value or a failure. The
 * deposit repository also holds a NetworkInfo, while the price repository has nothing but its
 * source. A Stripe or PayPal payment takes two calls, since verifying needs the id of an intent or
 * order that already exists.
 */
#pragma once
// ServerException gives ServerFailure, NetworkException NetworkFailure, anything
// else UnknownFailure; the deposit repository asks NetworkInfo first.

#include <memory>

#include "features/wallet/domain/repositories/fiat_deposit_repositories.h"

namespace qv {
// A forward declaration is enough, because a shared_ptr member may point to an incomplete type;
// code that calls through the pointer must include the full header.
class NetworkInfo;
}

namespace qv::wallet {

class DepositRemoteDataSource;
class CurrencyPriceRemoteDataSource;

class DepositRepositoryImpl : public DepositRepository {
 public:
  DepositRepositoryImpl(std::shared_ptr<DepositRemoteDataSource> remote, std::shared_ptr<NetworkInfo> network)
      : remote_(std::move(remote)), network_(std::move(network)) {}
  QCoro::Task<Result<QList<CurrencyOptionEntity>>> getCurrencyOptions(GetCurrencyOptionsParams params) override;
  QCoro::Task<Result<DepositMethodsResult>> getDepositMethods(GetDepositMethodsParams params) override;
  QCoro::Task<Result<DepositTransactionEntity>> createFiatDeposit(CreateFiatDepositParams params) override;
  QCoro::Task<Result<PaymentSessionEntity>> createStripePaymentIntent(CreateStripePaymentIntentParams params) override;
  QCoro::Task<Result<DepositTransactionEntity>> verifyStripePayment(VerifyStripePaymentParams params) override;
  QCoro::Task<Result<PaymentSessionEntity>> createPayPalOrder(CreatePayPalOrderParams params) override;
  QCoro::Task<Result<DepositTransactionEntity>> verifyPayPalPayment(VerifyPayPalPaymentParams params) override;

 private:
  std::shared_ptr<DepositRemoteDataSource> remote_;
  std::shared_ptr<NetworkInfo> network_;
};

class CurrencyPriceRepositoryImpl : public CurrencyPriceRepository {
 public:
  explicit CurrencyPriceRepositoryImpl(std::shared_ptr<CurrencyPriceRemoteDataSource> remote)
      : remote_(std::move(remote)) {}
  QCoro::Task<Result<double>> getCurrencyPrice(GetCurrencyPriceParams params) override;
  QCoro::Task<Result<double>> getWalletBalance(GetCurrencyWalletBalanceParams params) override;

 private:
  std::shared_ptr<CurrencyPriceRemoteDataSource> remote_;
};

}  // namespace qv::wallet

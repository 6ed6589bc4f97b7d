/*
 * Abstract sources for fiat deposits and for currency price and balance lookups. A Stripe or
 * PayPal deposit takes two calls: the create call gives a payment session, and the matching verify
 * call gives the deposit transaction.
 */
#pragma once

#include <QCoro/QCoroTask>

#include "core/errors/failures.h"
#include "features/wallet/domain/entities/fiat_deposit_entities.h"

namespace qv::wallet {

class DepositRepository {
 public:
  virtual ~DepositRepository() = default;
  virtual QCoro::Task<Result<QList<CurrencyOptionEntity>>> getCurrencyOptions(GetCurrencyOptionsParams params) = 0;
  virtual QCoro::Task<Result<DepositMethodsResult>> getDepositMethods(GetDepositMethodsParams params) = 0;
  // Gives the transaction directly, with no payment session in between.
  virtual QCoro::Task<Result<DepositTransactionEntity>> createFiatDeposit(CreateFiatDepositParams params) = 0;
  virtual QCoro::Task<Result<PaymentSessionEntity>> createStripePaymentIntent(
      CreateStripePaymentIntentParams params) = 0;
  virtual QCoro::Task<Result<DepositTransactionEntity>> verifyStripePayment(VerifyStripePaymentParams params) = 0;
  virtual QCoro::Task<Result<PaymentSessionEntity>> createPayPalOrder(CreatePayPalOrderParams params) = 0;
  virtual QCoro::Task<Result<DepositTransactionEntity>> verifyPayPalPayment(VerifyPayPalPaymentParams params) = 0;
};

class CurrencyPriceRepository {
 public:
  virtual ~CurrencyPriceRepository() = default;
  virtual QCoro::Task<Result<double>> getCurrencyPrice(GetCurrencyPriceParams params) = 0;
  // Through GetCurrencyWalletBalanceUseCase the wallet type is one of the four known ones but in
  // the caller's letter case, so "spot" can arrive here as "spot".
  virtual QCoro::Task<Result<double>> getWalletBalance(GetCurrencyWalletBalanceParams params) = 0;
};

}  // namespace qv::wallet

#pragma once
// The records of fiat deposits (a method, or Stripe and PayPal payments that the
// backend creates and verifies: the client holds no provider key) and of the
// currency price and wallet balance lookups.

#include <QList>
#include <QString>
#include <optional>

#include "features/wallet/domain/entities/currency_option_entity.h"

namespace qv::wallet {

struct GetCurrencyOptionsParams {
  bool operator==(const GetCurrencyOptionsParams&) const = default;
};
struct GetDepositMethodsParams {
  QString currency;
  bool operator==(const GetDepositMethodsParams&) const = default;
};
struct DepositMethodEntity {
  QString id;
  QString title;
  std::optional<double> fixedFee;
  std::optional<double> percentageFee;
  bool operator==(const DepositMethodEntity&) const = default;
};
// The deposit methods of a currency.
struct DepositMethodsResult {
  QList<DepositMethodEntity> methods;
  bool operator==(const DepositMethodsResult&) const = default;
};
struct CreateFiatDepositParams {
  QString methodId;
  double amount = 0;
  QString currency;
  bool operator==(const CreateFiatDepositParams&) const = default;
};
// A created deposit.
struct DepositTransactionEntity {
  QString id;
  QString status;
  double amount = 0;
  QString currency;
  bool operator==(const DepositTransactionEntity&) const = default;
};
struct CreateStripePaymentIntentParams {
  double amount = 0;
  QString currency;
  bool operator==(const CreateStripePaymentIntentParams&) const = default;
};
// A payment intent or order the backend created with the provider.
struct PaymentSessionEntity {
  QString id;
  QString status;
  bool operator==(const PaymentSessionEntity&) const = default;
};
struct VerifyStripePaymentParams {
  QString paymentIntentId;
  bool operator==(const VerifyStripePaymentParams&) const = default;
};
struct CreatePayPalOrderParams {
  double amount = 0;
  QString currency;
  bool operator==(const CreatePayPalOrderParams&) const = default;
};
struct VerifyPayPalPaymentParams {
  QString orderId;
  bool operator==(const VerifyPayPalPaymentParams&) const = default;
};
struct GetCurrencyPriceParams {
  QString currency;
  bool operator==(const GetCurrencyPriceParams&) const = default;
};
struct GetCurrencyWalletBalanceParams {
  QString currency;
  QString walletType;  // "SPOT", "spot", ...
  bool operator==(const GetCurrencyWalletBalanceParams&) const = default;
};

}  // namespace qv::wallet

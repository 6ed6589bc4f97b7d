#pragma once
// Transfers between the user's own exchange wallets or to another user, and
// withdrawals out of them: the records of both flows.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "features/wallet/domain/entities/currency_option_entity.h"

namespace qv::wallet {

// One transfer type the backend offers ("wallet", "client").
struct TransferOptionEntity {
  QString id;
  QString name;
  bool operator==(const TransferOptionEntity&) const = default;
};

struct GetTransferCurrenciesParams {
  QString walletType;  // "SPOT", "spot", ...
  bool operator==(const GetTransferCurrenciesParams&) const = default;
};

struct GetWalletBalanceParams {
  QString walletType;
  QString currency;
  bool operator==(const GetWalletBalanceParams&) const = default;
};

struct TransferRequestEntity {
  QString transferType;  // "wallet" or "client"
  QString fromWalletType;
  QString fromCurrency;
  QString toWalletType;
  QString toCurrency;
  double amount = 0;
  std::optional<QString> recipient;  // the other user, for "client"
  bool operator==(const TransferRequestEntity&) const = default;
};

struct TransferResponseEntity {
  QString id;
  QString status;
  bool operator==(const TransferResponseEntity&) const = default;
};

struct GetWithdrawCurrenciesParams {
  QString walletType;  // exactly "FIAT", "SPOT", "ECO" or "FUTURES"
  bool operator==(const GetWithdrawCurrenciesParams&) const = default;
};

struct GetWithdrawMethodsParams {
  QString walletType;
  QString currency;
  bool operator==(const GetWithdrawMethodsParams&) const = default;
};

// A way to withdraw a currency, with the custom fields it needs filled in.
struct WithdrawMethodEntity {
  QString id;
  QString title;
  QStringList requiredFields;
  bool operator==(const WithdrawMethodEntity&) const = default;
};

struct WithdrawRequestEntity {
  QString walletType;
  QString currency;
  QString methodId;
  double amount = 0;
  std::optional<QString> address;
  std::optional<QString> memo;
  QHash<QString, QString> customFields;
  bool operator==(const WithdrawRequestEntity&) const = default;
};

struct WithdrawResponseEntity {
  QString id;
  QString status;
  bool operator==(const WithdrawResponseEntity&) const = default;
};

}  // namespace qv::wallet

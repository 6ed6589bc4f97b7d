#pragma once
// The records of the crypto deposit flows into SPOT, ECO and FUTURES wallets:
// the currencies and tokens that can be deposited, the addresses and deposits,
// and what the ECO deposit monitor reports.

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace qv::wallet {

struct SpotCurrencyEntity {
  QString value;  // the code to submit
  QString label;
  std::optional<QString> icon;

  bool operator==(const SpotCurrencyEntity&) const = default;
};

struct EcoDepositLimitsEntity {
  double min = 0;
  double max = 0;
  bool operator==(const EcoDepositLimitsEntity&) const = default;
};
struct EcoWithdrawLimitsEntity {
  double min = 0;
  double max = 0;
  bool operator==(const EcoWithdrawLimitsEntity&) const = default;
};
struct EcoLimitsEntity {
  EcoDepositLimitsEntity deposit;
  EcoWithdrawLimitsEntity withdraw;
  bool operator==(const EcoLimitsEntity&) const = default;
};
struct EcoFeeEntity {
  double min = 0;
  double percentage = 0;
  bool operator==(const EcoFeeEntity&) const = default;
};

// A token that can be deposited into a chain-based wallet.
struct EcoTokenEntity {
  QString currency;  // upper case
  QString name;      // as received
  QString type;      // "FUTURES" for FUTURES deposit currencies
  QString icon;
  EcoLimitsEntity limits;
  EcoFeeEntity fee;
  // "NO_PERMIT": the deposit address is unlocked again after a deposit.
  QString contractType;
  std::optional<QString> chain;
  std::optional<QString> network;
  std::optional<QString> contract;
  std::optional<int> decimals;
  std::optional<int> precision;
  bool status = true;

  bool operator==(const EcoTokenEntity&) const = default;
};

// What the ECO deposit monitor reports about one deposit.
struct EcoDepositVerificationEntity {
  QString status;
  QString message;
  std::optional<QString> transactionHash;
  std::optional<QString> address;
  std::optional<QString> currency;
  std::optional<double> amount;  // the amount credited
  std::optional<QString> chain;
  std::optional<double> fee;
  std::optional<QDateTime> updatedAt;

  // Exactly "200" or "COMPLETED".
  bool isSuccessful() const { return status == u"200" || status == u"COMPLETED"; }
  bool operator==(const EcoDepositVerificationEntity&) const = default;
};

// The deposit an ECO holder monitors.
struct EcoMonitoredDeposit {
  QString currency;
  QString chain;
  QString address;
  QString contractType;
  bool operator==(const EcoMonitoredDeposit&) const = default;
};

struct SpotNetworkEntity {
  QString chain;
  QString name;
  std::optional<double> fee;
  bool operator==(const SpotNetworkEntity&) const = default;
};
struct SpotDepositAddressEntity {
  QString address;
  QString network;
  std::optional<QString> tag;
  bool operator==(const SpotDepositAddressEntity&) const = default;
};
struct SpotDepositTransactionEntity {
  QString id;
  QString status;
  QString currency;
  double amount = 0;
  bool operator==(const SpotDepositTransactionEntity&) const = default;
};
struct EcoDepositAddressEntity {
  QString address;
  QString currency;
  QString chain;
  bool operator==(const EcoDepositAddressEntity&) const = default;
};
// A FUTURES deposit address.
struct FuturesDepositAddressEntity {
  QString address;
  QString currency;
  QString chain;
  bool operator==(const FuturesDepositAddressEntity&) const = default;
};

struct GetSpotNetworksParams {
  QString currency;
  bool operator==(const GetSpotNetworksParams&) const = default;
};
struct GenerateSpotDepositAddressParams {
  QString currency;
  QString network;
  bool operator==(const GenerateSpotDepositAddressParams&) const = default;
};
struct CreateSpotDepositParams {
  QString currency;
  QString network;
  QString transactionHash;
  bool operator==(const CreateSpotDepositParams&) const = default;
};
struct VerifySpotDepositParams {
  QString transactionId;
  bool operator==(const VerifySpotDepositParams&) const = default;
};
struct GetEcoTokensParams {
  QString currency;
  bool operator==(const GetEcoTokensParams&) const = default;
};
struct GenerateEcoAddressParams {
  QString currency;
  QString chain;
  QString contractType;
  bool operator==(const GenerateEcoAddressParams&) const = default;
};
struct GetFuturesTokensParams {
  QString currency;
  bool operator==(const GetFuturesTokensParams&) const = default;
};
struct GenerateFuturesAddressParams {
  QString currency;
  QString chain;
  bool operator==(const GenerateFuturesAddressParams&) const = default;
};

}  // namespace qv::wallet

#pragma once
// The wire form of the deposit currencies and the readers of the three
// deposit-currency answers (SPOT, ECO, FUTURES).

#include "core/json/json_reader.h"
#include "features/wallet/domain/entities/deposit_entities.h"

namespace qv::wallet {

// Strict: "value" and "label" texts, "icon" a text, null or missing.
struct SpotCurrencyModel {
  QString value;
  QString label;
  std::optional<QString> icon;

  static SpotCurrencyModel fromJson(const Json& json);
  Json toJson() const;
  QString toString() const;
  SpotCurrencyEntity toEntity() const { return {value, label, icon}; }
  bool operator==(const SpotCurrencyModel&) const = default;
};

// Strict: "value", "label" and "icon" all texts.
struct FuturesCurrencyModel {
  QString value;
  QString label;
  QString icon;

  static FuturesCurrencyModel fromJson(const Json& json);
  Json toJson() const;
  QString toString() const;
  bool operator==(const FuturesCurrencyModel&) const = default;
};

// A list of SPOT currency objects; json::TypeError for any other shape.
QList<SpotCurrencyModel> readSpotCurrenciesAnswer(const Json& body);
// The codes of the ECO currencies list: each item's "value" text, else its
// "currency" text, else nothing; empty codes dropped. PlainException "No ECO
// currencies are currently available for deposits" for an empty list and "No valid
// ECO currencies found. Please contact support." when no code is left;
// json::TypeError for any other shape.
QStringList readEcoCurrencyCodes(const Json& body);
// The "value" of each FUTURES currency object; json::TypeError for any other shape.
QStringList readFuturesCurrencyCodes(const Json& body);

// A FUTURES code as a token: upper-cased currency, its icon, wide limits, no fee.
EcoTokenEntity futuresToken(const QString& code);

}  // namespace qv::wallet

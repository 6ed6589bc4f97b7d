#pragma once
// The wire form of a currency option and the reader of the backend's currency
// lists ("/api/finance/currency").

#include "core/json/json_reader.h"
#include "features/wallet/domain/entities/currency_option_entity.h"

namespace qv::wallet {

struct CurrencyOptionModel {
  QString value;
  QString label;
  std::optional<QString> icon;
  std::optional<double> balance;

  // "value" and "label" texts (empty when missing), "icon" a text or none. The
  // balance is "balance" (a JSON number) or, without it, the number after the
  // first " - " of the label ("USD - 12.5"). A value of another kind, or a label
  // piece that is no number, throws json::TypeError.
  static CurrencyOptionModel fromJson(const Json& json);
  Json toJson() const;
  QString toString() const;
  CurrencyOptionEntity toEntity() const { return {value, label, icon, balance}; }
  bool operator==(const CurrencyOptionModel&) const = default;
};

// The rows of a currency list, by the first rule that applies: the object's
// "data" list, its "currencies" list, the object itself when it has "value" and
// "label", the body when it is a list; otherwise (null included) none.
QList<CurrencyOptionModel> readCurrencyOptionsAnswer(const Json& body);

}  // namespace qv::wallet

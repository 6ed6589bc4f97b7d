#pragma once

#include <QString>
#include <optional>

namespace qv::wallet {

// A currency that can be chosen in a deposit, transfer or withdrawal, with the
// balance available in it when the backend sends one.
struct CurrencyOptionEntity {
  QString value;  // the code to submit
  QString label;
  std::optional<QString> icon;
  std::optional<double> balance;

  bool operator==(const CurrencyOptionEntity&) const = default;
};

}  // namespace qv::wallet

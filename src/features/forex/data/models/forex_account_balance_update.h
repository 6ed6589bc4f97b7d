#pragma once
// A balance snapshot of one account pushed over the forex socket.

#include <QString>
#include <optional>

#include "core/json/json_reader.h"

namespace qv {

struct ForexAccountBalanceUpdate {
  QString accountId;
  double balance = 0;
  std::optional<double> equity;
  std::optional<double> margin;
  std::optional<double> marginLevel;
  std::optional<double> bonus;
  std::optional<double> credit;

  bool operator==(const ForexAccountBalanceUpdate&) const = default;

  // `data` is the push's "data" object; unreadable numbers give none.
  static ForexAccountBalanceUpdate fromJson(const QString& accountId, const Json& data);
};

}  // namespace qv

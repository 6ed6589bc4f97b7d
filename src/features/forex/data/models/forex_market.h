#pragma once
// A symbol the active account may trade, with its lot rules and price digits.

#include <QString>
#include <optional>

#include "core/json/json_reader.h"

namespace qv {

struct ForexMarket {
  QString symbol;
  QString displayName;
  std::optional<QString> category;
  std::optional<double> minLot;
  std::optional<double> maxLot;
  std::optional<double> lotStep;
  std::optional<double> contractSize;
  qint64 precision = 5;  // decimals of the symbol's prices
  QString status = QStringLiteral("ACTIVE");

  static ForexMarket fromJson(const Json& json);
};

}  // namespace qv

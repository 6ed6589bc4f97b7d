#pragma once
// Whether a market (group) is open, and when it next opens or closes.

#include <QDateTime>
#include <QString>
#include <optional>

#include "core/json/json_reader.h"

namespace qv {

struct ForexMarketStatus {
  bool isOpen = false;
  std::optional<QDateTime> nextOpen;  // UTC when given as an epoch number
  std::optional<QDateTime> nextClose;
  QString timezone = QStringLiteral("UTC");

  static ForexMarketStatus fromJson(const Json& json);
};

}  // namespace qv

#pragma once
// A pending or historical order of a trading account.

#include <QDateTime>
#include <QString>
#include <optional>

#include "core/json/json_reader.h"

namespace qv {

struct ForexOrder {
  QString id;
  QString symbol;
  QString side = QStringLiteral("BUY");
  QString type = QStringLiteral("MARKET");  // a pending order carries its own type
  double lots = 0;
  std::optional<double> price;
  std::optional<double> stopLossPrice;
  std::optional<double> takeProfitPrice;
  QString status = QStringLiteral("PENDING");  // as the server sent it
  std::optional<QDateTime> createdAt;
  std::optional<QDateTime> openedAt;
  std::optional<double> entryPrice;
  std::optional<double> averagePrice;
  std::optional<QDateTime> closeTime;

  static ForexOrder fromJson(const Json& json);
};

}  // namespace qv

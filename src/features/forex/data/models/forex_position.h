#pragma once
// An open or closed position of a trading account.

#include <QDateTime>
#include <QString>
#include <optional>

#include "core/json/json_reader.h"

namespace qv {

struct ForexPosition {
  QString id;
  std::optional<QString> accountId;
  QString symbol;
  QString side = QStringLiteral("BUY");
  double lots = 0;
  double entryPrice = 0;
  std::optional<double> currentPrice;
  // Unrealised profit of an open position, realised of a closed one (none when the
  // server gave none).
  std::optional<double> profit;
  std::optional<double> swap;
  std::optional<double> commission;
  std::optional<double> stopLossPrice;
  std::optional<double> takeProfitPrice;
  std::optional<double> exitPrice;
  std::optional<QDateTime> openedAt;
  std::optional<QDateTime> closedAt;
  QString status = QStringLiteral("OPEN");  // "CLOSED" whenever closedAt is set
  std::optional<qint64> leverage;

  bool operator==(const ForexPosition&) const = default;

  static ForexPosition fromJson(const Json& json);
  // The cache format (open positions): keys and their order are read back by fromJson.
  Json toJson() const;

  bool isBuy() const;
  bool isLiveOpen() const;

  // The same position shown with a live price (kept when none is given) and profit.
  ForexPosition copyWith(std::optional<double> currentPrice, double profit) const;
};

}  // namespace qv

#pragma once
// The futures section's domain records: markets, and the orders and positions
// with the parameters of their operations.

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "core/json/json_reader.h"

namespace qv::exchange {

inline constexpr double kDefaultFundingRate = 0.0001;

struct FuturesMarketMetadataEntity {
  std::optional<Json> precision;  // an object, kept as sent
  std::optional<Json> limits;     // an object, kept as sent
  std::optional<double> taker;
  std::optional<double> maker;
  double fundingRate = kDefaultFundingRate;
  bool operator==(const FuturesMarketMetadataEntity&) const = default;
};

struct FuturesMarketEntity {
  QString id;
  QString symbol;  // "BTC/USDT"
  double price = 0;
  double change = 0;
  double changePercent = 0;
  double baseVolume = 0;
  std::optional<FuturesMarketMetadataEntity> metadata;
  bool isTrending = false;
  bool isHot = false;
  bool status = true;
  bool operator==(const FuturesMarketEntity&) const = default;
};

// The part of a "BASE/QUOTE" symbol after the slash; none when there is no
// slash or nothing after it.
std::optional<QString> futuresQuoteCurrency(const QString& symbol);

// Which orders a list shows; `all` first.
enum class OrderStatusFilter { all, open, filled, cancelled };

struct FuturesOrderEntity {
  QString id;
  QString symbol;
  QString side;  // "long", "short"
  QString type;  // "market", "limit", ...
  QString status;
  double amount = 0;
  std::optional<double> price;
  double filled = 0;
  double leverage = 0;
  QDateTime createdAt;
  bool operator==(const FuturesOrderEntity&) const = default;
};

struct FuturesPositionEntity {
  QString id;
  QString symbol;
  QString side;
  double amount = 0;
  double entryPrice = 0;
  double markPrice = 0;
  double leverage = 0;
  double unrealizedPnl = 0;
  std::optional<double> liquidationPrice;
  bool operator==(const FuturesPositionEntity&) const = default;
};

struct PlaceFuturesOrderParams {
  QString symbol;
  QString orderType;
  QString side;
  double amount = 0;
  std::optional<double> price;
  double leverage = 0;
  std::optional<double> stopLoss;
  std::optional<double> takeProfit;
  bool operator==(const PlaceFuturesOrderParams&) const = default;
};
struct ChangeLeverageParams {
  QString symbol;
  double leverage = 0;
  bool operator==(const ChangeLeverageParams&) const = default;
};
struct GetFuturesOrdersParams {
  QString symbol;  // empty: every market
  OrderStatusFilter status = OrderStatusFilter::all;
  bool operator==(const GetFuturesOrdersParams&) const = default;
};
struct CancelFuturesOrderParams {
  QString orderId;
  bool operator==(const CancelFuturesOrderParams&) const = default;
};
struct GetFuturesPositionsParams {
  QString symbol;  // empty: every market
  bool operator==(const GetFuturesPositionsParams&) const = default;
};
struct ClosePositionParams {
  QString positionId;
  bool operator==(const ClosePositionParams&) const = default;
};

}  // namespace qv::exchange

#pragma once
// Spot orders: what the order form places and what the order tabs list.

#include <QDateTime>
#include <QString>
#include <optional>

namespace qv::exchange {

enum class OrderSide { buy, sell };
enum class OrderType { market, limit, stop };

struct PlaceOrderParams {
  QString symbol;  // "BTC/USDT"
  OrderSide side = OrderSide::buy;
  OrderType type = OrderType::market;
  double amount = 0;
  std::optional<double> price;      // limit and stop orders
  std::optional<double> stopPrice;  // stop orders
  bool operator==(const PlaceOrderParams&) const = default;
};

struct OrderEntity {
  QString id;
  QString symbol;
  OrderSide side = OrderSide::buy;
  OrderType type = OrderType::market;
  QString status;
  double price = 0;
  double amount = 0;
  double filled = 0;
  QDateTime createdAt;
  bool operator==(const OrderEntity&) const = default;
};

// The orders of one pair, or of every pair when the symbol is empty.
struct OrderListParams {
  QString symbol;
  bool operator==(const OrderListParams&) const = default;
};

}  // namespace qv::exchange

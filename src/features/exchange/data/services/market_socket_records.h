#pragma once
// What the exchange market socket publishes besides tickers and candle maps.

#include <QDateTime>
#include <QList>

namespace qv::exchange {

struct OrderBookEntry {
  double price = 0;
  double amount = 0;
  double total = 0;  // the socket sets it to the amount
  bool operator==(const OrderBookEntry&) const = default;
};

struct OrderBookData {
  QList<OrderBookEntry> asks;  // best (lowest) first, at most 10
  QList<OrderBookEntry> bids;  // best (highest) first, at most 10
  double spread = 0;
  double midPrice = 0;
  bool operator==(const OrderBookData&) const = default;
};

struct TradeDataPoint {
  double price = 0;
  double amount = 0;
  QDateTime time;  // local time
  bool isBuy = false;
  bool operator==(const TradeDataPoint&) const = default;
};

}  // namespace qv::exchange

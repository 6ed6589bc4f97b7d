#pragma once
// The exchange market records that the socket, the market list and the price
// series pass around. Plain values with value equality.

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace qv::exchange {

struct MarketPrecisionEntity {
  qint64 price = 0;   // decimal places
  qint64 amount = 0;  // decimal places
  bool operator==(const MarketPrecisionEntity&) const = default;
};

struct MarketLimitsEntity {
  std::optional<double> minAmount;
  std::optional<double> maxAmount;
  std::optional<double> minPrice;
  std::optional<double> maxPrice;
  std::optional<double> minCost;
  std::optional<double> maxCost;
  bool operator==(const MarketLimitsEntity&) const = default;
};

struct MarketEntity {
  QString id;
  QString symbol;    // "BTC/USDT"
  QString currency;  // base currency
  QString pair;      // quote currency
  bool isTrending = false;
  bool isHot = false;
  bool status = false;
  bool isEco = false;
  std::optional<QString> icon;
  std::optional<MarketPrecisionEntity> precision;
  std::optional<MarketLimitsEntity> limits;
  std::optional<double> taker;
  std::optional<double> maker;
  bool operator==(const MarketEntity&) const = default;
};

struct TickerEntity {
  QString symbol;
  double last = 0;
  double baseVolume = 0;
  double quoteVolume = 0;
  double change = 0;  // a fraction: 0.025 is +2.5 %
  std::optional<double> bid;
  std::optional<double> ask;
  std::optional<double> high;
  std::optional<double> low;
  std::optional<double> open;
  std::optional<double> close;
  bool operator==(const TickerEntity&) const = default;
};

struct MarketDataEntity {
  MarketEntity market;
  std::optional<TickerEntity> ticker;

  double changePercent() const { return ticker ? ticker->change * 100 : 0.0; }
  // What a day's trades were worth in the quote currency, the measure that ranks
  // markets by volume (a count of coins compares nothing across markets): the
  // ticker's quote volume, or its base volume at the last price where it has none
  // (the readers give 0 for a missing one); 0 without a ticker.
  double valueTraded() const {
    if (!ticker) return 0.0;
    return ticker->quoteVolume != 0 ? ticker->quoteVolume : ticker->baseVolume * ticker->last;
  }
  bool isPositive() const { return ticker && ticker->change >= 0; }  // no change counts as positive
  bool isNegative() const { return ticker && ticker->change < 0; }
  bool operator==(const MarketDataEntity&) const = default;
};

struct ChartDataEntity {
  QDateTime time;
  double price = 0;
  double volume = 0;
  bool operator==(const ChartDataEntity&) const = default;
};

struct MarketChartEntity {
  static constexpr qint64 kMaxDataPoints = 50;

  QString symbol;
  QList<ChartDataEntity> dataPoints;  // oldest first
  qint64 maxDataPoints = kMaxDataPoints;

  // A copy with `point` appended, cut to the newest 50.
  MarketChartEntity addDataPoint(const ChartDataEntity& point) const;
  bool operator==(const MarketChartEntity&) const = default;
};

}  // namespace qv::exchange

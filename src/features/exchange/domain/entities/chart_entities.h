#pragma once
// The exchange chart's vocabulary: timeframes, the chart type and the plain price
// points the chart state holders draw.

#include <QDateTime>
#include <QList>
#include <QString>

namespace qv::exchange {

// Listed in the order of their index; `oneHour` is the default everywhere.
enum class ChartTimeframe {
  oneMinute,
  threeMinutes,
  fiveMinutes,
  fifteenMinutes,
  thirtyMinutes,
  oneHour,
  twoHours,
  fourHours,
  sixHours,
  eightHours,
  twelveHours,
  oneDay,
  threeDays,
  oneWeek,
  oneMonth,
};

inline constexpr ChartTimeframe kDefaultChartTimeframe = ChartTimeframe::oneHour;

// The value sent to the backend and used in the socket's candle keys: "1h";
// a month is "1M", a minute "1m".
QString chartTimeframeInterval(ChartTimeframe timeframe);
// "ChartTimeframe.oneHour".
QString chartTimeframeText(ChartTimeframe timeframe);
QList<ChartTimeframe> allChartTimeframes();

enum class ChartType { candlestick };
// "ChartType.candlestick".
QString chartTypeText(ChartType type);

// One candle without its volume; `time` in local time.
struct ChartDataPoint {
  QDateTime time;
  double open = 0;
  double high = 0;
  double low = 0;
  double close = 0;

  bool operator==(const ChartDataPoint&) const = default;
};

// A price series and its volumes, one volume per point in the same order.
struct ChartWithVolumeData {
  QList<ChartDataPoint> points;
  QList<double> volumes;

  bool operator==(const ChartWithVolumeData&) const = default;
};

}  // namespace qv::exchange

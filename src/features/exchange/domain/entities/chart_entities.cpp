/*
 * Gives chart timeframes their interval codes and names from one table, and lists the timeframes
 * by walking that table. Lookups and listing both cast between the enumeration's value and a row
 * index, so a new timeframe needs its row at the matching position.
 */
#include "features/exchange/domain/entities/chart_entities.h"

#include <array>
#include <utility>

namespace qv::exchange {

namespace {

struct TimeframeNames {
  const char* name;
  const char* interval;
};

// Indexed by the enumeration's value.
constexpr std::array<TimeframeNames, 15> kTimeframeNames{{
    {"oneMinute", "1m"},
    {"threeMinutes", "3m"},
    {"fiveMinutes", "5m"},
    {"fifteenMinutes", "15m"},
    {"thirtyMinutes", "30m"},
    {"oneHour", "1h"},
    {"twoHours", "2h"},
    {"fourHours", "4h"},
    {"sixHours", "6h"},
    {"eightHours", "8h"},
    {"twelveHours", "12h"},
    {"oneDay", "1d"},
    {"threeDays", "3d"},
    {"oneWeek", "1w"},
    {"oneMonth", "1M"},
}};

// at() throws std::out_of_range for a value past the last row.
const TimeframeNames& namesOf(ChartTimeframe timeframe) {
  return kTimeframeNames.at(static_cast<std::size_t>(timeframe));
}

}  // namespace

QString chartTimeframeInterval(ChartTimeframe timeframe) {
  return QString::fromLatin1(namesOf(timeframe).interval);
}

QString chartTimeframeText(ChartTimeframe timeframe) {
  return QStringLiteral("ChartTimeframe.") + QString::fromLatin1(namesOf(timeframe).name);
}

QList<ChartTimeframe> allChartTimeframes() {
  QList<ChartTimeframe> all;
  for (std::size_t i = 0; i < kTimeframeNames.size(); ++i) all.append(static_cast<ChartTimeframe>(i));
  return all;
}

// The argument is ignored, so the text is the same for any chart type.
QString chartTypeText(ChartType) {
  return QStringLiteral("ChartType.candlestick");
}

}  // namespace qv::exchange

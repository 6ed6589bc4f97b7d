#include "features/forex/chart/domain/forex_chart_interval.h"

namespace qv {

const std::array<ForexChartInterval, 9>& ForexChartInterval::all() {
  static const std::array<ForexChartInterval, 9> intervals{{
      {QStringLiteral("M1"), QStringLiteral("1m"), 60'000LL},
      {QStringLiteral("M5"), QStringLiteral("5m"), 300'000LL},
      {QStringLiteral("M15"), QStringLiteral("15m"), 900'000LL},
      {QStringLiteral("M30"), QStringLiteral("30m"), 1'800'000LL},
      {QStringLiteral("H1"), QStringLiteral("1h"), 3'600'000LL},
      {QStringLiteral("H4"), QStringLiteral("4h"), 14'400'000LL},
      {QStringLiteral("D1"), QStringLiteral("1d"), 86'400'000LL},
      {QStringLiteral("W1"), QStringLiteral("1w"), 604'800'000LL},
      {QStringLiteral("MN"), QStringLiteral("1M"), 2'592'000'000LL},
  }};
  return intervals;
}

qint64 ForexChartInterval::liveBucketStart(qint64 timeMs) const {
  if (durationMs <= 0) return timeMs;
  qint64 rest = timeMs % durationMs;
  if (rest < 0) rest += durationMs;
  return timeMs - rest;
}

std::optional<ForexChartInterval> matchInterval(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  const QString upper = text.toUpper();
  for (const auto& interval : ForexChartInterval::all()) {
    if (interval.api == text) return interval;
    if (interval.label.toUpper() == upper) return interval;
  }
  return std::nullopt;
}

}  // namespace qv

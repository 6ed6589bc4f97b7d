#pragma once
// The chart's timeframes. The request string (`api`) is what the history fetch
// receives and what the terminal session stores; the label is what the user sees.

#include <QString>
#include <array>
#include <optional>

namespace qv {

struct ForexChartInterval {
  QString label;
  QString api;
  qint64 durationMs = 0;

  // Start of the live bar that holds `timeMs`. Bars count from the epoch, so D1
  // bars start at 00:00 UTC, W1 bars on Thursdays 00:00 UTC and MN bars are
  // 30-day spans rather than calendar months. Every live bucket goes through here,
  // so anchoring W1 and MN elsewhere is a change to this function alone.
  qint64 liveBucketStart(qint64 timeMs) const;

  bool operator==(const ForexChartInterval&) const = default;

  // The nine timeframes in the order of the radial wheel.
  static const std::array<ForexChartInterval, 9>& all();
  static constexpr int kDefaultIndex = 2;
  static const ForexChartInterval& defaultInterval() { return all()[kDefaultIndex]; }
};

// The timeframe a stored or passed interval text names: the request string exactly
// first ("1m" the minute, "1M" the month), then the label in any letter case.
std::optional<ForexChartInterval> matchInterval(const QString& text);

}  // namespace qv

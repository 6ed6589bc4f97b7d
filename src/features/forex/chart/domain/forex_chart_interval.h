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

  // Start of the live bar that holds `timeMs`. M1 to D1 bars count from the
  // epoch (D1 bars start at 00:00 UTC). W1 and MN bars follow the newest bar
  // `anchorMs` (weekly bars on the feed's weekday, monthly ones on the same day
  // of each calendar month, the month's last day when shorter): a time before the
  // anchor gives a start before it, a later one the last anchor + k steps not
  // after it. Without an anchor W1 and MN count from the epoch too.
  qint64 liveBucketStart(qint64 timeMs, std::optional<qint64> anchorMs = std::nullopt) const;
  // The start `steps` bars after `startMs`: calendar months for MN, fixed
  // durations otherwise.
  qint64 liveBucketAfter(qint64 startMs, int steps) const;
  bool isCalendarMonthly() const { return api == QStringLiteral("1M"); }
  bool isAnchored() const { return isCalendarMonthly() || api == QStringLiteral("1w"); }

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

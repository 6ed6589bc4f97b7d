/*
 * Holds the fixed timeframe table and computes where live bars start. Fixed-length bars come from
 * remainder arithmetic, counted from the epoch or from an anchor bar, while monthly bars go
 * through UTC calendar dates because months differ in length. A stored interval text is resolved
 * against the same table.
 */
#include "features/forex/chart/domain/forex_chart_interval.h"

#include <QDateTime>
#include <algorithm>

namespace qv {

const std::array<ForexChartInterval, 9>& ForexChartInterval::all() {
  // The order matters beyond display: kDefaultIndex picks M15 by its position.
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

namespace {

qint64 epochBucketStart(qint64 timeMs, qint64 durationMs) {
  if (durationMs <= 0) return timeMs;
  qint64 rest = timeMs % durationMs;
  // A C++ remainder takes the sign of the dividend, so a time before 1970 needs this to round
  // down: -1 in one-minute bars gives -60000, not 0.
  if (rest < 0) rest += durationMs;
  return timeMs - rest;
}

qint64 addCalendarMonths(qint64 startMs, int months) {
  // QDate::addMonths keeps the day, or takes the month's last day when it is shorter.
  const QDateTime start = QDateTime::fromMSecsSinceEpoch(startMs, Qt::UTC);
  return QDateTime(start.date().addMonths(months), start.time(), Qt::UTC).toMSecsSinceEpoch();
}

}  // namespace

qint64 ForexChartInterval::liveBucketAfter(qint64 startMs, int steps) const {
  if (isCalendarMonthly()) return addCalendarMonths(startMs, steps);
  return startMs + qint64(steps) * durationMs;
}

qint64 ForexChartInterval::liveBucketStart(qint64 timeMs, std::optional<qint64> anchorMs) const {
  if (!anchorMs || !isAnchored() || durationMs <= 0) return epochBucketStart(timeMs, durationMs);
  const qint64 anchor = *anchorMs;
  // Before the newest bar: a start before it, which the series ignores.
  if (timeMs < anchor) return epochBucketStart(timeMs, durationMs);
  // A weekly bar starts whole durations after the anchor: a time 10 days past it gives the anchor
  // plus 7 days.
  if (!isCalendarMonthly()) return timeMs - (timeMs - anchor) % durationMs;
  // A first guess from the mean month length, then exact steps around it.
  int steps = int((timeMs - anchor) / 2'629'746'000LL);
  while (steps > 0 && addCalendarMonths(anchor, steps) > timeMs) --steps;
  while (addCalendarMonths(anchor, steps + 1) <= timeMs) ++steps;
  // Counted from the anchor in one go, because adding month by month would lose the day: 31
  // January leads to 28 February and then 31 March, not 28 March.
  return addCalendarMonths(anchor, steps);
}

std::optional<ForexChartInterval> matchInterval(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  const QString upper = text.toUpper();
  for (const auto& interval : ForexChartInterval::all()) {
    // Letter case decides here, so "1M" passes the M1 entry and reaches MN.
    if (interval.api == text) return interval;
    if (interval.label.toUpper() == upper) return interval;
  }
  return std::nullopt;
}

}  // namespace qv

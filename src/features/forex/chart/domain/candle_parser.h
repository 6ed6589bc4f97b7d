#pragma once
// Turns raw history rows into a clean candle series.
//
// A row is a list: time, open, high, low, close and an optional volume. Items may be
// numbers or numeric text; the time may also be ISO-8601 text. Malformed rows are
// skipped silently; the feed's stray ticks (far-off closes, gapped opens and
// runaway wicks) are tamed so one bad print does not flatten the whole chart.

#include <optional>

#include "core/json/json_reader.h"
#include "features/forex/chart/domain/candle.h"

namespace qv {

class CandleParser {
 public:
  CandleParser() = delete;

  // A number item, or any other item read as decimal text; none when that fails.
  static std::optional<double> number(const Json* item);
  // Epoch milliseconds: numbers are truncated, integer text read as such, other text
  // as an ISO-8601 date-time (local time without a zone). Whole numbers below
  // 100,000,000,000 are seconds.
  static std::optional<qint64> timestamp(const Json* item);
  // Candles ascending by time, one per time (a later row wins).
  static CandleList parse(const Json& rows);

  static constexpr qint64 kSecondsBelow = 100'000'000'000LL;
  static constexpr double kOutlierShare = 0.35;
};

}  // namespace qv

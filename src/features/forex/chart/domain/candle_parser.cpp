/*
 * Converts JSON history rows into candles in two passes. The first reads and checks each row and
 * collects the candles in a map keyed by time, which both sorts them and settles duplicates. The
 * second needs at least three candles: it measures closes against their median, then repairs opens
 * and wicks, each bar leaning on the one accepted before it. Shorter series come back after the
 * first pass alone.
 */
#include "features/forex/chart/domain/candle_parser.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace qv {

namespace {

std::optional<qint64> fromEpochValue(qint64 n) {
  if (n >= CandleParser::kSecondsBelow) return n;
  qint64 ms = 0;
  // Values here lie below kSecondsBelow, so only a hugely negative one can overflow; 1,700,000,000
  // becomes 1,700,000,000,000.
  if (__builtin_mul_overflow(n, qint64(1000), &ms)) return std::nullopt;
  return ms;
}

const Json* itemAt(const Json& row, size_t index) {
  return index < row.size() ? &row[index] : nullptr;
}

}  // namespace

std::optional<double> CandleParser::number(const Json* item) {
  if (item && item->is_number()) return item->get<double>();
  return json::numberOrNull(item);
}

std::optional<qint64> CandleParser::timestamp(const Json* item) {
  if (item && item->is_number()) {
    if (item->is_number_integer()) {
      // Larger unsigned values do not fit qint64 and would turn negative in the conversion below.
      if (item->is_number_unsigned() && item->get<quint64>() > quint64(INT64_MAX)) return std::nullopt;
      return fromEpochValue(item->get<qint64>());
    }
    const double d = std::trunc(item->get<double>());
    // Out of range for 64 bits: no time at all rather than an undefined one.
    if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18) return std::nullopt;
    return fromEpochValue(static_cast<qint64>(d));
  }
  const QString text = item ? json::text(item).trimmed() : QString();
  bool ok = false;
  const qint64 n = text.toLongLong(&ok);
  if (ok) return fromEpochValue(n);
  const auto parsed = json::parseIsoDateTime(text);
  if (!parsed) return std::nullopt;
  return parsed->toMSecsSinceEpoch();
}

CandleList CandleParser::parse(const Json& rows) {
  if (!rows.is_array()) return {};
  std::map<qint64, Candle> byTime;
  for (const Json& row : rows) {
    if (!row.is_array() || row.size() < 5) continue;
    const auto t = timestamp(&row[0]);
    const auto o = number(&row[1]);
    const auto h = number(&row[2]);
    const auto l = number(&row[3]);
    const auto c = number(&row[4]);
    const auto v = number(itemAt(row, 5));
    if (!t || !o || !h || !l || !c) continue;
    if (!std::isfinite(*o) || !std::isfinite(*h) || !std::isfinite(*l) || !std::isfinite(*c)) continue;
    if (*o <= 0 || *c <= 0) continue;
    // The high and low are widened to enclose the body, so later steps can rely on low <= open,
    // close <= high.
    const double high = std::max(*h, std::max(*o, *c));
    // A low of zero or less counts as absent and falls back to the lower end of the body.
    double low = *l > 0 ? *l : std::min(*o, *c);
    low = std::min(low, std::min(*o, *c));
    byTime[*t] = Candle{*t, *o, high, low, *c, v.value_or(0)};
  }

  CandleList sorted;
  sorted.reserve(qsizetype(byTime.size()));
  for (const auto& [time, candle] : byTime) sorted.append(candle);
  if (sorted.size() < 3) return sorted;

  std::vector<double> closes;
  closes.reserve(size_t(sorted.size()));
  for (const auto& candle : sorted) closes.push_back(candle.close);
  std::sort(closes.begin(), closes.end());
  // With an even count this is the upper of the two middle closes. The median is used since a few
  // wild closes barely shift it, unlike a mean.
  const double median = closes[closes.size() / 2];

  CandleList result;
  result.reserve(sorted.size());
  for (const auto& candle : sorted) {
    const double c = candle.close;
    if (median > 0 && std::abs(c - median) / median > kOutlierShare) continue;
    double o = candle.open;
    // The previous close comes from the result, so a dropped outlier never serves as reference.
    // The first kept bar has none and keeps its open.
    if (!result.isEmpty()) {
      // An open far from the previous close while the bar itself barely moved is a
      // stray print: the bar opens where the last one closed.
      const double previous = result.last().close;
      const double gap = std::abs(o - previous) / previous;
      const double move = std::abs(c - previous) / previous;
      // Previous close 1.1000, open 1.1110, close 1.1022: the gap is 0.01 and the move 0.002,
      // below 0.0045, so the bar opens at 1.1000.
      if (gap > 0.006 && move < 0.45 * gap) {
        o = previous;
      } else if (std::abs(o - c) / c > 0.04) {
        o = previous;
      }
    }
    const double top = std::max(o, c);
    const double bottom = std::min(o, c);
    // Each wick may reach four bodies beyond the body; the share of the close keeps wicks on bars
    // with little or no body. At close 1.1000 a body of 0.0020 allows 0.0080, an empty one
    // 0.00495.
    const double cap = std::max(4 * (top - bottom), 0.0045 * c);
    const double high = std::min(std::max(candle.high, top), top + cap);
    const double low = std::max(std::min(candle.low, bottom), bottom - cap);
    result.append(Candle{candle.time, o, high, low, c, candle.volume});
  }
  return result;
}

}  // namespace qv

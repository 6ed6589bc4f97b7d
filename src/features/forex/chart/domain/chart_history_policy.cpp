/*
 * Answers how much history to ask for and which price to take from a tick. The amounts come from
 * one table row per timeframe, looked up by its request string; window starts and page sizes are
 * derived from that row.
 */
#include "features/forex/chart/domain/chart_history_policy.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

struct PolicyRow {
  const char16_t* api;
  qint64 intervalMs;
  int initialBars;
  int maxBars;
};

constexpr PolicyRow kRows[] = {
    {u"1m", 60'000, 360, 2500},       {u"5m", 300'000, 360, 2500},     {u"15m", 900'000, 360, 2500},
    {u"30m", 1'800'000, 384, 2500},   {u"1h", 3'600'000, 504, 2500},   {u"2h", 7'200'000, 360, 2500},
    {u"4h", 14'400'000, 1080, 4000},  {u"1d", 86'400'000, 1845, 2190}, {u"1w", 604'800'000, 272, 416},
    {u"1M", 2'592'000'000, 120, 240},
};
// Unknown timeframes are treated as hourly bars.
constexpr PolicyRow kOther{u"", 3'600'000, 360, 2500};

const PolicyRow& rowFor(const QString& api) {
  for (const auto& row : kRows) {
    // The comparison is case-sensitive, which keeps 1m (a minute) apart from 1M (30 days).
    if (api == QStringView(row.api)) return row;
  }
  return kOther;
}

}  // namespace

qint64 ChartHistoryPolicy::intervalMs(const QString& api) {
  return rowFor(api).intervalMs;
}

int ChartHistoryPolicy::initialBars(const QString& api) {
  return rowFor(api).initialBars;
}

qint64 ChartHistoryPolicy::fromMs(const QString& api, qint64 toMs, std::optional<int> bars) {
  const qint64 interval = intervalMs(api);
  if (bars) return toMs - qint64(*bars) * interval;
  qint64 span = qint64(initialBars(api)) * interval;
  // Up to four-hour bars the first window spans at least the floor, however few bars that takes;
  // an explicit bar count has already returned above and ignores it.
  if (interval <= 14'400'000) span = std::max(span, kFirstWindowFloorMs);
  return toMs - span;
}

std::optional<double> ChartHistoryPolicy::feedPrice(double price, std::optional<double> bid,
                                                    std::optional<double> ask) {
  // A NaN, infinite or non-positive price falls through to the quotes: bid 1.1000 and ask 1.1002
  // give 1.1001, and a single positive side is used alone.
  if (std::isfinite(price) && price > 0) return price;
  if (bid && ask && *bid > 0 && *ask > 0) return (*bid + *ask) / 2;
  if (bid && *bid > 0) return *bid;
  if (ask && *ask > 0) return *ask;
  return std::nullopt;
}

int ChartHistoryPolicy::olderPageBars(const QString& api) {
  return std::min(initialBars(api), kRowsPerRequest);
}

qint64 ChartHistoryPolicy::historyStartGapMs(const QString& api) {
  return kLongestClosureMs + intervalMs(api);
}

int maxBars(const QString& api) {
  return rowFor(api).maxBars;
}

}  // namespace qv

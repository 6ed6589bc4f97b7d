#pragma once
// Static rules that size the chart's history windows, keyed by the request string
// of a timeframe (compared case-sensitively: "1M" is the month, "1m" the minute).

#include <QString>
#include <optional>

namespace qv {

class ChartHistoryPolicy {
 public:
  ChartHistoryPolicy() = delete;

  static qint64 intervalMs(const QString& api);
  // Bars of the first history window.
  static int initialBars(const QString& api);
  // Start of a window ending at `toMs`. With `bars` the window is exactly that many
  // bars (older pages); without, the first window, at least 5 days long for
  // timeframes up to 4 h.
  static qint64 fromMs(const QString& api, qint64 toMs, std::optional<int> bars = std::nullopt);
  // The price of a live tick that feeds the chart, or none.
  static std::optional<double> feedPrice(double price, std::optional<double> bid, std::optional<double> ask);

  // Bars of an older page: the first window's, but no more than one request
  // brings, so a backend that cuts a long window to its oldest rows leaves no gap.
  static int olderPageBars(const QString& api);
  // How far back from the oldest candle the history must come back empty before
  // it counts as the start: the longest the market closes, and a bar. A forex
  // feed has no bars while the market is closed, so a shorter empty window may
  // lie inside a weekend or a holiday.
  static qint64 historyStartGapMs(const QString& api);

  static constexpr qint64 kFirstWindowFloorMs = 432'000'000;  // 5 days
  // The most rows one history request asks for.
  static constexpr int kRowsPerRequest = 400;
  // A weekend with a holiday beside it: Friday 22:00 to Monday 22:00 UTC.
  static constexpr qint64 kLongestClosureMs = 3 * 86'400'000LL;
};

// The most candles the series keeps for a timeframe.
int maxBars(const QString& api);

}  // namespace qv

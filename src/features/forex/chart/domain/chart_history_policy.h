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

  static constexpr qint64 kFirstWindowFloorMs = 432'000'000;  // 5 days
};

// The most candles the series keeps for a timeframe.
int maxBars(const QString& api);

}  // namespace qv

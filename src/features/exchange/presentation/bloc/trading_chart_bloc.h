#pragma once
// The spot trading page's collapsible price chart: expanding loads the pair's
// last 100 hourly candles, then the market socket's one-hour candles keep the
// series live (the running hour replaced, a new hour appended, 100 kept);
// collapsing stops the feed, and a history answered after it is dropped.

#include <QList>
#include <QMetaObject>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include "core/json/json_reader.h"
#include "core/state/state_holder.h"
#include "features/exchange/domain/entities/chart_entities.h"

namespace qv {
class Clock;
}

namespace qv::exchange {

class GetTradingChartHistoryUseCase;
class TradingWebSocketService;

inline constexpr int kTradingChartPoints = 100;
inline constexpr qint64 kTradingChartSpanMs = 100LL * 3'600'000;  // 100 hours

struct TradingChartInitial {
  bool operator==(const TradingChartInitial&) const = default;
};
struct TradingChartLoading {
  QString symbol;
  bool operator==(const TradingChartLoading&) const = default;
};
struct TradingChartExpanded {
  QString symbol;
  QList<ChartDataPoint> chartData;  // oldest first
  ChartTimeframe timeframe = kDefaultChartTimeframe;
  double currentPrice = 0;  // the last point's close
  double priceChangePercent = 0;
  bool operator==(const TradingChartExpanded&) const = default;
};
struct TradingChartCollapsed {
  QString symbol;
  bool operator==(const TradingChartCollapsed&) const = default;
};
struct TradingChartError {
  QString message;
  QString symbol;
  bool operator==(const TradingChartError&) const = default;
};
using TradingChartState = std::variant<TradingChartInitial, TradingChartLoading, TradingChartExpanded,
                                       TradingChartCollapsed, TradingChartError>;

// Sets the pair the chart shows (the timeframe goes back to one hour).
struct TradingChartInitialized {
  QString symbol;
  bool operator==(const TradingChartInitialized&) const = default;
};
struct TradingChartExpansionToggled {
  bool operator==(const TradingChartExpansionToggled&) const = default;
};
struct TradingChartHistoryLoaded {
  QString symbol;
  ChartTimeframe timeframe = kDefaultChartTimeframe;
  bool operator==(const TradingChartHistoryLoaded&) const = default;
};
// Sets the timeframe of the next history load.
struct TradingChartTimeframeChanged {
  ChartTimeframe timeframe = kDefaultChartTimeframe;
  bool operator==(const TradingChartTimeframeChanged&) const = default;
};
struct TradingChartRealtimeDataReceived {
  qint64 timestamp = 0;  // milliseconds since the epoch
  double open = 0;
  double high = 0;
  double low = 0;
  double close = 0;
  bool operator==(const TradingChartRealtimeDataReceived&) const = default;
};
struct TradingChartReset {
  bool operator==(const TradingChartReset&) const = default;
};
using TradingChartEvent =
    std::variant<TradingChartInitialized, TradingChartExpansionToggled, TradingChartHistoryLoaded,
                 TradingChartTimeframeChanged, TradingChartRealtimeDataReceived, TradingChartReset>;

// (last close - first open) / first open * 100; 0 for no points or a first open of 0.
double seriesChangePercent(const QList<ChartDataPoint>& points);
// The candle of a socket map: none when its "stream" does not name the interval
// ("1h" by default), a value is missing, "timestamp" is not an integer or a price
// is not a float. A map without "stream" is taken.
std::optional<TradingChartRealtimeDataReceived> liveCandleOf(const Json& map,
                                                             const QString& interval = QStringLiteral("1h"));
// The series with the candle, kept in time order: a candle of an hour held
// replaces that hour, another goes in at its hour with the oldest dropped past
// 100. An empty series stays empty.
QList<ChartDataPoint> withLiveCandle(QList<ChartDataPoint> series, const TradingChartRealtimeDataReceived& candle);

class TradingChartBloc : public Bloc<TradingChartEvent, TradingChartState> {
 public:
  TradingChartBloc(std::shared_ptr<GetTradingChartHistoryUseCase> history,
                   std::shared_ptr<TradingWebSocketService> socket, Clock& clock);

  const QString& currentSymbol() const { return currentSymbol_; }
  ChartTimeframe currentTimeframe() const { return currentTimeframe_; }
  bool isExpanded() const { return isExpanded_; }
  bool followsSocket() const { return static_cast<bool>(candleSubscription_); }

 protected:
  QCoro::Task<void> handle(TradingChartEvent event) override;
  void onClosed() override;

 private:
  void toggle();
  QCoro::Task<void> loadHistory(TradingChartHistoryLoaded request);
  void subscribeToSocket();
  void cancelSubscriptions();

  std::shared_ptr<GetTradingChartHistoryUseCase> history_;
  std::shared_ptr<TradingWebSocketService> socket_;
  Clock& clock_;
  QString currentSymbol_;
  ChartTimeframe currentTimeframe_ = kDefaultChartTimeframe;
  bool isExpanded_ = false;
  QList<ChartDataPoint> cachedSeries_;  // a quick re-expand; nothing fills it yet
  bool cacheLoaded_ = false;
  quint64 historyRequest_ = 0;  // moved on by every expand, collapse and reset
  QMetaObject::Connection tickerSubscription_;
  QMetaObject::Connection candleSubscription_;
};

}  // namespace qv::exchange

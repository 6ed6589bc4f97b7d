#pragma once
// The full exchange chart: pair, timeframe, chart type, indicators and volumes,
// loaded from the chart history and kept live from the market socket's ticker and
// candles of the pair. Failures end in ChartError; cleanup and close drop the feeds.

#include <QList>
#include <QMetaObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <variant>

#include "core/errors/failures.h"
#include "core/state/state_holder.h"
#include "features/exchange/domain/entities/chart_entities.h"
#include "features/exchange/domain/entities/market_entities.h"

namespace qv::exchange {

class GetChartHistoryUseCase;
class GetChartWithVolumeUseCase;
class GetRealtimeTickerUseCase;
class RealtimeTickerFeed;
class TradingWebSocketService;

inline constexpr int kChartPointLimit = 100;

struct ChartInitial {
  bool operator==(const ChartInitial&) const = default;
};
struct ChartLoading {
  bool operator==(const ChartLoading&) const = default;
};
struct ChartLoaded {
  QString symbol;
  ChartTimeframe timeframe = kDefaultChartTimeframe;
  ChartType chartType = ChartType::candlestick;
  QStringList activeIndicators;  // sorted
  QList<ChartDataPoint> points;  // oldest first
  QList<double> volumes;         // one per point; empty after a history load
  bool showVolume = true;
  bool isRealtime = false;
  std::optional<double> lastPrice;  // the pair's last ticker price
  bool isMainChart = true;
  bool operator==(const ChartLoaded&) const = default;
};
struct ChartError {
  Failure failure = ServerFailure(QString());
  bool operator==(const ChartError&) const = default;
};
using ChartState = std::variant<ChartInitial, ChartLoading, ChartLoaded, ChartError>;

// An empty symbol keeps the current pair.
struct ChartLoadRequested {
  QString symbol;
  bool operator==(const ChartLoadRequested&) const = default;
};
struct ChartHistoryLoadRequested {
  bool operator==(const ChartHistoryLoadRequested&) const = default;
};
struct ChartTimeframeChanged {
  ChartTimeframe timeframe = kDefaultChartTimeframe;
  bool operator==(const ChartTimeframeChanged&) const = default;
};
struct ChartTypeChanged {
  ChartType chartType = ChartType::candlestick;
  bool operator==(const ChartTypeChanged&) const = default;
};
struct ChartIndicatorToggled {
  QString indicator;
  bool operator==(const ChartIndicatorToggled&) const = default;
};
struct ChartRefreshRequested {
  bool operator==(const ChartRefreshRequested&) const = default;
};
struct ChartStartRealtimeRequested {
  bool operator==(const ChartStartRealtimeRequested&) const = default;
};
struct ChartStopRealtimeRequested {
  bool operator==(const ChartStopRealtimeRequested&) const = default;
};
struct ChartRealtimeDataReceived {
  qint64 timestamp = 0;  // milliseconds since the epoch
  double open = 0;
  double high = 0;
  double low = 0;
  double close = 0;
  double volume = 0;
  bool operator==(const ChartRealtimeDataReceived&) const = default;
};
struct ChartVolumeToggled {
  bool operator==(const ChartVolumeToggled&) const = default;
};
struct ChartMainStateChanged {
  bool isMainChart = true;
  bool operator==(const ChartMainStateChanged&) const = default;
};
struct ChartRealtimeTickerReceived {
  TickerEntity ticker;
  bool operator==(const ChartRealtimeTickerReceived&) const = default;
};
struct ChartSymbolChanged {
  QString symbol;
  bool operator==(const ChartSymbolChanged&) const = default;
};
struct ChartCleanupRequested {
  bool operator==(const ChartCleanupRequested&) const = default;
};
using ChartEvent =
    std::variant<ChartLoadRequested, ChartHistoryLoadRequested, ChartTimeframeChanged, ChartTypeChanged,
                 ChartIndicatorToggled, ChartRefreshRequested, ChartStartRealtimeRequested, ChartStopRealtimeRequested,
                 ChartRealtimeDataReceived, ChartVolumeToggled, ChartMainStateChanged, ChartRealtimeTickerReceived,
                 ChartSymbolChanged, ChartCleanupRequested>;

class ChartBloc : public Bloc<ChartEvent, ChartState> {
 public:
  ChartBloc(std::shared_ptr<GetRealtimeTickerUseCase> ticker, std::shared_ptr<GetChartHistoryUseCase> history,
            std::shared_ptr<GetChartWithVolumeUseCase> withVolume, std::shared_ptr<TradingWebSocketService> socket);
  ~ChartBloc() override;

  const QString& currentSymbol() const { return currentSymbol_; }
  ChartTimeframe currentTimeframe() const { return currentTimeframe_; }
  const QSet<QString>& activeIndicators() const { return activeIndicators_; }
  bool followsLiveData() const { return static_cast<bool>(candleSubscription_); }

 protected:
  QCoro::Task<void> handle(ChartEvent event) override;
  void onClosed() override;

 private:
  // Loads points and volumes; a failure ends in ChartError with `prefix` + its message.
  QCoro::Task<void> load(QString prefix);
  QCoro::Task<void> loadHistory();
  void startRealtime();
  void cancelLive();
  ChartLoaded loadedWith(QList<ChartDataPoint> points, QList<double> volumes) const;
  // The loaded state changed by `change`; nothing outside ChartLoaded.
  template <class Change>
  void updateLoaded(Change change);

  std::shared_ptr<GetRealtimeTickerUseCase> ticker_;
  std::shared_ptr<GetChartHistoryUseCase> history_;
  std::shared_ptr<GetChartWithVolumeUseCase> withVolume_;
  std::shared_ptr<TradingWebSocketService> socket_;
  QString currentSymbol_;
  ChartTimeframe currentTimeframe_ = kDefaultChartTimeframe;
  ChartType chartType_ = ChartType::candlestick;
  QSet<QString> activeIndicators_;
  bool showVolume_ = true;
  std::unique_ptr<RealtimeTickerFeed> tickerFeed_;
  QMetaObject::Connection tickerSubscription_;
  QMetaObject::Connection candleSubscription_;
};

// The series with the live candle: the running candle replaced (with its volume),
// a new one appended and the oldest dropped past 100.
void applyLiveCandle(QList<ChartDataPoint>& points, QList<double>& volumes, const ChartRealtimeDataReceived& candle);

}  // namespace qv::exchange

/*
 * Turns chart events into chart states: it loads history, applies display settings and merges live
 * data into the loaded chart. Symbol, timeframe, chart type, indicators and the volume switch are
 * kept in members, so loadedWith can restore them after a reload. Socket signals are not applied
 * directly; startRealtime turns them into events, so live candles and prices take the same path
 * through handle as user actions.
 */
#include "features/exchange/presentation/bloc/chart_bloc.h"

#include <algorithm>

#include "core/errors/exception_text.h"
#include "features/exchange/data/services/trading_web_socket_service.h"
#include "features/exchange/domain/usecases/chart_usecases.h"
#include "features/exchange/presentation/bloc/trading_chart_bloc.h"

namespace qv::exchange {

// The holder lives until its handlers finish (destroyWhenIdle), so members are
// safe to read after a wait.

namespace {

// A QSet has no fixed order. Sorting gives equal sets equal lists, so the state does not differ by
// hash order alone.
QStringList sortedIndicators(const QSet<QString>& set) {
  QStringList out(set.begin(), set.end());
  out.sort();
  return out;
}

}  // namespace

// Only the last point is compared. With a last point at 120000 ms, a candle stamped 120000
// replaces it, and one stamped 180000 is appended as a new point.
void applyLiveCandle(QList<ChartDataPoint>& points, QList<double>& volumes, const ChartRealtimeDataReceived& candle) {
  const ChartDataPoint point{QDateTime::fromMSecsSinceEpoch(candle.timestamp), candle.open, candle.high, candle.low,
                             candle.close};
  // Volumes are changed only while they pair one to one with the points, and this is checked
  // before the points change. A chart loaded without volumes keeps its empty list; an empty chart
  // counts as paired, 0 to 0.
  const bool withVolumes = volumes.size() == points.size();
  if (!points.isEmpty() && points.back().time.toMSecsSinceEpoch() == candle.timestamp) {
    points.back() = point;
    if (withVolumes) volumes.back() = candle.volume;
    return;
  }
  points.append(point);
  if (withVolumes) volumes.append(candle.volume);
  // Each call adds at most one point, so dropping the oldest one is enough to keep a list that was
  // within the limit there.
  if (points.size() > kChartPointLimit) {
    points.removeFirst();
    if (withVolumes) volumes.removeFirst();
  }
}

ChartBloc::ChartBloc(std::shared_ptr<GetRealtimeTickerUseCase> ticker, std::shared_ptr<GetChartHistoryUseCase> history,
                     std::shared_ptr<GetChartWithVolumeUseCase> withVolume,
                     std::shared_ptr<TradingWebSocketService> socket)
    : Bloc(ChartInitial{}),
      ticker_(std::move(ticker)),
      history_(std::move(history)),
      withVolume_(std::move(withVolume)),
      socket_(std::move(socket)) {}

ChartBloc::~ChartBloc() = default;

void ChartBloc::onClosed() {
  cancelLive();
}

// Can be called with nothing connected, since disconnecting an empty connection has no effect.
// startRealtime relies on this.
void ChartBloc::cancelLive() {
  QObject::disconnect(tickerSubscription_);
  QObject::disconnect(candleSubscription_);
  tickerSubscription_ = {};
  candleSubscription_ = {};
  tickerFeed_.reset();
}

// Fields not set here, such as the last price and the live flag, start from ChartLoaded's defaults
// after each load.
ChartLoaded ChartBloc::loadedWith(QList<ChartDataPoint> points, QList<double> volumes) const {
  ChartLoaded out;
  out.symbol = currentSymbol_;
  out.timeframe = currentTimeframe_;
  out.chartType = chartType_;
  out.activeIndicators = sortedIndicators(activeIndicators_);
  out.points = std::move(points);
  out.volumes = std::move(volumes);
  out.showVolume = showVolume_;
  return out;
}

// Does nothing unless a chart is loaded, so a live event that arrives during loading or after an
// error cannot replace that state. The change is made on a copy, which is then emitted as a new
// state.
template <class Change>
void ChartBloc::updateLoaded(Change change) {
  const auto* loaded = std::get_if<ChartLoaded>(&state());
  if (!loaded) return;
  ChartLoaded next = *loaded;
  change(next);
  emitState(std::move(next));
}

// A failed result and a thrown exception end in the same ChartError. For example, the prefix
// "Error during symbol change: " and the text "timeout" give "Error during symbol change:
// timeout".
QCoro::Task<void> ChartBloc::load(QString prefix) {
  QString error;
  try {
    auto task = withVolume_->call(GetChartHistoryParams{currentSymbol_, currentTimeframe_, {}, {}, kChartPointLimit});
    const Result<ChartWithVolumeData> data = co_await std::move(task);
    if (data) {
      emitState(loadedWith(data->points, data->volumes));
      co_return;
    }
    error = data.error().message();
  } catch (const std::exception& e) {
    error = errorMessageText(e);
  }
  emitState(ChartError{ServerFailure(prefix + error)});
}

QCoro::Task<void> ChartBloc::loadHistory() {
  QString error;
  try {
    auto task = history_->call(GetChartHistoryParams{currentSymbol_, currentTimeframe_, {}, {}, kChartPointLimit});
    const Result<QList<ChartDataPoint>> points = co_await std::move(task);
    if (points) {
      // The volume list is left empty, so live candles extend only the points of a non-empty
      // history.
      emitState(loadedWith(*points, {}));
      co_return;
    }
    error = points.error().message();
  } catch (const std::exception& e) {
    error = errorMessageText(e);
  }
  emitState(ChartError{ServerFailure("Failed to load chart history: " + error)});
}

void ChartBloc::startRealtime() {
  // Ends the earlier subscriptions first; otherwise a second start would deliver each candle
  // twice.
  cancelLive();
  tickerFeed_ = ticker_->call(currentSymbol_);
  tickerSubscription_ =
      QObject::connect(tickerFeed_.get(), &RealtimeTickerFeed::ticker, this,
                       [this](const TickerEntity& ticker) { add(ChartRealtimeTickerReceived{ticker}); });
  candleSubscription_ = QObject::connect(
      socket_.get(), &TradingWebSocketService::ohlcvStream, this,
      [this, interval = chartTimeframeInterval(currentTimeframe_)](const Json& map) {
        const auto candle = liveCandleOf(map, interval);
        if (!candle) return;
        const auto volume = map.find("volume");
        // A missing or non-numeric volume counts as 0, as reading it as a number would throw.
        const double v = volume != map.end() && volume->is_number() ? volume->get<double>() : 0.0;
        add(ChartRealtimeDataReceived{candle->timestamp, candle->open, candle->high, candle->low, candle->close, v});
      });
}

QCoro::Task<void> ChartBloc::handle(ChartEvent event) {
  if (const auto* request = std::get_if<ChartLoadRequested>(&event)) {
    // An empty symbol means a reload of the current one.
    if (!request->symbol.isEmpty()) currentSymbol_ = request->symbol;
    emitState(ChartLoading{});
    co_await load(QStringLiteral("Failed to load chart data: "));
  } else if (std::holds_alternative<ChartHistoryLoadRequested>(event)) {
    emitState(ChartLoading{});
    co_await loadHistory();
  } else if (const auto* change = std::get_if<ChartSymbolChanged>(&event)) {
    emitState(ChartLoading{});
    // Live data stops before the symbol changes, so candles of the old pair are not added to the
    // new chart. This branch does not start it again; that takes a ChartStartRealtimeRequested.
    cancelLive();
    currentSymbol_ = change->symbol;
    co_await load(QStringLiteral("Error during symbol change: "));
  } else if (const auto* timeframe = std::get_if<ChartTimeframeChanged>(&event)) {
    currentTimeframe_ = timeframe->timeframe;
    const bool wasLive = followsLiveData();
    emitState(ChartLoading{});
    co_await load(QStringLiteral("Failed to load chart data: "));
    // Candles of the old interval no longer fit: follow the new one.
    if (wasLive && std::holds_alternative<ChartLoaded>(state())) {
      startRealtime();
      updateLoaded([](ChartLoaded& s) { s.isRealtime = true; });
    }
  } else if (const auto* type = std::get_if<ChartTypeChanged>(&event)) {
    // Kept even when no chart is loaded, and then applied by the next load. The volume switch
    // below is instead ignored until a chart is there.
    chartType_ = type->chartType;
    updateLoaded([this](ChartLoaded& s) { s.chartType = chartType_; });
  } else if (const auto* indicator = std::get_if<ChartIndicatorToggled>(&event)) {
    QSet<QString> next = activeIndicators_;
    // remove returns true if the entry was present, so one call decides the toggle: "A" turns
    // {"A"} into an empty set, and "B" turns it into {"A", "B"}.
    if (!next.remove(indicator->indicator)) next.insert(indicator->indicator);
    activeIndicators_ = next;
    updateLoaded([&next](ChartLoaded& s) { s.activeIndicators = sortedIndicators(next); });
  } else if (std::holds_alternative<ChartVolumeToggled>(event)) {
    if (!std::holds_alternative<ChartLoaded>(state())) co_return;
    showVolume_ = !showVolume_;
    updateLoaded([this](ChartLoaded& s) { s.showVolume = showVolume_; });
  } else if (const auto* main = std::get_if<ChartMainStateChanged>(&event)) {
    updateLoaded([main](ChartLoaded& s) { s.isMainChart = main->isMainChart; });
  } else if (std::holds_alternative<ChartRefreshRequested>(event)) {
    if (!std::holds_alternative<ChartLoaded>(state())) co_return;
    // A refresh keeps the chart on screen; a failed one leaves it as it was.
    auto task = withVolume_->call(GetChartHistoryParams{currentSymbol_, currentTimeframe_, {}, {}, kChartPointLimit});
    const Result<ChartWithVolumeData> data = co_await std::move(task);
    if (data) {
      // Replaces only the data in the state found after the wait, so settings changed in the
      // meantime remain.
      updateLoaded([&data](ChartLoaded& s) {
        s.points = data->points;
        s.volumes = data->volumes;
      });
    }
  } else if (std::holds_alternative<ChartStartRealtimeRequested>(event)) {
    if (!std::holds_alternative<ChartLoaded>(state())) co_return;
    startRealtime();
    updateLoaded([](ChartLoaded& s) { s.isRealtime = true; });
  } else if (std::holds_alternative<ChartStopRealtimeRequested>(event)) {
    if (!std::holds_alternative<ChartLoaded>(state())) co_return;
    cancelLive();
    updateLoaded([](ChartLoaded& s) { s.isRealtime = false; });
  } else if (const auto* candle = std::get_if<ChartRealtimeDataReceived>(&event)) {
    updateLoaded([candle](ChartLoaded& s) { applyLiveCandle(s.points, s.volumes, *candle); });
  } else if (const auto* ticker = std::get_if<ChartRealtimeTickerReceived>(&event)) {
    updateLoaded([ticker](ChartLoaded& s) { s.lastPrice = ticker->ticker.last; });
  } else if (std::holds_alternative<ChartCleanupRequested>(event)) {
    cancelLive();
    // From here on a load request has to name a symbol, since an empty one would keep this cleared
    // value.
    currentSymbol_.clear();
  }
}

}  // namespace qv::exchange

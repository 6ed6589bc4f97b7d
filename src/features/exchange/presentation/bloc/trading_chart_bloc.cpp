/*
 * Runs the chart as a small state machine. Expanding without a cached series emits the loading
 * state and adds a history event; the answer becomes the expanded state, and only then are the
 * socket listeners connected, so live candles find a series to join. Candles come back as events
 * and pass through withLiveCandle(). historyRequest_ ties an answer to the expansion that asked
 * for it.
 */
#include "features/exchange/presentation/bloc/trading_chart_bloc.h"

#include <algorithm>

#include "core/errors/exception_text.h"
#include "core/time/clock.h"
#include "features/exchange/data/services/trading_web_socket_service.h"
#include "features/exchange/domain/usecases/chart_usecases.h"

namespace qv::exchange {

// The holder lives until its handlers finish (destroyWhenIdle), so members are
// safe to read after a wait.

double seriesChangePercent(const QList<ChartDataPoint>& points) {
  // Guards both front() on an empty list and a division by zero. A first open of 200 and a last
  // close of 210 give 5.
  if (points.isEmpty() || points.front().open == 0) return 0;
  return (points.back().close - points.front().open) / points.front().open * 100;
}

std::optional<TradingChartRealtimeDataReceived> liveCandleOf(const Json& map, const QString& interval) {
  if (!map.is_object()) return std::nullopt;
  if (const auto stream = map.find("stream"); stream != map.end()) {
    // The interval may stand anywhere in the stream's text; this is a substring search, not an
    // exact match.
    if (!stream->is_string() || stream->get_ref<const std::string&>().find(interval.toStdString()) == std::string::npos)
      return std::nullopt;
  }
  const auto timestamp = map.find("timestamp");
  if (timestamp == map.end() || !timestamp->is_number_integer()) return std::nullopt;
  TradingChartRealtimeDataReceived candle;
  // The JSON library stores signed and unsigned integers as separate kinds, and
  // is_number_integer() accepts both, so the stored kind is read before the conversion to qint64.
  candle.timestamp = timestamp->is_number_unsigned() ? qint64(timestamp->get<quint64>()) : timestamp->get<qint64>();
  for (const auto& [key, target] : {std::pair{"open", &candle.open}, std::pair{"high", &candle.high},
                                    std::pair{"low", &candle.low}, std::pair{"close", &candle.close}}) {
    const auto value = map.find(key);
    // One unusable price rejects the whole candle, so a half-filled one is not returned. A price
    // written as 100 parses as an integer and is refused, while 100.0 is taken.
    if (value == map.end() || !value->is_number_float()) return std::nullopt;
    *target = value->get<double>();
  }
  return candle;
}

// Works on its own copy, so the caller's list, such as the one in the current state, stays
// unchanged.
QList<ChartDataPoint> withLiveCandle(QList<ChartDataPoint> series, const TradingChartRealtimeDataReceived& candle) {
  if (series.isEmpty()) return series;
  const ChartDataPoint point{QDateTime::fromMSecsSinceEpoch(candle.timestamp), candle.open, candle.high, candle.low,
                             candle.close};
  // The series stays in time order: the feed may send again a candle of an hour already held.
  const auto at =
      std::lower_bound(series.begin(), series.end(), candle.timestamp,
                       [](const ChartDataPoint& p, qint64 time) { return p.time.toMSecsSinceEpoch() < time; });
  // The search gives the first point not earlier than the candle. With points at times 1, 2 and 4,
  // a candle at 2 replaces the second, one at 3 goes in before 4, and one at 5 goes to the end.
  if (at != series.end() && at->time.toMSecsSinceEpoch() == candle.timestamp) {
    *at = point;
  } else {
    series.insert(at, point);
    // A call adds at most one point, so one removal is enough for a series that was within the
    // limit. A candle older than a full series goes in first and is removed again at once.
    if (series.size() > kTradingChartPoints) series.removeFirst();
  }
  return series;
}

// The clock is kept by reference, so it must outlive the holder.
TradingChartBloc::TradingChartBloc(std::shared_ptr<GetTradingChartHistoryUseCase> history,
                                   std::shared_ptr<TradingWebSocketService> socket, Clock& clock)
    : Bloc(TradingChartInitial{}), history_(std::move(history)), socket_(std::move(socket)), clock_(clock) {}

void TradingChartBloc::onClosed() {
  cancelSubscriptions();
}

// Clears the handles too, so followsSocket() answers false. It may run when nothing is connected.
void TradingChartBloc::cancelSubscriptions() {
  QObject::disconnect(tickerSubscription_);
  QObject::disconnect(candleSubscription_);
  tickerSubscription_ = {};
  candleSubscription_ = {};
}

void TradingChartBloc::subscribeToSocket() {
  cancelSubscriptions();  // never two listeners of a kind
  tickerSubscription_ = QObject::connect(socket_.get(), &TradingWebSocketService::chartTickerStream, this,
                                         [](const MarketDataEntity&) {});
  candleSubscription_ =
      QObject::connect(socket_.get(), &TradingWebSocketService::ohlcvStream, this, [this](const Json& map) {
        if (const auto candle = liveCandleOf(map)) add(*candle);
      });
}

QCoro::Task<void> TradingChartBloc::handle(TradingChartEvent event) {
  if (const auto* init = std::get_if<TradingChartInitialized>(&event)) {
    // Emits nothing and asks for no history; the next toggle() uses the pair.
    currentSymbol_ = init->symbol;
    currentTimeframe_ = kDefaultChartTimeframe;
  } else if (const auto* timeframe = std::get_if<TradingChartTimeframeChanged>(&event)) {
    currentTimeframe_ = timeframe->timeframe;
  } else if (std::holds_alternative<TradingChartExpansionToggled>(event)) {
    toggle();
  } else if (auto* request = std::get_if<TradingChartHistoryLoaded>(&event)) {
    co_await loadHistory(std::move(*request));
  } else if (const auto* candle = std::get_if<TradingChartRealtimeDataReceived>(&event)) {
    // A candle that arrives while the chart is collapsed, loading or in error has no series to
    // join and is dropped.
    if (const auto* expanded = std::get_if<TradingChartExpanded>(&state())) {
      TradingChartExpanded next = *expanded;
      next.chartData = withLiveCandle(expanded->chartData, *candle);
      // The newest hour's close: an earlier hour sent again does not set the price.
      if (!next.chartData.isEmpty()) next.currentPrice = next.chartData.back().close;
      // Computed again over the whole series, because dropping the oldest point also changes the
      // open that the percentage starts from.
      next.priceChangePercent = seriesChangePercent(next.chartData);
      emitState(std::move(next));
    }
  } else if (std::holds_alternative<TradingChartReset>(event)) {
    // Moving the number on makes loadHistory() drop an answer still out, which would otherwise
    // replace the initial state. The pair is kept for a later expansion.
    ++historyRequest_;
    isExpanded_ = false;
    currentTimeframe_ = kDefaultChartTimeframe;
    cancelSubscriptions();
    emitState(TradingChartInitial{});
  }
}

void TradingChartBloc::toggle() {
  ++historyRequest_;  // a history still out belongs to the chart as it was
  isExpanded_ = !isExpanded_;
  if (!isExpanded_) {
    cancelSubscriptions();
    emitState(TradingChartCollapsed{currentSymbol_});
  } else if (cacheLoaded_ && !cachedSeries_.isEmpty()) {
    emitState(TradingChartExpanded{currentSymbol_, cachedSeries_, currentTimeframe_, cachedSeries_.back().close,
                                   seriesChangePercent(cachedSeries_)});
    subscribeToSocket();
  } else {
    emitState(TradingChartLoading{currentSymbol_});
    // The event carries the pair and timeframe of this moment, so a later change of either does
    // not alter this request.
    add(TradingChartHistoryLoaded{currentSymbol_, currentTimeframe_});
  }
}

QCoro::Task<void> TradingChartBloc::loadHistory(TradingChartHistoryLoaded request) {
  // Taken before the wait and compared after it. If it is 1 here, a collapse makes historyRequest_
  // 2 and opening again makes it 3, so the old answer is dropped in both cases.
  const quint64 asked = historyRequest_;
  QString unexpected;
  try {
    // The span reaches back 360,000,000 ms from now, which is 100 hours and so one hour for each
    // of the 100 points.
    const qint64 to = clock_.nowMs();
    const GetTradingChartHistoryParams params{request.symbol, request.timeframe, to - kTradingChartSpanMs, to,
                                              kTradingChartPoints};
    auto task = history_->call(params);
    const Result<QList<ChartDataPoint>> points = co_await std::move(task);
    // Collapsed (or reset, or opened anew) while it was out: the answer is not the chart's any more.
    if (asked != historyRequest_) co_return;
    if (!points) {
      emitState(TradingChartError{"Failed to load chart data: " + points.error().message(), currentSymbol_});
    } else if (points->isEmpty()) {
      // An empty answer is shown as an error, which also keeps back() below from running on an
      // empty list.
      emitState(TradingChartError{QStringLiteral("No chart data available for this timeframe"), currentSymbol_});
    } else {
      emitState(TradingChartExpanded{request.symbol, *points, request.timeframe, points->back().close,
                                     seriesChangePercent(*points)});
      // A holder closed during the wait gets no listeners, as they would undo the cancelling in
      // onClosed().
      if (!isClosed()) subscribeToSocket();
    }
    co_return;
  } catch (const std::exception& e) {
    unexpected = errorMessageText(e);
  }
  // Reached only after an exception, since the try block's own paths return. The check is repeated
  // because a failed request that is no longer current must not replace the newer state.
  if (asked == historyRequest_)
    emitState(TradingChartError{"Unexpected error loading chart: " + unexpected, currentSymbol_});
}

}  // namespace qv::exchange

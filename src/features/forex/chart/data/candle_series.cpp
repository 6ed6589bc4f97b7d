#include "features/forex/chart/data/candle_series.h"

#include <QPointer>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/errors/exceptions.h"
#include "core/utils/symbol_text.h"
#include "features/forex/chart/domain/candle_parser.h"
#include "features/forex/chart/domain/chart_history_policy.h"

namespace qv {

CandleSeries::CandleSeries(QString symbol, ForexChartInterval interval, FetchHistory fetchHistory, Clock& clock,
                           ChartHistoryCache& cache, QObject* parent)
    : QObject(parent),
      symbol_(std::move(symbol)),
      interval_(std::move(interval)),
      fetch_(std::move(fetchHistory)),
      clock_(clock),
      cache_(cache),
      tickTimer_(clock.createTimer()) {
  connect(tickTimer_.get(), &ClockTimer::timeout, this, &CandleSeries::takePendingTick);
}

CandleSeries::~CandleSeries() {
  dispose();
}

void CandleSeries::dispose() {
  if (disposed_) return;
  disposed_ = true;
  tickTimer_->stop();
  pendingTick_.reset();
  ++generation_;
}

void CandleSeries::setRightOffset(double offset) {
  if (offset == rightOffset_) return;
  rightOffset_ = offset;
  emit changed();
}

VisibleSlice CandleSeries::visibleSlice(double width, double spacing) const {
  return ChartWindow{spacing, rightOffset_, 5, std::nullopt}.visibleSlice(candles_, width);
}

PriceRange CandleSeries::visiblePriceRange(QSizeF size, double spacing, int digits,
                                           std::optional<double> draggedPrice) const {
  return ChartWindow{spacing, rightOffset_, digits, draggedPrice}.visiblePriceRange(candles_, size);
}

void CandleSeries::setTick(std::optional<ChartTick> tick) {
  tick_ = tick;
  scheduleLiveTick(std::move(tick));
}

QCoro::Task<void> CandleSeries::loadInitial() {
  if (disposed_) co_return;
  QPointer<CandleSeries> self(this);
  const int generation = ++generation_;
  candles_.clear();
  loading_ = true;
  loadingOlder_ = false;
  error_.reset();
  historyStart_.reset();
  rightOffset_ = 0;
  emit loadStarted();
  emit changed();

  const qint64 now = clock_.nowMs();
  const qint64 fromMs = ChartHistoryPolicy::fromMs(interval_.api, now);
  try {
    Json rows = co_await loadCached(fromMs, now);
    if (!self || !isCurrent(generation)) co_return;
    candles_ = CandleParser::parse(rows);
    loading_ = false;
    emit changed();
  } catch (...) {
    const QString text = errorText(std::current_exception());
    if (!self || !isCurrent(generation)) co_return;
    loading_ = false;
    error_ = message(text);
    emit changed();
    co_return;
  }
  if (self && isCurrent(generation)) scheduleLiveTick(tick_);
}

QCoro::Task<Json> CandleSeries::loadCached(qint64 fromMs, qint64 toMs) {
  const QString key = ChartHistoryCache::keyFor(symbol_, interval_.api, fromMs, toMs, clock_.nowMs());
  // Neither the cache nor the local copies below depend on this series staying alive.
  ChartHistoryCache& cache = cache_;
  if (auto cached = cache.read(key)) co_return std::move(*cached);
  const FetchHistory fetch = fetch_;
  if (!fetch) throw std::logic_error("No history source");
  Json rows = co_await fetch(interval_.api, fromMs, toMs);
  cache.put(key, rows);
  co_return rows;
}

QCoro::Task<void> CandleSeries::loadOlder() {
  if (disposed_ || loadingOlder_ || candles_.isEmpty()) co_return;
  // At the cap every candle of an older page would be trimmed away at once.
  if (candles_.size() >= maxBars(interval_.api)) co_return;
  // The history before this candle came back empty: asking again brings nothing.
  if (historyStart_ == candles_.first().time) co_return;
  QPointer<CandleSeries> self(this);
  const int generation = generation_;
  loadingOlder_ = true;
  emit changed();

  const QString api = interval_.api;
  const int bars = ChartHistoryPolicy::olderPageBars(api);
  const qint64 oldest = candles_.first().time;
  qint64 toMs = oldest - 1;
  try {
    // An empty window may lie inside a closed market: the next one further back
    // is asked, one at a time, until one brings candles or the empty stretch is
    // longer than the market ever closes.
    for (;;) {
      const qint64 fromMs = ChartHistoryPolicy::fromMs(api, toMs, bars);
      const Json rows = co_await loadCached(fromMs, toMs);
      if (!self || !isCurrent(generation)) co_return;
      CandleList older = CandleParser::parse(rows);
      // Only candles before the oldest one belong in front; a feed that ignores the
      // window would otherwise break the series' time order.
      const qint64 first = candles_.first().time;
      older.removeIf([first](const Candle& c) { return c.time >= first; });
      if (!older.isEmpty()) {
        // The right offset counts from the newest candle, which neither the page in
        // front nor the trim of the oldest moves: the same candles stay in view.
        candles_ = older + candles_;
        const qsizetype cap = maxBars(api);
        if (candles_.size() > cap) candles_.remove(0, candles_.size() - cap);
        break;
      }
      if (oldest - fromMs >= ChartHistoryPolicy::historyStartGapMs(api)) {
        historyStart_ = first;
        break;
      }
      toMs = fromMs - 1;
    }
  } catch (...) {
    // A failed older page is not shown; the series stays as it was.
  }
  if (self && isCurrent(generation)) {
    loadingOlder_ = false;
    emit changed();
  }
}

void CandleSeries::scheduleLiveTick(std::optional<ChartTick> tick) {
  if (disposed_) return;
  pendingTick_ = std::move(tick);
  if (!tickTimer_->isActive()) tickTimer_->start(kLiveMergeMs, true);
}

void CandleSeries::mergeTickNow(const ChartTick& tick) {
  if (disposed_) return;
  tick_ = tick;
  tickTimer_->stop();
  pendingTick_.reset();
  ++liveMerges_;
  mergeLiveTick(tick);
}

void CandleSeries::takePendingTick() {
  ++liveMerges_;
  std::optional<ChartTick> tick = std::move(pendingTick_);
  pendingTick_.reset();
  mergeLiveTick(tick);
}

void CandleSeries::mergeLiveTick(const std::optional<ChartTick>& tick) {
  if (disposed_ || !tick) return;
  if (!sameForexSymbol(tick->symbol, symbol_)) return;
  const auto feed = ChartHistoryPolicy::feedPrice(tick->price, tick->bid, tick->ask);
  if (!feed || !std::isfinite(*feed) || *feed <= 0) return;
  const double p = *feed;
  if (!candles_.isEmpty()) {
    const double lastClose = candles_.last().close;
    if (lastClose > 0 && std::abs(p - lastClose) / lastClose > kSpikeShare) return;
  }

  const qint64 ts = tick->timestamp.value_or(clock_.nowMs());
  const qint64 bucket =
      interval_.liveBucketStart(ts, candles_.isEmpty() ? std::nullopt : std::optional<qint64>(candles_.last().time));
  if (!candles_.isEmpty()) {
    const Candle& last = candles_.last();
    if (last.time == bucket) {
      candles_.last() = last.copyWith(p, std::max(last.high, p), std::min(last.low, p));
      emit changed();
      return;
    }
    if (last.time > bucket) return;
  }

  double open = p;
  if (!candles_.isEmpty()) {
    const Candle& last = candles_.last();
    // A bar right after the last one opens where it closed, unless the price jumped.
    if (bucket <= interval_.liveBucketAfter(last.time, 2) && last.close > 0 &&
        std::abs(p - last.close) / last.close <= kCarryOpenShare) {
      open = last.close;
    }
  }
  candles_.append(Candle{bucket, open, std::max(open, p), std::min(open, p), p, 0});
  // Panned back from the newest candle, the view keeps its candles as a bar opens.
  if (rightOffset_ >= 1) rightOffset_ += 1;
  if (candles_.size() > maxBars(interval_.api)) candles_.removeFirst();
  emit changed();
}

QString CandleSeries::message(const QString& errorText) {
  if (errorText.size() <= kMessageLength) return errorText;
  return errorText.left(kMessageLength) + QStringLiteral("…");
}

QString CandleSeries::errorText(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const AppException& e) {
    return e.message();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
  }
  return QStringLiteral("Unknown error");
}

}  // namespace qv

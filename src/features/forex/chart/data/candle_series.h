#pragma once
// The chart's candle series: the first history window through the shared history
// cache, older pages prepended while the user pans back, and live ticks merged
// into the newest bar at most once per 32 ms (or at once, from a feed that is
// already coalesced once per frame).
//
// Only the newest first load may change the series: every first load and
// dispose() start a new load generation, and answers of an older generation are
// dropped (requests are never cancelled). The series also holds the view's right
// offset, counted from the newest candle, so that a first load can reset it.

#include <QCoro/QCoroTask>
#include <QObject>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <ranges>
#include <type_traits>

#include "core/json/json_reader.h"
#include "core/time/clock.h"
#include "features/forex/chart/data/chart_history_cache.h"
#include "features/forex/chart/domain/candle.h"
#include "features/forex/chart/domain/chart_tick.h"
#include "features/forex/chart/domain/chart_window.h"
#include "features/forex/chart/domain/forex_chart_interval.h"

namespace qv {

class CandleSeries : public QObject {
  Q_OBJECT
 public:
  // History rows of the series' symbol for a timeframe's request string and a
  // window in epoch milliseconds: a JSON array of rows (each a list). May throw.
  using FetchHistory = std::function<QCoro::Task<Json>(QString interval, qint64 fromMs, qint64 toMs)>;

  static constexpr qint64 kLiveMergeMs = 32;
  static constexpr double kSpikeShare = 0.45;
  static constexpr double kCarryOpenShare = 0.0035;
  static constexpr int kMessageLength = 100;

  CandleSeries(QString symbol, ForexChartInterval interval, FetchHistory fetchHistory, Clock& clock = Clock::system(),
               ChartHistoryCache& cache = ChartHistoryCache::shared(), QObject* parent = nullptr);
  ~CandleSeries() override;

  // Wraps a fetch whose rows come as a JSON array or as any list of rows (each row
  // a JSON list or a list of JSON items):
  //   CandleSeries::fetchFrom([&service, symbol](QString i, qint64 f, qint64 t) {
  //     return service.getCandles(symbol, i, f, t); })
  template <class F>
  static FetchHistory fetchFrom(F fetch) {
    return [fetch = std::move(fetch)](QString interval, qint64 fromMs, qint64 toMs) -> QCoro::Task<Json> {
      return rowsOf(fetch(interval, fromMs, toMs));
    };
  }

  const CandleList& candles() const { return candles_; }
  const QString& symbol() const { return symbol_; }
  const ForexChartInterval& interval() const { return interval_; }
  bool isLoading() const { return loading_; }
  bool isLoadingOlder() const { return loadingOlder_; }
  const std::optional<QString>& error() const { return error_; }
  int loadGeneration() const { return generation_; }
  bool isDisposed() const { return disposed_; }

  // How many candles the visible window ends before the newest one; fractional
  // while panning. A new live bar moves it on by one once the newest candle is
  // out of view, so the view keeps its candles.
  double rightOffset() const { return rightOffset_; }
  void setRightOffset(double offset);
  // The visible window and price range of the series for the view's spacing.
  VisibleSlice visibleSlice(double width, double spacing) const;
  PriceRange visiblePriceRange(QSizeF size, double spacing, int digits,
                               std::optional<double> draggedPrice = std::nullopt) const;

  // Inputs; none of them reloads by itself (the view calls loadInitial()).
  void setSymbol(const QString& symbol) { symbol_ = symbol; }
  void setInterval(const ForexChartInterval& interval) { interval_ = interval; }
  void setFetchHistory(FetchHistory fetch) { fetch_ = std::move(fetch); }
  // The newest tick of the symbol: kept for after the next first load and queued now.
  void setTick(std::optional<ChartTick> tick);

  // Empties the series and loads the first window, ending now.
  QCoro::Task<void> loadInitial();
  // Rows of the window, from the cache or from the fetch.
  QCoro::Task<Json> loadCached(qint64 fromMs, qint64 toMs);
  // Prepends the page before the oldest candle, keeping at most maxBars candles;
  // empty windows are stepped over further back until the empty stretch is
  // longer than any market closure. None is asked for once the series holds
  // maxBars candles, nor again before a candle found to start the history
  // (until the next first load). Failures leave the series as it was.
  QCoro::Task<void> loadOlder();

  // Queues a tick; one merge per 32 ms, with the newest queued tick.
  void scheduleLiveTick(std::optional<ChartTick> tick);
  void mergeLiveTick(const std::optional<ChartTick>& tick);
  // Keeps the tick and merges it now, dropping a queued one: for a feed that is
  // already coalesced once per frame.
  void mergeTickNow(const ChartTick& tick);
  // Live merges so far: the 32 ms timer's (one per burst of queued ticks) and the ones made at once.
  int liveMerges() const { return liveMerges_; }

  // Stops the merge timer and drops every answer still under way.
  void dispose();

  // The text shown for a failed first load: at most 100 characters, then "…".
  static QString message(const QString& errorText);
  static QString errorText(const std::exception_ptr& error);

 signals:
  // The series or its flags changed (a rebuild of the view).
  void changed();
  // A first load began: the view clears its crosshair point.
  void loadStarted();

 private:
  bool isCurrent(int generation) const { return !disposed_ && generation_ == generation; }
  void takePendingTick();

  template <class R>
  static QCoro::Task<Json> rowsOf(QCoro::Task<R> task) {
    R rows = co_await task;
    co_return toJsonRows(rows);
  }
  template <class R>
  static Json toJsonRows(const R& rows) {
    if constexpr (std::is_convertible_v<const R&, Json> && !std::ranges::range<R>) {
      return Json(rows);
    } else if constexpr (std::is_same_v<R, Json>) {
      return rows;
    } else {
      Json out = Json::array();
      for (const auto& row : rows) {
        if constexpr (std::is_convertible_v<decltype(row), Json>) {
          out.push_back(Json(row));
        } else {
          Json items = Json::array();
          for (const auto& item : row) items.push_back(Json(item));
          out.push_back(std::move(items));
        }
      }
      return out;
    }
  }

  QString symbol_;
  ForexChartInterval interval_;
  FetchHistory fetch_;
  Clock& clock_;
  ChartHistoryCache& cache_;

  CandleList candles_;
  bool loading_ = true;
  bool loadingOlder_ = false;
  std::optional<QString> error_;
  int generation_ = 0;
  bool disposed_ = false;
  double rightOffset_ = 0;
  // The oldest candle's time once the history before it came back empty.
  std::optional<qint64> historyStart_;
  int liveMerges_ = 0;

  std::optional<ChartTick> tick_;
  std::optional<ChartTick> pendingTick_;
  std::unique_ptr<ClockTimer> tickTimer_;
};

}  // namespace qv

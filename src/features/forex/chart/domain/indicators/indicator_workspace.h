#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "features/forex/chart/domain/indicators/chart_candle_columns.h"
#include "features/forex/chart/domain/indicators/chart_candle_input.h"
#include "features/forex/chart/domain/indicators/indicator_blocks.h"

namespace qv {

// The series of one recompute: buffers reused from one recompute to the next
// (so a recompute over as many candles or fewer allocates nothing) and a memo
// of the blocks already computed in this recompute, keyed by block, input
// series and period. Nothing survives `begin`: the values depend on where the
// candles start.
class IndicatorWorkspace {
 public:
  using Series = indicators::Series;

  // Candle records: each field is copied out into a column the first time a
  // study reads it.
  void begin(ChartCandles candles);
  // Columns the caller keeps: read as they are.
  void begin(const ChartCandleColumns& columns);
  size_t size() const { return size_; }

  // A fresh buffer of size() entries for a study's own series.
  std::span<double> newSeries();

  std::span<const qint64> time();
  Series close();
  Series open();
  Series high();
  Series low();
  // True when every entry of x is finite (the usual case), which lets a study
  // take a path without per-entry checks. Asked once per series and recompute.
  bool finite(Series x);
  Series typical();
  Series median();
  Series volume();  // effective volume

  Series sma(Series x, int n);
  Series ema(Series x, int n);
  Series rma(Series x, int n);
  Series wma(Series x, int n);
  Series highest(Series x, int n);
  Series lowest(Series x, int n);
  Series stdev(Series x);  // window 20 around sma(x, 20)
  Series rsi(Series x, int n);
  Series hma(Series x);
  Series dema(Series x);
  Series tema(Series x);
  Series zlema(Series x);
  Series kama(Series x);
  Series linreg(Series x);
  Series trueRange();
  Series atr(int n);
  Series vwma();
  Series psar();
  Series supertrend();

 private:
  enum class Block : uint8_t {
    rawVolume,
    close,
    open,
    high,
    low,
    typical,
    median,
    volume,
    sma,
    ema,
    rma,
    wma,
    highest,
    lowest,
    stdev,
    rsi,
    hma,
    dema,
    tema,
    zlema,
    kama,
    linreg,
    trueRange,
    vwma,
    psar,
    supertrend,
  };
  struct MemoEntry {
    Block block;
    const double* input;
    int period;
    const double* result;
  };

  template <class Fill>
  Series memo(Block block, const double* input, int period, Fill&& fill);
  // A field of the candles: the given column, or the field copied out of the records.
  Series field(Block block, Series given, double ChartCandleInput::*member);
  Series rawVolume();

  ChartCandles candles_;
  ChartCandleColumns columns_;
  bool hasColumns_ = false;
  size_t size_ = 0;
  std::vector<qint64> times_;
  bool timesReady_ = false;
  std::vector<std::pair<const double*, bool>> finite_;
  std::vector<std::vector<double>> buffers_;
  size_t used_ = 0;
  std::vector<MemoEntry> memo_;
};

}  // namespace qv

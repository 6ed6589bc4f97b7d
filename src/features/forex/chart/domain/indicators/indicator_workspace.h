#pragma once

#include <cstdint>
#include <span>
#include <vector>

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

  void begin(ChartCandles candles);
  ChartCandles candles() const { return candles_; }
  size_t size() const { return candles_.size(); }

  // A fresh buffer of size() entries for a study's own series.
  std::span<double> newSeries();

  Series close();
  Series open();
  Series high();
  Series low();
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

  ChartCandles candles_;
  std::vector<std::vector<double>> buffers_;
  size_t used_ = 0;
  std::vector<MemoEntry> memo_;
};

}  // namespace qv

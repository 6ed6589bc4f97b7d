#pragma once
// The numeric building blocks of the indicators. Every block writes one value
// per input entry into `out` (same length as the input), a quiet NaN where it
// has none, and allocates nothing: windowed blocks that need scratch space
// take it from the caller.
//
// Windows are partial (entry i uses max(0, i - n + 1)..i); entries that are not
// finite drop out of windows together with their weights; recursions start
// from the first usable value.

#include <span>

namespace qv::indicators {

using Series = std::span<const double>;
using Output = std::span<double>;

inline bool usable(double v) {
  return v - v == 0;
}  // finite, cheaper than std::isfinite

// Derived source series.
void typicals(Series high, Series low, Series close, Output out);
void medians(Series high, Series low, Output out);
// Effective volume: the volume when above 0, else 1 (also for NaN).
void effectiveVolumes(Series volume, Output out);

// True when every entry is finite; the kernels take their fast paths then.
bool allUsable(Series x);

void sma(Series x, int n, Output out);
void ema(Series x, int n, Output out);
void rma(Series x, int n, Output out);
void wma(Series x, int n, Output out);
// `scratch` has the length of x.
void highest(Series x, int n, Output out, Output scratch);
void lowest(Series x, int n, Output out, Output scratch);
// Aroon over the candles i - period .. i: (newest index of the extreme - i + period) / period * 100,
// of the highest value when `up`, else of the lowest. The scratch series have the length of x.
void aroon(Series x, int period, bool up, Output out, Output scratch1, Output scratch2, Output scratch3);
// Population deviation over the window of 20 around `mean` = sma(x, 20).
void stdev(Series x, Series mean, Output out);
void rsi(Series x, int n, Output out);
void linreg(Series x, Output out);  // window 25
void kama(Series x, Output out);    // 10, 2, 30
// Hull 21: wma(2 * wma(x, 10) - wma(x, 21), 5) from the two given averages.
void hmaFrom(Series wma10, Series wma21, Output scratch, Output out);
void zlemaInput(Series x, Output out);  // x + (x - x 9 back), for ema 20

void trueRange(Series high, Series low, Series close, Output out);
void vwma(Series close, Series effectiveVolume, Output out);  // window 20
void psar(Series high, Series low, Output out);
// SuperTrend (10, 3) on the given ATR 10.
void supertrend(Series high, Series low, Series close, Series atr10, Output out);
// ADX 14 with both directional indexes over finite prices, in few passes; the
// last three series are scratch space.
void adx(Series high, Series low, Series close, Output adx, Output plusDi, Output minusDi, Output tr, Output plusDm,
         Output minusDm);

}  // namespace qv::indicators

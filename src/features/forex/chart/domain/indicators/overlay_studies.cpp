/*
 * Computes the studies drawn over the candles: averages, bands, channels and price levels. A
 * typical study requests shared blocks from the workspace, combines them entry by entry with
 * series, and returns the results in drawing order. Combining does no checks of its own, so a NaN
 * in a part carries through to the plot. Only vwap keeps a running state across candles.
 */
#include "features/forex/chart/domain/indicators/indicator_studies.h"

namespace qv::studies {

namespace {

using Series = IndicatorWorkspace::Series;

Series midLine(IndicatorWorkspace& w, int n) {
  auto top = w.highest(w.high(), n);
  auto bottom = w.lowest(w.low(), n);
  // Halfway between the highest high and the lowest low: 1.2 and 1.0 give 1.1.
  return series(w, [&](size_t i) { return (top[i] + bottom[i]) / 2; });
}

}  // namespace

Plots dema(IndicatorWorkspace& w) {
  return {w.dema(w.close())};
}

Plots tema(IndicatorWorkspace& w) {
  return {w.tema(w.close())};
}

Plots emaRibbon(IndicatorWorkspace& w) {
  auto c = w.close();
  return {w.ema(c, 8), w.ema(c, 13), w.ema(c, 21), w.ema(c, 34), w.ema(c, 55)};
}

Plots ichimoku(IndicatorWorkspace& w) {
  auto tenkan = midLine(w, 9);
  auto kijun = midLine(w, 26);
  auto spanA = series(w, [&](size_t i) { return (tenkan[i] + kijun[i]) / 2; });
  // All four series stay at the index of the candle they were computed for; no shift is applied
  // here.
  return {tenkan, kijun, spanA, midLine(w, 52)};
}

Plots alligator(IndicatorWorkspace& w) {
  auto m = w.median();
  return {w.rma(m, 13), w.rma(m, 8), w.rma(m, 5)};
}

Plots sslChannel(IndicatorWorkspace& w) {
  return {w.sma(w.high(), 10), w.sma(w.low(), 10)};
}

Plots chandelier(IndicatorWorkspace& w) {
  auto top = w.highest(w.high(), 22);
  auto a = w.atr(22);
  return {series(w, [&](size_t i) { return top[i] - 3 * a[i]; })};
}

Plots bollinger(IndicatorWorkspace& w) {
  auto basis = w.sma(w.close(), 20);
  // Two deviations each way: a basis of 100 and a deviation of 1.5 give 103 and 97.
  auto d = w.stdev(w.close());
  return {series(w, [&](size_t i) { return basis[i] + 2 * d[i]; }), basis,
          series(w, [&](size_t i) { return basis[i] - 2 * d[i]; })};
}

Plots keltner(IndicatorWorkspace& w) {
  auto mid = w.ema(w.close(), 20);
  auto a = w.atr(20);
  return {series(w, [&](size_t i) { return mid[i] + 2 * a[i]; }), mid,
          series(w, [&](size_t i) { return mid[i] - 2 * a[i]; })};
}

Plots donchian(IndicatorWorkspace& w) {
  auto top = w.highest(w.high(), 20);
  auto bottom = w.lowest(w.low(), 20);
  return {top, series(w, [&](size_t i) { return (top[i] + bottom[i]) / 2; }), bottom};
}

Plots envelopes(IndicatorWorkspace& w) {
  auto s = w.sma(w.close(), 20);
  // A quarter of a percent each way: an average of 400 gives 401 and 399.
  return {series(w, [&](size_t i) { return s[i] * 1.0025; }), series(w, [&](size_t i) { return s[i] * 0.9975; })};
}

Plots atrBands(IndicatorWorkspace& w) {
  auto c = w.close();
  auto a = w.atr(14);
  return {series(w, [&](size_t i) { return c[i] + 1.5 * a[i]; }),
          series(w, [&](size_t i) { return c[i] - 1.5 * a[i]; })};
}

Plots vwap(IndicatorWorkspace& w) {
  constexpr qint64 kDayMs = 86'400'000;
  auto time = w.time();
  auto tp = w.typical();
  auto v = w.volume();
  auto out = w.newSeries();
  double sv = 0, spv = 0;
  qint64 day = 0, dayStart = 0, dayEnd = -1;  // the day's span of times, to divide only at a change
  for (size_t i = 0; i < out.size(); ++i) {
    const qint64 t = time[i];
    // Within the cached span no division is needed. A time of 90,000,000 gives d = 1 and the span
    // 86,400,000 up to but excluding 172,800,000; a time before the span also leads here.
    if (i == 0 || t < dayStart || t >= dayEnd) {
      const qint64 d = t / kDayMs;
      if (i == 0 || d != day) sv = spv = 0;  // a new UTC day starts both sums again
      day = d;
      dayStart = t >= 0 ? d * kDayMs : t;
      dayEnd = t >= 0 ? dayStart + kDayMs : t + 1;
    }
    sv += v[i];
    spv += tp[i] * v[i];
    // Effective volumes are above 0, so sv is too. Candles without volume weigh 1 each, which
    // makes this a plain mean on a day that has none.
    out[i] = spv / sv;
  }
  return {out};
}

Plots pivots(IndicatorWorkspace& w) {
  auto top = w.highest(w.high(), 24);
  auto bottom = w.lowest(w.low(), 24);
  auto c = w.close();
  // With a high of 12, a low of 6 and a close of 10.5, p is 9.5, the upper level 2 * 9.5 - 6 = 13
  // and the lower one 7.
  auto p = series(w, [&](size_t i) { return (top[i] + bottom[i] + c[i]) / 3; });
  return {series(w, [&](size_t i) { return 2 * p[i] - bottom[i]; }), p,
          series(w, [&](size_t i) { return 2 * p[i] - top[i]; })};
}

Plots autoFib(IndicatorWorkspace& w) {
  auto top = w.highest(w.high(), 50);
  auto bottom = w.lowest(w.low(), 50);
  // Levels are measured down from the top: a range of 100 to 110 gives 106.18, 105 and 103.82.
  auto fib = [&](double r) { return series(w, [&](size_t i) { return top[i] - (top[i] - bottom[i]) * r; }); };
  return {fib(0.382), fib(0.5), fib(0.618)};
}

Plots srZones(IndicatorWorkspace& w) {
  return {w.highest(w.high(), 30), w.lowest(w.low(), 30)};
}

}  // namespace qv::studies

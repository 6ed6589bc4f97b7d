/*
 * Computes the studies drawn in panes of their own: oscillators, trend strength, volatility and
 * volume measures. They combine memoised blocks entry by entry, and a series a study builds itself
 * can go back into the workspace for smoothing, once it is completely written. Many studies
 * replace an undefined ratio with a neutral value, such as 50 on a scale of 0 to 100, so a flat
 * window doesn't divide by zero. Running totals are kept only where a window or the whole history
 * has to be summed.
 */
#include <cmath>

#include "features/forex/chart/domain/indicators/indicator_studies.h"

namespace qv::studies {

namespace {

using indicators::usable;
using Series = IndicatorWorkspace::Series;

// `value` where it is usable, else `fallback`.
double orElse(double value, double fallback) {
  return usable(value) ? value : fallback;
}

}  // namespace

Plots macd(IndicatorWorkspace& w) {
  auto fast = w.ema(w.close(), 12);
  auto slow = w.ema(w.close(), 26);
  // Must be complete before the next call, which smooths it into the signal. With averages of 1.5
  // and 1.2 the line is 0.3, and a signal of 0.2 leaves a histogram of 0.1.
  auto line = series(w, [&](size_t i) { return fast[i] - slow[i]; });
  auto signal = w.ema(line, 9);
  return {series(w, [&](size_t i) { return line[i] - signal[i]; }), line, signal};
}

Plots stoch(IndicatorWorkspace& w) {
  auto top = w.highest(w.high(), 14);
  auto bottom = w.lowest(w.low(), 14);
  auto c = w.close();
  auto k = series(w, [&](size_t i) {
    if (!usable(top[i]) || !usable(bottom[i])) return ChartPlotValues::kMissing;
    // A flat window has no range to divide by, so the close counts as being in the middle.
    // Otherwise a close of 107 between 100 and 110 gives 70.
    if (top[i] == bottom[i]) return 50.0;
    return (c[i] - bottom[i]) / (top[i] - bottom[i]) * 100;
  });
  return {k, w.sma(k, 3)};
}

Plots stochRsi(IndicatorWorkspace& w) {
  auto r = w.rsi(w.close(), 14);
  auto top = w.highest(r, 14);
  auto bottom = w.lowest(r, 14);
  auto value = series(w, [&](size_t i) {
    // Missing values become 50 as well, unlike in stoch, so the smoothing below sees no gap from
    // them. An RSI of 60 in a range of 40 to 65 gives 20 / 25 * 100 = 80.
    if (!usable(r[i]) || !usable(top[i]) || !usable(bottom[i]) || top[i] == bottom[i]) return 50.0;
    return (r[i] - bottom[i]) / (top[i] - bottom[i]) * 100;
  });
  return {value, w.sma(value, 3)};
}

Plots cci(IndicatorWorkspace& w) {
  constexpr size_t window = 20;
  auto tp = w.typical();
  auto m = w.sma(tp, 20);
  return {series(w, [&](size_t i) {
    if (!usable(m[i])) return ChartPlotValues::kMissing;
    // The mean deviation needs the window again around this mean.
    const size_t first = i + 1 - std::min(window, i + 1);
    // The window of 20 takes five rounds of four; a partial window of 6 takes one round and leaves
    // two entries to the loop after it.
    double s[4] = {0, 0, 0, 0};  // independent adds
    size_t j = first;
    for (; j + 4 <= i + 1; j += 4)
      for (int k = 0; k < 4; ++k) s[k] += std::abs(tp[j + k] - m[i]);
    for (; j <= i; ++j) s[0] += std::abs(tp[j] - m[i]);
    const double md = (s[0] + s[1] + s[2] + s[3]) / static_cast<double>(i + 1 - first);
    // No deviation means every price equals the mean, hence 0. A price of 103 with a mean of 100
    // and a deviation of 2 gives 3 / 0.03 = 100.
    return md == 0 ? 0.0 : (tp[i] - m[i]) / (0.015 * md);
  })};
}

Plots willr(IndicatorWorkspace& w) {
  auto top = w.highest(w.high(), 14);
  auto bottom = w.lowest(w.low(), 14);
  auto c = w.close();
  return {series(w, [&](size_t i) {
    // The middle of the scale from -100 to 0 stands in for a flat or missing window. A close of
    // 107 between 100 and 110 gives -30.
    if (!usable(top[i]) || !usable(bottom[i]) || top[i] == bottom[i]) return -50.0;
    return (top[i] - c[i]) / (top[i] - bottom[i]) * -100;
  })};
}

Plots momentum(IndicatorWorkspace& w) {
  auto c = w.close();
  auto out = w.newSeries();
  // Splitting the loop keeps i - 10 from wrapping below zero, and with no candles neither loop
  // reads c[0].
  const size_t head = std::min<size_t>(out.size(), 10);
  for (size_t i = 0; i < head; ++i) out[i] = c[i] - c[0];  // the first candles compare with candle 0
  for (size_t i = head; i < out.size(); ++i) out[i] = c[i] - c[i - 10];
  return {out};
}

Plots roc(IndicatorWorkspace& w) {
  auto c = w.close();
  auto out = w.newSeries();
  // The test on base also catches NaN, so a base that can't be divided by gives 0. A move from 100
  // to 102 gives 2.
  auto change = [](double now, double base) { return base > 0 ? (now - base) / base * 100 : 0.0; };
  const size_t head = std::min<size_t>(out.size(), 12);
  for (size_t i = 0; i < head; ++i) out[i] = change(c[i], c[0]);
  for (size_t i = head; i < out.size(); ++i) out[i] = change(c[i], c[i - 12]);
  return {out};
}

Plots awesome(IndicatorWorkspace& w) {
  auto fast = w.sma(w.median(), 5);
  auto slow = w.sma(w.median(), 34);
  return {series(w, [&](size_t i) { return orElse(fast[i] - slow[i], 0); })};
}

Plots adx(IndicatorWorkspace& w) {
  auto h = w.high();
  auto l = w.low();
  auto c = w.close();
  // The combined kernel expects finite prices only. With a gap in any of the three series, the
  // steps below build the same indexes from separate blocks with checks per entry.
  if (w.finite(h) && w.finite(l) && w.finite(c)) {
    auto adx = w.newSeries(), plusDi = w.newSeries(), minusDi = w.newSeries();
    // The three scratch buffers are interchangeable, so the order in which the arguments are
    // evaluated doesn't matter.
    indicators::adx(h, l, c, adx, plusDi, minusDi, w.newSeries(), w.newSeries(), w.newSeries());
    return {adx, plusDi, minusDi};
  }
  auto plusDm = series(w, [&](size_t i) {
    if (i == 0) return 0.0;
    const double up = h[i] - h[i - 1], down = l[i - 1] - l[i];
    // Only the larger move counts: 3 up and 1 down gives 3 here and 0 in minusDm, while equal
    // moves give 0 in both. Comparisons with NaN are false, so a gap also gives 0.
    return up > down && up > 0 ? up : 0.0;
  });
  auto minusDm = series(w, [&](size_t i) {
    if (i == 0) return 0.0;
    const double up = h[i] - h[i - 1], down = l[i - 1] - l[i];
    return down > up && down > 0 ? down : 0.0;
  });
  auto a = w.atr(14);
  auto p = w.rma(plusDm, 14);
  auto n = w.rma(minusDm, 14);
  auto di = [&](Series dm) {
    return series(w, [&](size_t i) { return usable(a[i]) && a[i] > 0 && usable(dm[i]) ? 100 * dm[i] / a[i] : 0.0; });
  };
  auto plusDi = di(p);
  auto minusDi = di(n);
  auto dx = series(w, [&](size_t i) {
    const double sum = plusDi[i] + minusDi[i];
    // Indexes of 30 and 10 give 100 * 20 / 40 = 50; when both are 0 there is no direction to
    // measure.
    return sum > 0 ? 100 * std::abs(plusDi[i] - minusDi[i]) / sum : 0.0;
  });
  return {w.rma(dx, 14), plusDi, minusDi};
}

Plots aroon(IndicatorWorkspace& w) {
  constexpr int period = 14;
  auto h = w.high();
  auto l = w.low();
  auto up = w.newSeries();
  // A period of 14 spans 15 candles, the current one included. A highest value 7 candles back
  // gives 7 / 14 * 100 = 50.
  indicators::aroon(h, period, true, up, w.newSeries(), w.newSeries(), w.newSeries());
  auto down = w.newSeries();
  indicators::aroon(l, period, false, down, w.newSeries(), w.newSeries(), w.newSeries());
  return {up, down};
}

Plots trix(IndicatorWorkspace& w) {
  auto e = w.ema(w.ema(w.ema(w.close(), 15), 15), 15);
  return {series(w, [&](size_t i) {
    // The change needs a usable, nonzero predecessor, which candle 0 doesn't have.
    if (i == 0 || !usable(e[i]) || !usable(e[i - 1]) || e[i - 1] == 0) return 0.0;
    return (e[i] - e[i - 1]) / e[i - 1] * 100;
  })};
}

Plots dpo(IndicatorWorkspace& w) {
  auto c = w.close();
  auto s = w.sma(c, 20);
  return {series(w, [&](size_t i) { return usable(s[i]) ? c[i] - s[i] : 0.0; })};
}

Plots bop(IndicatorWorkspace& w) {
  auto o = w.open();
  auto h = w.high();
  auto l = w.low();
  auto c = w.close();
  // An open of 100 and a close of 103 in a range of 99 to 104 give 3 / 5 = 0.6; a candle without a
  // range gives 0.
  return {series(w, [&](size_t i) { return h[i] - l[i] > 0 ? (c[i] - o[i]) / (h[i] - l[i]) : 0.0; })};
}

Plots elderRay(IndicatorWorkspace& w) {
  auto e = w.ema(w.close(), 13);
  auto h = w.high();
  auto l = w.low();
  return {series(w, [&](size_t i) { return usable(e[i]) ? h[i] - e[i] : 0.0; }),
          series(w, [&](size_t i) { return usable(e[i]) ? l[i] - e[i] : 0.0; })};
}

Plots chop(IndicatorWorkspace& w) {
  constexpr size_t period = 14;
  auto tr = w.trueRange();
  auto top = w.highest(w.high(), 14);
  auto bottom = w.lowest(w.low(), 14);
  auto h = w.high();
  auto l = w.low();
  auto out = w.newSeries();
  const double logPeriod = std::log(14.0);
  // Sliding sum of the true ranges, summed afresh once per window length.
  double s = 0;
  // Counts down to a fresh sum at entries 13, 27 and so on, so rounding errors from adding and
  // subtracting can't build up.
  size_t refresh = period;
  for (size_t i = 0; i < out.size(); ++i) {
    s += orElse(tr[i], 0);
    // Unusable ranges count as 0 both on entering and on leaving; otherwise one NaN would stay in
    // the sum until the next refresh.
    if (i >= period) s -= orElse(tr[i - period], 0);
    if (--refresh == 0) {
      refresh = period;
      s = 0;
      for (size_t j = i + 1 - std::min(period, i + 1); j <= i; ++j) s += orElse(tr[j], 0);
    }
    const double t = orElse(top[i], h[i]);
    const double b = orElse(bottom[i], l[i]);
    // The logarithm to base 14 puts a sum equal to the window's range at 0 and one 14 times as
    // large at 100. Without a positive range or sum the middle value is used.
    out[i] = t - b > 0 && s > 0 ? 100 * std::log(s / (t - b)) / logPeriod : 50.0;
  }
  return {out};
}

Plots bbPercentB(IndicatorWorkspace& w) {
  auto c = w.close();
  auto basis = w.sma(c, 20);
  auto d = w.stdev(c);
  return {series(w, [&](size_t i) {
    if (!usable(basis[i]) || !usable(d[i]) || !(d[i] > 0)) return 0.5;
    // The lower band maps to 0 and the upper to 1. With a basis of 100 and a deviation of 2 the
    // bands are 96 and 104, so a close of 102 gives 6 / 8 = 0.75.
    return (c[i] - (basis[i] - 2 * d[i])) / (4 * d[i]);
  })};
}

Plots bbWidth(IndicatorWorkspace& w) {
  auto basis = w.sma(w.close(), 20);
  auto d = w.stdev(w.close());
  return {series(
      w, [&](size_t i) { return usable(basis[i]) && basis[i] > 0 && usable(d[i]) ? 4 * d[i] / basis[i] * 100 : 0.0; })};
}

Plots natr(IndicatorWorkspace& w) {
  auto a = w.atr(14);
  auto c = w.close();
  return {series(w, [&](size_t i) { return usable(a[i]) && c[i] > 0 ? a[i] / c[i] * 100 : 0.0; })};
}

Plots cmf(IndicatorWorkspace& w) {
  auto h = w.high();
  auto l = w.low();
  auto c = w.close();
  auto v = w.volume();
  auto flow = series(w, [&](size_t i) {
    const double range = h[i] - l[i];
    // Runs from -1 for a close at the low to 1 for a close at the high: a close of 9 between 6 and
    // 10 gives (3 - 1) / 4 = 0.5.
    const double multiplier = range > 0 ? ((c[i] - l[i]) - (h[i] - c[i])) / range : 0.0;
    return multiplier * v[i];
  });
  auto num = w.sma(flow, 20);
  auto den = w.sma(v, 20);
  // Both averages cover the same candles, so with finite entries their counts cancel and this is
  // the sum of flows over the sum of volumes.
  return {series(w, [&](size_t i) { return usable(num[i]) && usable(den[i]) && den[i] > 0 ? num[i] / den[i] : 0.0; })};
}

Plots force(IndicatorWorkspace& w) {
  auto c = w.close();
  auto v = w.volume();
  auto f = series(w, [&](size_t i) { return i == 0 ? 0.0 : (c[i] - c[i - 1]) * v[i]; });
  return {w.ema(f, 13)};
}

Plots obv(IndicatorWorkspace& w) {
  auto c = w.close();
  auto v = w.volume();
  auto out = w.newSeries();
  if (out.empty()) return {out};
  // The signed steps first, in a pass without branches (a random walk's
  // direction is unpredictable), then their running total.
  out[0] = 0;
  // Equal closes, and comparisons with NaN, leave both parts 0, so the total stays level there.
  for (size_t i = 1; i < out.size(); ++i) {
    const double vi = v[i];
    const double up = c[i] > c[i - 1] ? vi : 0.0;
    const double down = c[i] < c[i - 1] ? vi : 0.0;
    out[i] = up - down;
  }
  double total = 0;
  // Works in place: each step is read before the total replaces it. Closes 10, 11, 11, 9 with
  // volumes 5, 4, 3, 2 give steps 0, 4, 0, -2 and totals 0, 4, 4, 2.
  for (size_t i = 1; i < out.size(); ++i) out[i] = total += out[i];
  return {out};
}

Plots volumeBars(IndicatorWorkspace& w) {
  auto v = w.volume();
  // The bars show effective volume, so a candle without volume has a bar of 1 and enters the
  // average as 1.
  return {v, w.sma(v, 20)};
}

}  // namespace qv::studies

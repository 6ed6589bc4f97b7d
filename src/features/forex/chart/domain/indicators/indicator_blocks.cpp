#include "features/forex/chart/domain/indicators/indicator_blocks.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv::indicators {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void fillMissing(Output out) {
  std::fill(out.begin(), out.end(), kNaN);
}

bool allUsable(Series x) {
  // One branch-free pass; lets the windowed blocks skip the per-entry checks.
  double acc[4] = {0, 0, 0, 0};  // independent adds
  size_t i = 0;
  for (; i + 4 <= x.size(); i += 4)
    for (int k = 0; k < 4; ++k) acc[k] += x[i + k] - x[i + k];
  for (; i < x.size(); ++i) acc[0] += x[i] - x[i];
  return acc[0] + acc[1] + acc[2] + acc[3] == 0;
}

// Exponential recursion seeded with the first usable value.
void expAverage(Series x, double alpha, Output out) {
  const double keep = 1 - alpha;
  size_t i = 0;
  const size_t len = x.size();
  for (; i < len && !usable(x[i]); ++i) out[i] = kNaN;
  if (i == len) return;
  double r = x[i];
  out[i++] = r;
  for (; i < len; ++i) {
    const double v = x[i];
    if (usable(v)) {
      r = v * alpha + r * keep;
      out[i] = r;
    } else {
      out[i] = kNaN;
    }
  }
}

// Window extremes by blocks of n: the running extreme from each block's start
// (prefix) and towards its end (suffix); the window ending at i is covered by
// the suffix at its first entry and the prefix at i. Three passes without a
// data-dependent loop. Entries that are not finite stand in as the worst value,
// and a window made of them only has none.
template <bool kMax>
struct Extreme {
  static constexpr double worst =
      kMax ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  static bool asGood(double a, double b) { return kMax ? a >= b : a <= b; }
  // Strict, so that it compiles to a single max / min instruction.
  static double pick(double a, double b) { return kMax ? (a > b ? a : b) : (a < b ? a : b); }
  static double value(Series x, size_t j) { return usable(x[j]) ? x[j] : worst; }
};

template <bool kMax, bool kCheck>
void blockExtremePasses(Series x, size_t w, Output out, Output suffix) {
  using E = Extreme<kMax>;
  auto value = [&](size_t j) { return kCheck ? E::value(x, j) : x[j]; };
  const size_t len = x.size();
  for (size_t start = 0; start < len; start += w) {
    const size_t end = std::min(len, start + w);
    double acc = E::worst;
    for (size_t j = start; j < end; ++j) out[j] = acc = E::pick(value(j), acc);
    acc = E::worst;
    for (size_t j = end; j-- > start;) suffix[j] = acc = E::pick(value(j), acc);
  }
  for (size_t i = w - 1; i < len; ++i) out[i] = E::pick(out[i], suffix[i + 1 - w]);
  if (kCheck)
    for (size_t i = 0; i < len; ++i)
      if (out[i] == E::worst) out[i] = kNaN;
}

template <bool kMax>
void blockExtreme(Series x, int n, Output out, Output suffix) {
  if (n <= 0) return fillMissing(out);
  if (allUsable(x))
    blockExtremePasses<kMax, false>(x, static_cast<size_t>(n), out, suffix);
  else
    blockExtremePasses<kMax, true>(x, static_cast<size_t>(n), out, suffix);
}

// The same blocks carrying the index of the extreme; of equal values the
// newest index wins.
template <bool kMax>
void blockExtremeIndex(Series x, int n, Output index, Output prefix, Output suffix, Output suffixIndex) {
  using E = Extreme<kMax>;
  const size_t len = x.size(), w = static_cast<size_t>(n);
  for (size_t start = 0; start < len; start += w) {
    const size_t end = std::min(len, start + w);
    double acc = E::worst, at = -1;
    for (size_t j = start; j < end; ++j) {
      const double v = E::value(x, j);
      if (E::asGood(v, acc)) acc = v, at = static_cast<double>(j);  // newer wins a tie
      prefix[j] = acc;
      index[j] = at;
    }
    acc = E::worst, at = -1;
    for (size_t j = end; j-- > start;) {
      const double v = E::value(x, j);
      if (!E::asGood(acc, v)) acc = v, at = static_cast<double>(j);  // older must be strictly better
      suffix[j] = acc;
      suffixIndex[j] = at;
    }
  }
  for (size_t i = 0; i < len; ++i) {
    double best = prefix[i];
    if (i + 1 >= w && !E::asGood(prefix[i], suffix[i + 1 - w])) {
      best = suffix[i + 1 - w];
      index[i] = suffixIndex[i + 1 - w];
    }
    if (best == E::worst) index[i] = kNaN;
  }
}

}  // namespace

void closes(ChartCandles c, Output out) {
  for (size_t i = 0; i < c.size(); ++i) out[i] = c[i].close;
}
void opens(ChartCandles c, Output out) {
  for (size_t i = 0; i < c.size(); ++i) out[i] = c[i].open;
}
void highs(ChartCandles c, Output out) {
  for (size_t i = 0; i < c.size(); ++i) out[i] = c[i].high;
}
void lows(ChartCandles c, Output out) {
  for (size_t i = 0; i < c.size(); ++i) out[i] = c[i].low;
}
void typicals(ChartCandles c, Output out) {
  for (size_t i = 0; i < c.size(); ++i) out[i] = (c[i].high + c[i].low + c[i].close) / 3;
}
void medians(ChartCandles c, Output out) {
  for (size_t i = 0; i < c.size(); ++i) out[i] = (c[i].high + c[i].low) / 2;
}
void volumes(ChartCandles c, Output out) {
  for (size_t i = 0; i < c.size(); ++i) out[i] = c[i].volume > 0 ? c[i].volume : 1.0;
}

void sma(Series x, int n, Output out) {
  if (n <= 0) return fillMissing(out);
  const size_t len = x.size();
  const size_t w = static_cast<size_t>(n);
  if (allUsable(x)) {
    // The running sum is summed afresh once per window length, so long series
    // do not drift. The sums go to `out` first and are divided in a second,
    // vectorised pass: the division is the costly part.
    double sum = 0;
    size_t i = 0;
    for (; i < len && i < w; ++i) out[i] = sum += x[i];
    while (i < len) {
      const size_t stop = std::min(len, i + w);
      double fresh = 0;
      for (; i < stop; ++i) {
        out[i] = sum += x[i] - x[i - w];
        fresh += x[i];
      }
      sum = fresh;  // the whole window ending at stop - 1 (unless the input ended)
    }
    const size_t growing = std::min(len, w);
    for (size_t j = 0; j < growing; ++j) out[j] /= static_cast<double>(j + 1);
    const double count = static_cast<double>(w);
    for (size_t j = growing; j < len; ++j) out[j] /= count;  // a flat series gives exactly its price
    return;
  }
  double sum = 0;
  int count = 0;
  int refresh = n;
  for (size_t i = 0; i < len; ++i) {
    const double v = x[i];
    if (usable(v)) {
      sum += v;
      ++count;
    }
    if (i >= w) {
      const double o = x[i - w];
      if (usable(o)) {
        sum -= o;
        --count;
      }
    }
    if (--refresh == 0) {
      refresh = n;
      sum = 0;
      for (size_t j = i + 1 - std::min(w, i + 1); j <= i; ++j)
        if (usable(x[j])) sum += x[j];
    }
    out[i] = count > 0 ? sum / count : kNaN;
  }
}

void ema(Series x, int n, Output out) {
  if (n <= 0) return fillMissing(out);
  expAverage(x, 2.0 / (n + 1), out);
}

void rma(Series x, int n, Output out) {
  if (n <= 0) return fillMissing(out);
  expAverage(x, 1.0 / n, out);
}

void wma(Series x, int n, Output out) {
  if (n <= 0) return fillMissing(out);
  const size_t len = x.size();
  const size_t w = static_cast<size_t>(n);
  // W = sum of weight * value, S = sum of values, over the usable entries of
  // the window; weights run 1..m from the oldest.
  double W = 0, S = 0;
  long long weights = 0, count = 0;
  int refresh = n;
  for (size_t i = 0; i < len; ++i) {
    const double raw = x[i];
    const bool u = usable(raw);
    const double v = u ? raw : 0.0;
    if (i < w) {
      const double k = static_cast<double>(i + 1);
      W += k * v;
      weights += u ? static_cast<long long>(i + 1) : 0;
    } else {
      W -= S;
      weights -= count;
      const double o = x[i - w];
      if (usable(o)) {
        S -= o;
        --count;
      }
      W += static_cast<double>(w) * v;
      weights += u ? n : 0;
    }
    S += v;
    count += u;
    if (--refresh == 0) {
      refresh = n;
      const size_t m = std::min(w, i + 1);
      const size_t first = i + 1 - m;
      W = 0;
      S = 0;
      for (size_t j = first; j <= i; ++j) {
        if (!usable(x[j])) continue;
        W += static_cast<double>(j - first + 1) * x[j];
        S += x[j];
      }
    }
    out[i] = weights > 0 ? W / static_cast<double>(weights) : kNaN;
  }
}

void highest(Series x, int n, Output out, Output scratch) {
  blockExtreme<true>(x, n, out, scratch);
}

void lowest(Series x, int n, Output out, Output scratch) {
  blockExtreme<false>(x, n, out, scratch);
}

void aroon(Series x, int period, bool up, Output out, Output scratch1, Output scratch2, Output scratch3) {
  if (up)
    blockExtremeIndex<true>(x, period + 1, out, scratch1, scratch2, scratch3);
  else
    blockExtremeIndex<false>(x, period + 1, out, scratch1, scratch2, scratch3);
  const double scale = 100.0 / period;
  for (size_t i = 0; i < x.size(); ++i) out[i] = (out[i] - static_cast<double>(i) + period) * scale;
}

void stdev(Series x, Series mean, Output out) {
  constexpr size_t w = 20;
  const bool plain = allUsable(x);
  for (size_t i = 0; i < x.size(); ++i) {
    const double m = mean[i];
    if (!usable(m)) {
      out[i] = kNaN;
      continue;
    }
    const size_t first = i + 1 - std::min(w, i + 1);
    if (plain) {
      // Four running sums keep the adds independent.
      double s[4] = {0, 0, 0, 0};
      size_t j = first;
      for (; j + 4 <= i + 1; j += 4)
        for (int k = 0; k < 4; ++k) s[k] += (x[j + k] - m) * (x[j + k] - m);
      for (; j <= i; ++j) s[0] += (x[j] - m) * (x[j] - m);
      out[i] = s[0] + s[1] + s[2] + s[3];  // divided below
      continue;
    }
    double s = 0;
    int k = 0;
    for (size_t j = first; j <= i; ++j) {
      const double v = x[j];
      if (!usable(v)) continue;
      s += (v - m) * (v - m);
      ++k;
    }
    out[i] = std::sqrt(s / k);
  }
  if (plain) {
    // Variance sums to deviations in one vectorised pass.
    const size_t growing = std::min(w, x.size());
    for (size_t i = 0; i < growing; ++i) out[i] = std::sqrt(out[i] / static_cast<double>(i + 1));
    for (size_t i = growing; i < x.size(); ++i) out[i] = std::sqrt(out[i] / static_cast<double>(w));
  }
}

void rsi(Series x, int n, Output out) {
  const size_t len = x.size();
  if (len < 2 || n <= 0) return fillMissing(out);
  const double alpha = 1.0 / n, keep = 1 - alpha;
  double g = 0, l = 0;  // both averages seeded with the 0 of entry 0
  out[0] = kNaN;
  for (size_t i = 1; i < len; ++i) {
    const double d = x[i] - x[i - 1];
    const double gain = d > 0 ? d : 0.0;
    const double loss = d < 0 ? -d : 0.0;
    // An unusable move leaves the averages alone and reads as 0 here.
    double gi = 0, li = 0;
    if (usable(gain)) gi = g = gain * alpha + g * keep;
    if (usable(loss)) li = l = loss * alpha + l * keep;
    // Written as defined: StochRSI compares these values for equality.
    if (gi == 0 && li == 0)
      out[i] = 50;
    else if (li != 0)
      out[i] = 100 - 100 / (1 + gi / li);
    else
      out[i] = 100;
  }
}

namespace {

double linregWindow(Series x, size_t i, size_t m) {
  const size_t first = i + 1 - m;
  double sx = 0, sxx = 0, sy = 0, sxy = 0;
  for (size_t t = 0; t < m; ++t) {
    const double y = x[first + t];
    sx += t;
    sxx += static_cast<double>(t * t);
    sy += y;
    sxy += t * y;
  }
  const double md = static_cast<double>(m);
  const double d = md * sxx - sx * sx;
  if (d == 0) return sy / md;
  const double slope = (md * sxy - sx * sy) / d;
  const double intercept = (sy - slope * sx) / md;
  return intercept + slope * (md - 1);
}

}  // namespace

void linreg(Series x, Output out) {
  constexpr size_t w = 25;
  const size_t len = x.size();
  // Sy and Sxy slide with the window (abscissa 0 at its oldest entry) and are
  // summed afresh once per window length; a window holding a value that is not
  // finite is computed as it stands.
  double sy = 0, sxy = 0;
  int bad = 0;
  size_t refresh = w;
  for (size_t i = 0; i < len; ++i) {
    const double raw = x[i];
    const bool u = usable(raw);
    const double v = u ? raw : 0.0;
    bad += !u;
    if (i < w) {
      sxy += static_cast<double>(i) * v;
    } else {
      const double o = x[i - w];
      const bool ou = usable(o);
      bad -= !ou;
      sy -= ou ? o : 0.0;
      sxy -= sy;  // every remaining abscissa drops by one
      sxy += static_cast<double>(w - 1) * v;
    }
    sy += v;
    const size_t m = std::min(w, i + 1);
    if (--refresh == 0) {
      refresh = w;
      sy = sxy = 0;
      const size_t first = i + 1 - m;
      for (size_t t = 0; t < m; ++t) {
        const double y = x[first + t];
        if (!usable(y)) continue;
        sy += y;
        sxy += static_cast<double>(t) * y;
      }
    }
    if (m <= 1) {
      out[i] = raw;
    } else if (bad > 0) {
      out[i] = linregWindow(x, i, m);
    } else {
      const double md = static_cast<double>(m);
      const double sx = md * (md - 1) / 2;
      const double sxx = (md - 1) * md * (2 * md - 1) / 6;
      const double d = md * sxx - sx * sx;
      if (d == 0) {
        out[i] = sy / md;
      } else {
        const double slope = (md * sxy - sx * sy) / d;
        out[i] = (sy - slope * sx) / md + slope * (md - 1);
      }
    }
  }
}

void kama(Series x, Output out) {
  constexpr size_t period = 10;
  const size_t len = x.size();
  double running = 0;
  // The ten-step volatility slides over the usable differences; a window with
  // a difference that is not finite is summed as it stands.
  double vol = 0;
  int bad = 0;
  size_t refresh = period;
  for (size_t i = 0; i < len; ++i) {
    if (i >= 1) {
      const double d = std::abs(x[i] - x[i - 1]);
      const bool u = usable(d);
      vol += u ? d : 0.0;
      bad += !u;
      if (i > period) {
        const double o = std::abs(x[i - period] - x[i - period - 1]);
        const bool ou = usable(o);
        vol -= ou ? o : 0.0;
        bad -= !ou;
      }
    }
    if (i < period) {
      out[i] = running = x[i];
      continue;
    }
    double volatility = vol;
    if (--refresh == 0 || bad > 0) {
      double fresh = 0, exact = 0;
      for (size_t j = i - period + 1; j <= i; ++j) {
        const double d = std::abs(x[j] - x[j - 1]);
        exact += d;
        if (usable(d)) fresh += d;
      }
      if (refresh == 0) {
        refresh = period;
        vol = fresh;
      }
      volatility = exact;
    }
    const double change = std::abs(x[i] - x[i - period]);
    const double efficiency = volatility == 0 ? 0.0 : change / volatility;
    const double s = efficiency * 0.6021505376344085 + 0.06451612903225806;
    running = running + s * s * (x[i] - running);
    out[i] = running;
  }
}

void hmaFrom(Series wma10, Series wma21, Output scratch, Output out) {
  for (size_t i = 0; i < wma10.size(); ++i) scratch[i] = 2 * wma10[i] - wma21[i];  // NaN stays NaN
  wma(scratch, 5, out);
}

void zlemaInput(Series x, Output out) {
  for (size_t i = 0; i < x.size(); ++i) out[i] = x[i] + (x[i] - x[i < 9 ? 0 : i - 9]);
}

void trueRange(ChartCandles c, Output out) {
  if (c.empty()) return;
  out[0] = c[0].high - c[0].low;
  for (size_t i = 1; i < c.size(); ++i) {
    const double pc = c[i - 1].close;
    out[i] = std::max({c[i].high - c[i].low, std::abs(c[i].high - pc), std::abs(c[i].low - pc)});
  }
}

void vwma(ChartCandles c, Output out) {
  constexpr size_t w = 20;
  double pv = 0, v = 0;
  size_t refresh = w;
  auto eff = [](double vol) { return vol > 0 ? vol : 1.0; };
  for (size_t i = 0; i < c.size(); ++i) {
    const double vi = eff(c[i].volume);
    pv += c[i].close * vi;
    v += vi;
    if (i >= w) {
      const double vo = eff(c[i - w].volume);
      pv -= c[i - w].close * vo;
      v -= vo;
    }
    if (--refresh == 0) {
      refresh = w;
      pv = v = 0;
      for (size_t j = i + 1 - std::min(w, i + 1); j <= i; ++j) {
        const double vj = eff(c[j].volume);
        pv += c[j].close * vj;
        v += vj;
      }
    }
    out[i] = pv / v;
  }
}

void psar(ChartCandles c, Output out) {
  if (c.empty()) return;
  bool up = true;
  double ep = c[0].high, sar = c[0].low, af = 0.02;
  out[0] = c[0].low;
  for (size_t i = 1; i < c.size(); ++i) {
    const double next = sar + (ep - sar) * af;
    if (up) {
      if (c[i].low < next) {
        out[i] = ep;
        sar = ep;
        ep = c[i].low;
        af = 0.02;
        up = false;
        continue;
      }
      if (c[i].high > ep) {
        ep = c[i].high;
        af = std::min(af + 0.02, 0.2);
      }
    } else {
      if (c[i].high > next) {
        out[i] = ep;
        sar = ep;
        ep = c[i].high;
        af = 0.02;
        up = true;
        continue;
      }
      if (c[i].low < ep) {
        ep = c[i].low;
        af = std::min(af + 0.02, 0.2);
      }
    }
    out[i] = next;
    sar = next;
  }
}

void supertrend(ChartCandles c, Series atr10, Output out) {
  if (c.empty()) return;
  double upper = 0, lower = 0;
  bool up = true;
  for (size_t i = 0; i < c.size(); ++i) {
    const double a = usable(atr10[i]) ? atr10[i] : c[i].high - c[i].low;
    const double mid = (c[i].high + c[i].low) / 2;
    const double bu = mid + 3 * a, bl = mid - 3 * a;
    if (i == 0) {
      upper = bu;
      lower = bl;
      out[0] = bl;
      continue;
    }
    const double pc = c[i - 1].close;
    if (bu < upper || pc > upper) upper = bu;
    if (bl > lower || pc < lower) lower = bl;
    if (c[i].close > upper)
      up = true;
    else if (c[i].close < lower)
      up = false;
    out[i] = up ? lower : upper;
  }
}

}  // namespace qv::indicators

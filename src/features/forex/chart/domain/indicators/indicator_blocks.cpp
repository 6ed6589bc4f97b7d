#include "features/forex/chart/domain/indicators/indicator_blocks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace qv::indicators {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void fillMissing(Output out) {
  std::fill(out.begin(), out.end(), kNaN);
}

// Running sums are summed afresh every so many entries, so that long series do
// not drift.
size_t reseedEvery(size_t window) {
  return std::max<size_t>(2048, 16 * window);
}

// Oldest first with one accumulator, like the sums entry by entry: a flat
// series sums to exactly what the partial windows summed.
double windowSum(Series x, size_t first, size_t end) {
  double s = 0;
  for (size_t j = first; j < end; ++j) s += x[j];
  return s;
}

// The exponential recursion from entry `seed` over values that are all finite,
// four entries per step: the loop-carried dependency is then one multiply and
// one add per four entries instead of per entry. The values are taken relative
// to the seed, so a flat series stays exactly at its price. False when a value
// that is not finite turned up after all (the caller then walks entry by entry).
bool expAverageFinite(Series x, size_t seed, double alpha, Output out) {
  const size_t len = x.size();
  const double c = x[seed];
  const double a = alpha, k = 1 - alpha, k2 = k * k, k3 = k2 * k, k4 = k2 * k2;
  double r = 0;  // the running value minus c
  out[seed] = c;
  size_t i = seed + 1;
  for (; i + 4 <= len; i += 4) {
    const double p1 = a * (x[i] - c);
    const double p2 = a * (x[i + 1] - c) + k * p1;
    const double p3 = a * (x[i + 2] - c) + k * p2;
    const double p4 = a * (x[i + 3] - c) + k * p3;
    out[i] = c + (p1 + k * r);
    out[i + 1] = c + (p2 + k2 * r);
    out[i + 2] = c + (p3 + k3 * r);
    r = p4 + k4 * r;
    out[i + 3] = c + r;
  }
  for (; i < len; ++i) {
    r = a * (x[i] - c) + k * r;
    out[i] = c + r;
  }
  return usable(r);  // a NaN or an infinity would have stayed in r
}

// Exponential recursion seeded with the first usable value.
void expAverage(Series x, double alpha, Output out) {
  const double keep = 1 - alpha;
  size_t i = 0;
  const size_t len = x.size();
  for (; i < len && !usable(x[i]); ++i) out[i] = kNaN;
  if (i == len || expAverageFinite(x, i, alpha, out)) return;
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

// `yes` when `condition` holds, else `no`, by masking: the compiler keeps a
// data-dependent choice in a register instead of jumping on it.
inline std::int64_t chooseIf(bool condition, std::int64_t yes, std::int64_t no) {
  return no ^ ((yes ^ no) & -static_cast<std::int64_t>(condition));
}

// Aroon over finite values by blocks of the window's length: the newest index
// of the extreme from each block's start (prefix) and towards its end (suffix),
// chosen with selects rather than branches, so that the frequent new highs and
// lows of a price series cost no mispredicted jumps; the window ending at i
// joins the suffix at its first entry with the prefix at i, the newer side
// winning a tie.
template <bool kMax>
void aroonFinite(Series x, size_t period, Output out, Output prefixSpace, Output suffixSpace, Output indexSpace) {
  using E = Extreme<kMax>;
  // Indices are signed here: a signed integer converts to and from a double in
  // one instruction, an unsigned one takes a branchy sequence.
  const auto len = static_cast<std::int64_t>(x.size()), span = static_cast<std::int64_t>(period), w = span + 1;
  const double scale = 100.0 / static_cast<double>(period);
  // A few hundred entries at a time, so the block values stay in the first
  // cache level instead of streaming three more series through memory; the
  // last block of a stretch is kept for the windows that start in it. Windows
  // too long for that use the caller's scratch series whole.
  constexpr std::int64_t kSpace = 512;
  double prefixHere[kSpace], suffixHere[kSpace], indexHere[kSpace];
  const bool local = 2 * w <= kSpace;
  double* prefix = local ? prefixHere : prefixSpace.data();
  double* suffix = local ? suffixHere : suffixSpace.data();
  double* suffixIndex = local ? indexHere : indexSpace.data();
  const std::int64_t stretch = local ? (kSpace / w - 1) * w : len;
  std::int64_t base = 0;  // the index held at position 0 of the block values
  for (std::int64_t from = 0; from < len; from += stretch) {
    const std::int64_t to = std::min(len, from + stretch);
    if (local && from > 0) {
      // The previous stretch's last block moves to the front.
      std::copy(suffix + (from - w - base), suffix + (from - base), suffix);
      std::copy(suffixIndex + (from - w - base), suffixIndex + (from - base), suffixIndex);
      base = from - w;
    }
    for (std::int64_t start = from; start < to; start += w) {
      const std::int64_t end = std::min(to, start + w);
      double acc = x[start];
      std::int64_t at = start;
      for (std::int64_t j = start; j < end; ++j) {
        const double v = x[j];
        at = chooseIf(E::asGood(v, acc), j, at);  // newer wins a tie
        acc = E::pick(v, acc);
        prefix[j - base] = acc;
        out[j] = static_cast<double>(at);
      }
      acc = x[end - 1];
      at = end - 1;
      for (std::int64_t j = end - 1; j >= start; --j) {
        const double v = x[j];
        at = chooseIf(E::asGood(acc, v), at, j);  // older must be strictly better
        acc = E::pick(v, acc);
        suffix[j - base] = acc;
        suffixIndex[j - base] = static_cast<double>(at);
      }
    }
    for (std::int64_t i = from; i < to; ++i) {
      std::int64_t at = static_cast<std::int64_t>(out[i]);
      if (i >= span) {
        const std::int64_t first = i - span - base;
        at = chooseIf(E::asGood(prefix[i - base], suffix[first]), at, static_cast<std::int64_t>(suffixIndex[first]));
      }
      out[i] = static_cast<double>(span - (i - at)) * scale;
    }
  }
}

// False when an entry was not finite after all (the caller then starts again
// skipping them): the check rides along in the same pass instead of reading
// the series once more beforehand.
bool smaFinite(Series x, size_t w, Output out) {
  const size_t len = x.size();
  double sum = 0, check = 0;
  size_t i = 0;
  for (; i < len && i < w; ++i) {
    check += x[i] - x[i];
    out[i] = (sum += x[i]) / static_cast<double>(i + 1);
  }
  const double count = static_cast<double>(w);
  const size_t reseed = reseedEvery(w);
  while (i < len) {
    // A flat series adds exactly 0 here, so it keeps the sum of its first window.
    // Two candles per step: the second sum is taken from the first's start, so
    // the running sum waits on one addition per two candles.
    const size_t stop = std::min(len, i + reseed);
    for (; i + 2 <= stop; i += 2) {
      check += (x[i] - x[i]) + (x[i + 1] - x[i + 1]);
      const double d0 = x[i] - x[i - w];
      const double d1 = x[i + 1] - x[i + 1 - w];
      out[i] = (sum + d0) / count;
      sum += d0 + d1;
      out[i + 1] = sum / count;
    }
    for (; i < stop; ++i) {
      check += x[i] - x[i];
      out[i] = (sum += x[i] - x[i - w]) / count;
    }
    if (i < len) sum = windowSum(x, i - w, i);
  }
  return check == 0;
}

void smaSkipping(Series x, size_t w, Output out) {
  double sum = 0;
  int count = 0;
  size_t refresh = w;
  for (size_t i = 0; i < x.size(); ++i) {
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
      refresh = w;
      sum = 0;
      for (size_t j = i + 1 - std::min(w, i + 1); j <= i; ++j)
        if (usable(x[j])) sum += x[j];
    }
    out[i] = count > 0 ? sum / count : kNaN;
  }
}

// W = sum of weight * value and S = sum of values over the window; moving on by
// one entry lowers every weight by one (W - S) and adds the new value at
// weight n.
void wmaFinite(Series x, size_t w, Output out) {
  const size_t len = x.size();
  double W = 0, S = 0;
  size_t i = 0;
  for (; i < len && i < w; ++i) {
    W += static_cast<double>(i + 1) * x[i];
    S += x[i];
    out[i] = W / (static_cast<double>(i + 1) * static_cast<double>(i + 2) / 2);
  }
  const double n = static_cast<double>(w);
  const double perWeight = 2 / (n * (n + 1));
  const size_t reseed = reseedEvery(w);
  while (i < len) {
    for (const size_t stop = std::min(len, i + reseed); i < stop; ++i) {
      W += n * x[i] - S;
      S += x[i] - x[i - w];
      out[i] = W * perWeight;
    }
    if (i < len) {
      W = S = 0;
      for (size_t j = 0; j < w; ++j) {
        W += static_cast<double>(j + 1) * x[i - w + j];
        S += x[i - w + j];
      }
    }
  }
}

void wmaSkipping(Series x, size_t w, Output out) {
  const size_t len = x.size();
  const long long n = static_cast<long long>(w);
  double W = 0, S = 0;
  long long weights = 0, count = 0;
  size_t refresh = w;
  for (size_t i = 0; i < len; ++i) {
    const double raw = x[i];
    const bool u = usable(raw);
    const double v = u ? raw : 0.0;
    if (i < w) {
      W += static_cast<double>(i + 1) * v;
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
      refresh = w;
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

// Sums of (x - c) and (x - c)^2 slide with the window, c being an entry of the
// current window (taken afresh every window length, when the sums are summed
// afresh), so the deviation loses no digits to the price level. Around the
// given mean m: sum (x - m)^2 = s2 - 2 (m - c) s1 + k (m - c)^2. Variances go
// to `out` and become deviations in a second, vectorised pass.
void stdevFinite(Series x, Series mean, size_t w, Output out) {
  const size_t len = x.size();
  const double perW = 1 / static_cast<double>(w);
  for (size_t start = 0; start < len; start += w) {
    const double c = x[start];
    double s1 = 0, s2 = 0;
    for (size_t j = start >= w ? start - w : 0; j < start; ++j) {  // the window before `start`
      const double y = x[j] - c;
      s1 += y;
      s2 += y * y;
    }
    const size_t end = std::min(len, start + w);
    for (size_t i = start; i < end; ++i) {
      const double y = x[i] - c;
      s1 += y;
      s2 += y * y;
      if (i >= w) {
        const double o = x[i - w] - c;
        s1 -= o;
        s2 -= o * o;
      }
      const double d = mean[i] - c;
      if (i >= w - 1) {
        out[i] = (s2 - 2 * d * s1) * perW + d * d;
      } else {
        const double k = static_cast<double>(i + 1);
        out[i] = (s2 - 2 * d * s1 + k * d * d) / k;
      }
    }
  }
  for (size_t i = 0; i < len; ++i) out[i] = std::sqrt(out[i] > 0 ? out[i] : 0.0);
}

void stdevSkipping(Series x, Series mean, size_t w, Output out) {
  for (size_t i = 0; i < x.size(); ++i) {
    const double m = mean[i];
    if (!usable(m)) {
      out[i] = kNaN;
      continue;
    }
    double s = 0;
    int k = 0;
    for (size_t j = i + 1 - std::min(w, i + 1); j <= i; ++j) {
      const double v = x[j];
      if (!usable(v)) continue;
      s += (v - m) * (v - m);
      ++k;
    }
    out[i] = std::sqrt(s / k);
  }
}

// The gain and loss averages entry by entry, then the index from them a block
// at a time in a pass without branches. False when a move was not finite.
bool rsiFinite(Series x, double alpha, Output out) {
  constexpr size_t kBlock = 256;
  const double keep = 1 - alpha;
  double g = 0, l = 0;  // both averages seeded with the 0 of entry 0
  double gains[kBlock], losses[kBlock];
  out[0] = kNaN;
  for (size_t start = 1; start < x.size(); start += kBlock) {
    const size_t m = std::min(kBlock, x.size() - start);
    for (size_t j = 0; j < m; ++j) {
      const double d = x[start + j] - x[start + j - 1];
      const double gain = d > 0 ? d : 0.0;
      const double loss = d < 0 ? -d : 0.0;
      gains[j] = g = gain * alpha + g * keep;
      losses[j] = l = loss * alpha + l * keep;
    }
    for (size_t j = 0; j < m; ++j) {
      // Written as defined: StochRSI compares these values for equality.
      const double gi = gains[j], li = losses[j];
      const double index = 100 - 100 / (1 + gi / (li != 0 ? li : 1.0));
      out[start + j] = li != 0 ? index : gi == 0 ? 50.0 : 100.0;
    }
  }
  return usable(g) && usable(l);
}

void rsiSkipping(Series x, double alpha, Output out) {
  const double keep = 1 - alpha;
  double g = 0, l = 0;
  out[0] = kNaN;
  for (size_t i = 1; i < x.size(); ++i) {
    const double d = x[i] - x[i - 1];
    const double gain = d > 0 ? d : 0.0;
    const double loss = d < 0 ? -d : 0.0;
    // An unusable move leaves the averages alone and reads as 0 here.
    double gi = 0, li = 0;
    if (usable(gain)) gi = g = gain * alpha + g * keep;
    if (usable(loss)) li = l = loss * alpha + l * keep;
    if (gi == 0 && li == 0)
      out[i] = 50;
    else if (li != 0)
      out[i] = 100 - 100 / (1 + gi / li);
    else
      out[i] = 100;
  }
}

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

void typicals(Series high, Series low, Series close, Output out) {
  for (size_t i = 0; i < out.size(); ++i) out[i] = (high[i] + low[i] + close[i]) / 3;
}
void medians(Series high, Series low, Output out) {
  for (size_t i = 0; i < out.size(); ++i) out[i] = (high[i] + low[i]) / 2;
}
void effectiveVolumes(Series volume, Output out) {
  for (size_t i = 0; i < out.size(); ++i) out[i] = volume[i] > 0 ? volume[i] : 1.0;
}

bool allUsable(Series x) {
  // One branch-free pass; lets the blocks skip the per-entry checks.
  double acc[4] = {0, 0, 0, 0};  // independent adds
  size_t i = 0;
  for (; i + 4 <= x.size(); i += 4)
    for (int k = 0; k < 4; ++k) acc[k] += x[i + k] - x[i + k];
  for (; i < x.size(); ++i) acc[0] += x[i] - x[i];
  return acc[0] + acc[1] + acc[2] + acc[3] == 0;
}

void sma(Series x, int n, Output out) {
  if (n <= 0) return fillMissing(out);
  if (!smaFinite(x, static_cast<size_t>(n), out)) smaSkipping(x, static_cast<size_t>(n), out);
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
  if (allUsable(x))
    wmaFinite(x, static_cast<size_t>(n), out);
  else
    wmaSkipping(x, static_cast<size_t>(n), out);
}

void highest(Series x, int n, Output out, Output scratch) {
  blockExtreme<true>(x, n, out, scratch);
}

void lowest(Series x, int n, Output out, Output scratch) {
  blockExtreme<false>(x, n, out, scratch);
}

void aroon(Series x, int period, bool up, Output out, Output scratch1, Output scratch2, Output scratch3) {
  if (allUsable(x)) {
    if (up)
      aroonFinite<true>(x, static_cast<size_t>(period), out, scratch1, scratch2, scratch3);
    else
      aroonFinite<false>(x, static_cast<size_t>(period), out, scratch1, scratch2, scratch3);
    return;
  }
  if (up)
    blockExtremeIndex<true>(x, period + 1, out, scratch1, scratch2, scratch3);
  else
    blockExtremeIndex<false>(x, period + 1, out, scratch1, scratch2, scratch3);
  const double scale = 100.0 / period;
  for (size_t i = 0; i < x.size(); ++i) out[i] = (out[i] - static_cast<double>(i) + period) * scale;
}

void stdev(Series x, Series mean, Output out) {
  constexpr size_t w = 20;
  if (allUsable(x))
    stdevFinite(x, mean, w, out);
  else
    stdevSkipping(x, mean, w, out);
}

void rsi(Series x, int n, Output out) {
  if (x.size() < 2 || n <= 0) return fillMissing(out);
  const double alpha = 1.0 / n;
  if (!allUsable(x) || !rsiFinite(x, alpha, out)) rsiSkipping(x, alpha, out);
}

void linreg(Series x, Output out) {
  constexpr size_t w = 25;
  const size_t len = x.size();
  if (!allUsable(x)) {
    for (size_t i = 0; i < len; ++i) out[i] = i == 0 ? x[0] : linregWindow(x, i, std::min(w, i + 1));
    return;
  }
  // Sy and Sxy slide with the window (abscissa 0 at its oldest entry); moving
  // on lowers every abscissa by one, so Sxy loses Sy.
  double sy = 0, sxy = 0;
  size_t i = 0;
  for (; i < len && i < w; ++i) {
    sy += x[i];
    sxy += static_cast<double>(i) * x[i];
    out[i] = i == 0 ? x[0] : linregWindow(x, i, i + 1);
  }
  constexpr double m = w, sx = m * (m - 1) / 2, sxx = (m - 1) * m * (2 * m - 1) / 6;
  constexpr double perD = 1 / (m * sxx - sx * sx), perM = 1 / m;
  const size_t reseed = reseedEvery(w);
  while (i < len) {
    for (const size_t stop = std::min(len, i + reseed); i < stop; ++i) {
      sy -= x[i - w];
      sxy += (m - 1) * x[i] - sy;
      sy += x[i];
      const double slope = (m * sxy - sx * sy) * perD;
      out[i] = (sy - slope * sx) * perM + slope * (m - 1);
    }
    if (i < len) {
      sy = sxy = 0;
      for (size_t t = 0; t < w; ++t) {
        sy += x[i - w + t];
        sxy += static_cast<double>(t) * x[i - w + t];
      }
    }
  }
}

void kama(Series x, Output out) {
  constexpr size_t period = 10;
  const size_t len = x.size();
  for (size_t i = 0; i < std::min(len, period); ++i) out[i] = x[i];
  if (len <= period) return;
  // The volatility of the ten moves ending at i, as a sliding sum when every
  // move is finite, summed as it stands otherwise.
  const bool finite = allUsable(x);
  auto move = [&](size_t j) { return std::abs(x[j] - x[j - 1]); };
  auto windowMoves = [&](size_t i) {
    double sum = 0;
    for (size_t t = i - period + 1; t <= i; ++t) sum += move(t);
    return sum;
  };
  const size_t reseed = reseedEvery(period);
  size_t sinceReseed = reseed;  // the first window is summed as it stands
  constexpr size_t kBlock = 256;
  double smoothing[kBlock];
  const double c = x[period - 1];  // where the recursion starts; a flat series stays exactly there
  double r = 0;                    // the running value minus c
  double vol = 0;
  for (size_t start = period; start < len; start += kBlock) {
    const size_t m = std::min(kBlock, len - start);
    // The volatilities first. Sliding, two candles per step: the second sum is
    // taken from the first's start, so the running sum waits on one addition per
    // two candles. The division that follows runs apart from this chain, two
    // candles per instruction: the divider is the kernel's narrowest unit and,
    // on a core shared with another thread, the one that slows it most.
    size_t j = 0;
    if (!finite) {
      for (; j < m; ++j) smoothing[j] = windowMoves(start + j);
    } else {
      if ((sinceReseed += m) >= reseed) {
        sinceReseed = 0;
        smoothing[j] = vol = windowMoves(start);
        ++j;
      }
      for (; j + 2 <= m; j += 2) {
        const size_t i = start + j;
        const double d0 = move(i) - move(i - period), d1 = move(i + 1) - move(i + 1 - period);
        smoothing[j] = vol + d0;
        smoothing[j + 1] = vol += d0 + d1;
      }
      for (; j < m; ++j) {
        const size_t i = start + j;
        smoothing[j] = vol += move(i) - move(i - period);
      }
    }
    for (j = 0; j < m; ++j) {
      const size_t i = start + j;
      const double volatility = smoothing[j];
      const double change = std::abs(x[i] - x[i - period]);
      // Selects rather than a branch, so the loop divides two candles at a time.
      const double ratio = change / (volatility == 0 ? 1.0 : volatility);
      const double efficiency = volatility == 0 ? 0.0 : ratio;
      const double s = efficiency * 0.6021505376344085 + 0.06451612903225806;
      smoothing[j] = s * s;
    }
    // running' = running + s (x - running) = s x + (1 - s) running, taken
    // relative to c and four entries per step, like the exponential averages.
    for (j = 0; j + 4 <= m; j += 4) {
      const double* s = smoothing + j;
      const double* y = &x[start + j];
      const double b1 = 1 - s[0], b2 = 1 - s[1], b3 = 1 - s[2], b4 = 1 - s[3];
      const double p1 = s[0] * (y[0] - c);
      const double p2 = s[1] * (y[1] - c) + b2 * p1, q2 = b2 * b1;
      const double p3 = s[2] * (y[2] - c) + b3 * p2, q3 = b3 * q2;
      const double p4 = s[3] * (y[3] - c) + b4 * p3, q4 = b4 * q3;
      out[start + j] = c + (p1 + b1 * r);
      out[start + j + 1] = c + (p2 + q2 * r);
      out[start + j + 2] = c + (p3 + q3 * r);
      r = p4 + q4 * r;
      out[start + j + 3] = c + r;
    }
    for (; j < m; ++j) {
      r = smoothing[j] * (x[start + j] - c) + (1 - smoothing[j]) * r;
      out[start + j] = c + r;
    }
  }
}

void hmaFrom(Series wma10, Series wma21, Output scratch, Output out) {
  for (size_t i = 0; i < wma10.size(); ++i) scratch[i] = 2 * wma10[i] - wma21[i];  // NaN stays NaN
  wma(scratch, 5, out);
}

void zlemaInput(Series x, Output out) {
  const size_t len = x.size();
  for (size_t i = 0; i < std::min<size_t>(len, 9); ++i) out[i] = x[i] + (x[i] - x[0]);
  for (size_t i = 9; i < len; ++i) out[i] = x[i] + (x[i] - x[i - 9]);
}

void trueRange(Series high, Series low, Series close, Output out) {
  if (out.empty()) return;
  out[0] = high[0] - low[0];
  for (size_t i = 1; i < out.size(); ++i) {
    const double pc = close[i - 1];
    const double a = high[i] - low[i], b = std::abs(high[i] - pc), c = std::abs(low[i] - pc);
    const double ab = a > b ? a : b;
    out[i] = ab > c ? ab : c;
  }
}

void vwma(Series close, Series volume, Output out) {
  constexpr size_t w = 20;
  const size_t len = close.size();
  double pv = 0, v = 0;
  size_t i = 0;
  for (; i < len && i < w; ++i) out[i] = (pv += close[i] * volume[i]) / (v += volume[i]);
  const size_t reseed = reseedEvery(w);
  while (i < len) {
    for (const size_t stop = std::min(len, i + reseed); i < stop; ++i) {
      pv += close[i] * volume[i] - close[i - w] * volume[i - w];
      v += volume[i] - volume[i - w];
      out[i] = pv / v;
    }
    if (i < len) {
      pv = v = 0;
      for (size_t j = i - w; j < i; ++j) {
        pv += close[j] * volume[j];
        v += volume[j];
      }
    }
  }
}

void psar(Series high, Series low, Output out) {
  if (out.empty()) return;
  bool up = true;
  double ep = high[0], sar = low[0], af = 0.02;
  out[0] = low[0];
  for (size_t i = 1; i < out.size(); ++i) {
    const double next = sar + (ep - sar) * af;
    if (up ? low[i] < next : high[i] > next) {
      // The trend reverses at the old extreme.
      out[i] = sar = ep;
      ep = up ? low[i] : high[i];
      af = 0.02;
      up = !up;
      continue;
    }
    const double extreme = up ? high[i] : low[i];
    if (up ? extreme > ep : extreme < ep) {
      ep = extreme;
      af = std::min(af + 0.02, 0.2);
    }
    out[i] = sar = next;
  }
}

void supertrend(Series high, Series low, Series close, Series atr10, Output out) {
  if (out.empty()) return;
  double upper = 0, lower = 0;
  bool up = true;
  for (size_t i = 0; i < out.size(); ++i) {
    const double a = usable(atr10[i]) ? atr10[i] : high[i] - low[i];
    const double mid = (high[i] + low[i]) / 2;
    const double bu = mid + 3 * a, bl = mid - 3 * a;
    if (i == 0) {
      upper = bu;
      lower = bl;
      out[0] = bl;
      continue;
    }
    const double pc = close[i - 1];
    if (bu < upper || pc > upper) upper = bu;
    if (bl > lower || pc < lower) lower = bl;
    if (close[i] > upper)
      up = true;
    else if (close[i] < lower)
      up = false;
    out[i] = up ? lower : upper;
  }
}

void adx(Series high, Series low, Series close, Output adx, Output plusDi, Output minusDi, Output tr, Output plusDm,
         Output minusDm) {
  const size_t len = close.size();
  if (len == 0) return;
  // Passes over whole series, so that the ones without a recursion vectorise:
  // true range and directional movements (0 at entry 0) ...
  trueRange(high, low, close, tr);
  plusDm[0] = minusDm[0] = 0;
  for (size_t i = 1; i < len; ++i) {
    // up > down and up > 0 together: up > max(down, 0).
    const double up = high[i] - high[i - 1], down = low[i - 1] - low[i];
    const double upFloor = up > 0 ? up : 0.0, downFloor = down > 0 ? down : 0.0;
    plusDm[i] = up > downFloor ? up : 0.0;
    minusDm[i] = down > upFloor ? down : 0.0;
  }
  // ... their Wilder averages ...
  constexpr double alpha = 1.0 / 14;
  expAverage(tr, alpha, adx);
  expAverage(plusDm, alpha, plusDi);
  expAverage(minusDm, alpha, minusDi);
  // ... the directional indexes and DX ...
  for (size_t i = 0; i < len; ++i) {
    const double perA = adx[i] > 0 ? 100 / adx[i] : 0.0;  // one division for both indexes
    const double pdi = plusDi[i] * perA, mdi = minusDi[i] * perA;
    plusDi[i] = pdi;
    minusDi[i] = mdi;
    const double sum = pdi + mdi;
    tr[i] = sum > 0 ? 100 * std::abs(pdi - mdi) / sum : 0.0;
  }
  // ... and the average of DX.
  expAverage(tr, alpha, adx);
}

}  // namespace qv::indicators

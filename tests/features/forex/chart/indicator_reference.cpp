/*
 * Turns a list of candles into the plotted lines of one indicator, picked by its text id.
 * compute() copies the candle prices into series, runs them through shared averages and window
 * scans, and combines the results entry by entry with zip() or map(). The helpers return one entry
 * per input entry, so an index means the same candle in all series, and zip() depends on that. An
 * empty entry stands for no value: the averages and extremes skip it, while kama(), linreg() and
 * rsi() dereference their input and need it complete. Windows reaching back before the first
 * candle are shortened.
 */
#include "features/forex/chart/indicator_reference.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace qv::reference {

namespace {

// Usable means present and finite, so NaN and infinity are skipped like missing values and cannot
// spoil a whole average.
bool ok(const Value& v) {
  return v && std::isfinite(*v);
}

template <class F>
Series extract(const Candles& c, F field) {
  Series s;
  for (const auto& k : c) s.push_back(field(k));
  return s;
}
Series closeS(const Candles& c) {
  return extract(c, [](auto& k) { return k.close; });
}
Series highS(const Candles& c) {
  return extract(c, [](auto& k) { return k.high; });
}
Series lowS(const Candles& c) {
  return extract(c, [](auto& k) { return k.low; });
}
Series typicalS(const Candles& c) {
  return extract(c, [](auto& k) { return (k.high + k.low + k.close) / 3; });
}
Series medianS(const Candles& c) {
  return extract(c, [](auto& k) { return (k.high + k.low) / 2; });
}
// A zero, negative or NaN volume counts as 1. Sums of volumes therefore stay above zero and can be
// divisors, and candles without volume weigh equally.
double effectiveVolume(double v) {
  return v > 0 ? v : 1;
}
Series volumeS(const Candles& c) {
  return extract(c, [](auto& k) { return effectiveVolume(k.volume); });
}

// Combines series entry by entry; missing wherever a part is missing.
Series zip(const std::vector<const Series*>& parts, const std::function<double(const std::vector<double>&)>& f) {
  // The first part sets the length and the others are indexed without a check, so each must be at
  // least as long. The values reach f in the order of the parts.
  Series out;
  const size_t len = parts[0]->size();
  for (size_t i = 0; i < len; ++i) {
    std::vector<double> v;
    bool missing = false;
    for (auto* p : parts) {
      if (!(*p)[i])
        missing = true;
      else
        v.push_back(*(*p)[i]);
    }
    out.push_back(missing ? Value{} : Value{f(v)});
  }
  return out;
}

// Shared recursion of ema() and rma(), which differ in alpha alone. It starts from the first
// usable value instead of an average of the first n. With alpha 0.5 the input 10, 12, missing, 14
// gives 10, 11, missing, 12.5.
Series expAverage(const Series& x, int n, double alpha) {
  if (n <= 0 || x.empty()) return Series(x.size());
  Series out;
  Value running;
  for (const auto& v : x) {
    // The gap is passed on to the output, but running keeps its value, so the average resumes
    // where it stopped.
    if (!ok(v)) {
      out.push_back({});
      continue;
    }
    running = running ? *v * alpha + *running * (1 - alpha) : *v;
    out.push_back(running);
  }
  return out;
}

Series trueRange(const Candles& c) {
  Series out;
  for (size_t i = 0; i < c.size(); ++i) {
    // The first candle has no previous close, so its plain range is used.
    if (i == 0) {
      out.push_back(c[0].high - c[0].low);
      continue;
    }
    const double pc = c[i - 1].close;
    // Measuring from the previous close catches gaps: after a close of 100, a candle from 103 to
    // 105 has a true range of 5, not 2.
    out.push_back(std::max({c[i].high - c[i].low, std::abs(c[i].high - pc), std::abs(c[i].low - pc)}));
  }
  return out;
}

Series atr(const Candles& c, int n) {
  return rma(trueRange(c), n);
}

Series vwma(const Candles& c) {
  Series out;
  for (size_t i = 0; i < c.size(); ++i) {
    double pv = 0, v = 0;
    // A window of 20 candles ending at i. The test comes before the subtraction because i is
    // unsigned and would wrap.
    for (size_t j = (i >= 19 ? i - 19 : 0); j <= i; ++j) {
      pv += c[j].close * effectiveVolume(c[j].volume);
      v += effectiveVolume(c[j].volume);
    }
    out.push_back(pv / v);
  }
  return out;
}

// Follows the trend with a stop that moves towards the extreme point ep by the fraction af on each
// candle. It starts as an uptrend with the stop at the first low; when a candle crosses the stop,
// the trend flips.
Series psar(const Candles& c) {
  Series out;
  if (c.empty()) return out;
  bool up = true;
  double ep = c[0].high, sar = c[0].low, af = 0.02;
  out.push_back(c[0].low);
  for (size_t i = 1; i < c.size(); ++i) {
    // Computed before ep and af take in this candle, so a new extreme affects the next candle's
    // stop. From low 100 and high 110 the second stop is 100 + 10 * 0.02 = 100.2.
    const double next = sar + (ep - sar) * af;
    if (up) {
      if (c[i].low < next) {
        // On a flip the old trend's extreme becomes the new stop, and ep and af start again from
        // this candle.
        out.push_back(ep);
        sar = ep;
        ep = c[i].low;
        af = 0.02;
        up = false;
      } else {
        if (c[i].high > ep) {
          ep = c[i].high;
          // Each new extreme speeds the stop up by 0.02, capped at 0.2.
          af = std::min(af + 0.02, 0.2);
        }
        out.push_back(next);
        sar = next;
      }
    } else {
      if (c[i].high > next) {
        out.push_back(ep);
        sar = ep;
        ep = c[i].high;
        af = 0.02;
        up = true;
      } else {
        if (c[i].low < ep) {
          ep = c[i].low;
          af = std::min(af + 0.02, 0.2);
        }
        out.push_back(next);
        sar = next;
      }
    }
  }
  return out;
}

Series supertrend(const Candles& c) {
  Series out;
  if (c.empty()) return out;
  auto a = atr(c, 10);
  double fu = 0, fl = 0;
  bool up = true;
  for (size_t i = 0; i < c.size(); ++i) {
    // Falls back on the candle's own range where the average range is missing.
    const double at = a[i] ? *a[i] : c[i].high - c[i].low;
    const double mid = (c[i].high + c[i].low) / 2;
    const double bu = mid + 3 * at, bl = mid - 3 * at;
    if (i == 0) {
      out.push_back(bl);
      fu = bu;
      fl = bl;
      continue;
    }
    const double pc = c[i - 1].close;
    // The upper band may fall freely but rises only if the previous close was above it. With the
    // band at 110 and a new value of 112, a previous close of 108 keeps 110 and one of 111 gives
    // 112. The lower band below mirrors this.
    fu = (bu < fu || pc > fu) ? bu : fu;
    fl = (bl > fl || pc < fl) ? bl : fl;
    // A close between the bands leaves the direction as it was, which is why up lives outside the
    // loop.
    if (c[i].close > fu)
      up = true;
    else if (c[i].close < fl)
      up = false;
    out.push_back(up ? fl : fu);
  }
  return out;
}

Series midLine(const Candles& c, int n) {
  auto h = highest(highS(c), n), l = lowest(lowS(c), n);
  return zip({&h, &l}, [](auto& v) { return (v[0] + v[1]) / 2; });
}

// Calls f for missing entries too, and since f returns a plain double, the output has no gaps.
// Each callback has to choose its own value for a missing input.
Series map(const Series& x, const std::function<double(size_t, const Value&)>& f) {
  Series out;
  for (size_t i = 0; i < x.size(); ++i) out.push_back(f(i, x[i]));
  return out;
}

}  // namespace

// Divides by the number of usable entries in the window, not by n. With n = 3 the input 2, 4, 6, 8
// gives 2, 3, 4, 6. A window with no usable entry gives a missing value.
Series sma(const Series& x, int n) {
  if (n <= 0 || x.empty()) return Series(x.size());
  Series out;
  for (size_t i = 0; i < x.size(); ++i) {
    double sum = 0;
    int k = 0;
    for (size_t j = (i + 1 >= size_t(n) ? i + 1 - n : 0); j <= i; ++j)
      if (ok(x[j])) {
        sum += *x[j];
        ++k;
      }
    out.push_back(k ? Value{sum / k} : Value{});
  }
  return out;
}

Series ema(const Series& x, int n) {
  return expAverage(x, n, 2.0 / (n + 1));
}
Series rma(const Series& x, int n) {
  return expAverage(x, n, 1.0 / n);
}

// Weights grow from 1 for the oldest entry to m for the newest. For 1, 2, 3 with n = 3 the result
// is (1 + 4 + 9) / 6, about 2.33.
Series wma(const Series& x, int n) {
  if (n <= 0 || x.empty()) return Series(x.size());
  Series out;
  for (size_t i = 0; i < x.size(); ++i) {
    const size_t m = std::min<size_t>(n, i + 1);
    double num = 0, den = 0;
    for (size_t j = 1; j <= m; ++j) {
      // When m is i + 1, the unsigned i - m wraps around and adding j brings it back, so j = 1
      // reads x[0].
      const auto& v = x[i - m + j];
      // A skipped entry drops out of both sums, while the others keep the weight of their
      // position.
      if (!ok(v)) continue;
      num += j * *v;
      den += j;
    }
    out.push_back(den > 0 ? Value{num / den} : Value{});
  }
  return out;
}

Series hma(const Series& x) {
  auto a = wma(x, 10), b = wma(x, 21);
  auto d = zip({&a, &b}, [](auto& v) { return 2 * v[0] - v[1]; });
  // The square root of 21 is about 4.58, which rounds to a final smoothing over 5 entries.
  return wma(d, std::max(1, int(std::lround(std::sqrt(21.0)))));
}

Series dema(const Series& x) {
  auto e1 = ema(x, 21), e2 = ema(e1, 21);
  // Subtracting the twice-smoothed series from double the first one offsets part of the delay that
  // the smoothing adds.
  return zip({&e1, &e2}, [](auto& v) { return 2 * v[0] - v[1]; });
}

Series tema(const Series& x) {
  auto e1 = ema(x, 21), e2 = ema(e1, 21), e3 = ema(e2, 21);
  return zip({&e1, &e2, &e3}, [](auto& v) { return 3 * v[0] - 3 * v[1] + v[2]; });
}

Series zlema(const Series& x) {
  Series y;
  for (size_t i = 0; i < x.size(); ++i) {
    const auto& a = x[i];
    // The first nine entries have nothing nine steps back and compare with the first entry
    // instead, so the first output input equals x[0] itself.
    const auto& b = x[i >= 9 ? i - 9 : 0];
    y.push_back(a && b ? Value{*a + (*a - *b)} : Value{});
  }
  return ema(y, 20);
}

Series kama(const Series& x) {
  Series out;
  double running = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const double xi = *x[i];
    // The first ten entries are copied through, since the efficiency below needs a value ten steps
    // back.
    if (i < 10) {
      running = xi;
      out.push_back(xi);
      continue;
    }
    const double change = std::abs(xi - *x[i - 10]);
    double volatility = 0;
    for (size_t j = i - 9; j <= i; ++j) volatility += std::abs(*x[j] - *x[j - 1]);
    // Net movement over ten steps divided by the path travelled: 1 for a straight move, near 0 for
    // a back-and-forth one. A flat window would be 0 / 0 and is set to 0.
    const double efficiency = volatility == 0 ? 0 : change / volatility;
    // Squaring keeps the factor between about 0.004 at efficiency 0 and 0.444 at efficiency 1, so
    // the average nearly stands still in noise.
    const double smoothing = std::pow(efficiency * (2.0 / 3 - 2.0 / 31) + 2.0 / 31, 2);
    running = running + smoothing * (xi - running);
    out.push_back(running);
  }
  return out;
}

// Fits a least-squares line to the last 25 entries, or fewer at the start, and returns its height
// at the newest one. For 1, 2, 3 the slope is 1 and the intercept 1, so the result is 1 + 1 * 2 =
// 3.
Series linreg(const Series& x) {
  Series out;
  for (size_t i = 0; i < x.size(); ++i) {
    const size_t m = std::min<size_t>(25, i + 1);
    if (m <= 1) {
      out.push_back(x[i]);
      continue;
    }
    double sx = 0, sxx = 0, sy = 0, sxy = 0;
    for (size_t t = 0; t < m; ++t) {
      const double y = *x[i - m + 1 + t];
      sx += t;
      sxx += double(t) * t;
      sy += y;
      sxy += t * y;
    }
    const double d = m * sxx - sx * sx;
    if (d == 0) {
      out.push_back(sy / m);
      continue;
    }
    const double slope = (m * sxy - sx * sy) / d;
    const double intercept = (sy - slope * sx) / m;
    out.push_back(intercept + slope * (m - 1));
  }
  return out;
}

// Scans the window afresh for each entry. The result is missing when the window holds no usable
// value.
static Series extreme(const Series& x, int n, bool top) {
  Series out;
  for (size_t i = 0; i < x.size(); ++i) {
    Value best;
    for (size_t j = (i + 1 >= size_t(n) ? i + 1 - n : 0); j <= i; ++j) {
      if (!ok(x[j])) continue;
      if (!best || (top ? *x[j] > *best : *x[j] < *best)) best = x[j];
    }
    out.push_back(best);
  }
  return out;
}

Series highest(const Series& x, int n) {
  return extreme(x, n, true);
}
Series lowest(const Series& x, int n) {
  return extreme(x, n, false);
}

// Population deviation: the squares are divided by k, not k - 1. The window is the same as in the
// sma() call, so a present mean means k is at least 1. The first entry gives 0.
Series stdev(const Series& x) {
  auto mean = sma(x, 20);
  Series out;
  for (size_t i = 0; i < x.size(); ++i) {
    if (!mean[i]) {
      out.push_back({});
      continue;
    }
    double s = 0;
    int k = 0;
    for (size_t j = (i >= 19 ? i - 19 : 0); j <= i; ++j) {
      if (!ok(x[j])) continue;
      s += (*x[j] - *mean[i]) * (*x[j] - *mean[i]);
      ++k;
    }
    out.push_back(std::sqrt(s / k));
  }
  return out;
}

Series rsi(const Series& x, int n) {
  if (x.size() < 2) return Series(x.size());
  // Both series open with a zero at index 0, and this zero seeds the smoothing. With n = 14, a
  // first gain of 1.4 therefore enters as 1.4 / 14 = 0.1.
  Series gain{0.0}, loss{0.0};
  for (size_t i = 1; i < x.size(); ++i) {
    const double d = *x[i] - *x[i - 1];
    gain.push_back(d > 0 ? d : 0);
    loss.push_back(d < 0 ? -d : 0);
  }
  auto g = rma(gain, n), l = rma(loss, n);
  Series out{Value{}};
  for (size_t i = 1; i < x.size(); ++i) {
    const double gi = g[i].value_or(0), li = l[i].value_or(0);
    // No movement at all reads as a neutral 50. Gains without losses give 100, which also avoids
    // dividing by zero.
    if (gi == 0 && li == 0)
      out.push_back(50.0);
    else if (li != 0)
      out.push_back(100 - 100 / (1 + gi / li));
    else
      out.push_back(100.0);
  }
  return out;
}

// Tests the id against each known entry in turn and returns its plots in drawing order. An id that
// matches nothing gives an empty list.
std::vector<Series> compute(const QString& id, const Candles& c) {
  const auto close = closeS(c), high = highS(c), low = lowS(c);
  const auto len = c.size();
  // Reads the period after the prefix, so "sma-200" gives 200. A different prefix or a tail that
  // is no number gives 0, which fails the if and lets the search go on.
  auto fixedPeriod = [&](const char* prefix) -> int {
    return id.startsWith(QLatin1String(prefix)) ? id.mid(int(strlen(prefix))).toInt() : 0;
  };
  if (id == "ema-ribbon") return {ema(close, 8), ema(close, 13), ema(close, 21), ema(close, 34), ema(close, 55)};
  if (int n = fixedPeriod("sma-")) return {sma(close, n)};
  if (int n = fixedPeriod("ema-")) return {ema(close, n)};
  if (id == "wma-20") return {wma(close, 20)};
  if (id == "dema-21") return {dema(close)};
  if (id == "tema-21") return {tema(close)};
  if (id == "hma-21") return {hma(close)};
  if (id == "smma-14") return {rma(close, 14)};
  if (id == "vwma-20") return {vwma(c)};
  if (id == "kama-10") return {kama(close)};
  if (id == "zlema-20") return {zlema(close)};
  if (id == "lsma-25") return {linreg(close)};
  if (id == "supertrend") return {supertrend(c)};
  if (id == "psar") return {psar(c)};
  if (id == "ichimoku") {
    auto t = midLine(c, 9), k = midLine(c, 26);
    // All four lines stay on the candle they were computed for; none is shifted in time.
    return {t, k, zip({&t, &k}, [](auto& v) { return (v[0] + v[1]) / 2; }), midLine(c, 52)};
  }
  if (id == "alligator") {
    auto m = medianS(c);
    return {rma(m, 13), rma(m, 8), rma(m, 5)};
  }
  if (id == "ssl-channel") return {sma(high, 10), sma(low, 10)};
  if (id == "chandelier") {
    auto h = highest(high, 22), a = atr(c, 22);
    return {zip({&h, &a}, [](auto& v) { return v[0] - 3 * v[1]; })};
  }
  if (id == "bb-20") {
    auto b = sma(close, 20), d = stdev(close);
    return {zip({&b, &d}, [](auto& v) { return v[0] + 2 * v[1]; }), b,
            zip({&b, &d}, [](auto& v) { return v[0] - 2 * v[1]; })};
  }
  if (id == "keltner-20") {
    auto m = ema(close, 20), a = atr(c, 20);
    return {zip({&m, &a}, [](auto& v) { return v[0] + 2 * v[1]; }), m,
            zip({&m, &a}, [](auto& v) { return v[0] - 2 * v[1]; })};
  }
  if (id == "donchian-20") {
    auto t = highest(high, 20), b = lowest(low, 20);
    return {t, zip({&t, &b}, [](auto& v) { return (v[0] + v[1]) / 2; }), b};
  }
  if (id == "envelopes-20") {
    auto s = sma(close, 20);
    return {zip({&s}, [](auto& v) { return v[0] * 1.0025; }), zip({&s}, [](auto& v) { return v[0] * 0.9975; })};
  }
  if (id == "atr-bands") {
    auto a = atr(c, 14);
    return {zip({&close, &a}, [](auto& v) { return v[0] + 1.5 * v[1]; }),
            zip({&close, &a}, [](auto& v) { return v[0] - 1.5 * v[1]; })};
  }
  if (id == "vwap") {
    Series out;
    double sv = 0, spv = 0;
    qint64 prevDay = 0;
    for (size_t i = 0; i < len; ++i) {
      // Time is in milliseconds, so the division numbers the days and both sums restart on the
      // first candle of a new day.
      const qint64 day = c[i].time / 86400000;
      if (i == 0 || day != prevDay) sv = spv = 0;
      prevDay = day;
      const double v = effectiveVolume(c[i].volume);
      sv += v;
      spv += (c[i].high + c[i].low + c[i].close) / 3 * v;
      out.push_back(spv / sv);
    }
    return {out};
  }
  if (id == "pivots") {
    auto t = highest(high, 24), b = lowest(low, 24);
    // With a high of 110, a low of 100 and a close of 108, the pivot is 106. The upper line is
    // then 2 * 106 - 100 = 112 and the lower one 2 * 106 - 110 = 102.
    auto p = zip({&t, &b, &close}, [](auto& v) { return (v[0] + v[1] + v[2]) / 3; });
    return {zip({&p, &b}, [](auto& v) { return 2 * v[0] - v[1]; }), p,
            zip({&p, &t}, [](auto& v) { return 2 * v[0] - v[1]; })};
  }
  if (id == "auto-fib") {
    auto t = highest(high, 50), b = lowest(low, 50);
    std::vector<Series> out;
    // Levels are measured down from the top: between 110 and 100 they lie at 106.18, 105 and
    // 103.82.
    for (double r : {0.382, 0.5, 0.618})
      out.push_back(zip({&t, &b}, [r](auto& v) { return v[0] - (v[0] - v[1]) * r; }));
    return out;
  }
  if (id == "sr-zones") return {highest(high, 30), lowest(low, 30)};

  // Sub-panes.
  if (int n = fixedPeriod("rsi-")) return {rsi(close, n)};
  if (id == "macd") {
    auto f = ema(close, 12), s = ema(close, 26);
    auto line = zip({&f, &s}, [](auto& v) { return v[0] - v[1]; });
    auto signal = ema(line, 9);
    // The histogram comes first, then the two lines it is the difference of.
    return {zip({&line, &signal}, [](auto& v) { return v[0] - v[1]; }), line, signal};
  }
  if (id == "stoch") {
    auto t = highest(high, 14), b = lowest(low, 14);
    Series k;
    for (size_t i = 0; i < len; ++i) {
      if (!t[i] || !b[i])
        k.push_back({});
      else if (*t[i] == *b[i])
        k.push_back(50.0);
      else
        k.push_back((close[i].value() - *b[i]) / (*t[i] - *b[i]) * 100);
    }
    return {k, sma(k, 3)};
  }
  if (id == "stoch-rsi") {
    auto r = rsi(close, 14);
    auto t = highest(r, 14), b = lowest(r, 14);
    Series v;
    for (size_t i = 0; i < len; ++i) {
      // The first RSI entry is missing and the second is alone in its window, so both read 50 and
      // also enter the smoothing below.
      if (!r[i] || !t[i] || !b[i] || *t[i] == *b[i])
        v.push_back(50.0);
      else
        v.push_back((*r[i] - *b[i]) / (*t[i] - *b[i]) * 100);
    }
    return {v, sma(v, 3)};
  }
  if (id == "cci-20") {
    auto tp = typicalS(c);
    auto m = sma(tp, 20);
    Series out;
    for (size_t i = 0; i < len; ++i) {
      if (!m[i]) {
        out.push_back({});
        continue;
      }
      double md = 0;
      int k = 0;
      for (size_t j = (i >= 19 ? i - 19 : 0); j <= i; ++j, ++k) md += std::abs(*tp[j] - *m[i]);
      md /= k;
      // A window of equal prices has no deviation and gives 0 instead of a division by zero.
      out.push_back(md == 0 ? 0.0 : (*tp[i] - *m[i]) / (0.015 * md));
    }
    return {out};
  }
  if (id == "willr-14") {
    auto t = highest(high, 14), b = lowest(low, 14);
    return {map(close, [&](size_t i, const Value& cl) {
      if (!t[i] || !b[i] || *t[i] == *b[i]) return -50.0;
      // The scale runs from 0 with the close at the top of the window to -100 at its bottom.
      return (*t[i] - *cl) / (*t[i] - *b[i]) * -100;
    })};
  }
  if (id == "momentum-10")
    return {map(close, [&](size_t i, const Value& cl) { return *cl - *close[i >= 10 ? i - 10 : 0]; })};
  if (id == "roc-12")
    return {map(close, [&](size_t i, const Value& cl) {
      const double base = *close[i >= 12 ? i - 12 : 0];
      return base > 0 ? (*cl - base) / base * 100 : 0.0;
    })};
  if (id == "awesome") {
    auto m = medianS(c);
    auto a = sma(m, 5), b = sma(m, 34);
    return {map(a, [&](size_t i, const Value&) { return a[i] && b[i] ? *a[i] - *b[i] : 0.0; })};
  }
  if (id == "adx-14") {
    Series pdm{0.0}, mdm{0.0};
    for (size_t i = 1; i < len; ++i) {
      const double up = c[i].high - c[i - 1].high, down = c[i - 1].low - c[i].low;
      // At most one direction counts per candle. If the high rises by 3 and the low falls by 1, up
      // gets 3 and down gets 0; equal moves give 0 for both.
      pdm.push_back(up > down && up > 0 ? up : 0.0);
      mdm.push_back(down > up && down > 0 ? down : 0.0);
    }
    // Both series start with one entry, so an empty candle list needs them cut back to length 0.
    pdm.resize(len);
    mdm.resize(len);
    auto a = atr(c, 14), p = rma(pdm, 14), n = rma(mdm, 14);
    Series pdi, mdi, dx;
    for (size_t i = 0; i < len; ++i) {
      const bool aOk = a[i] && *a[i] > 0;
      const double pd = aOk && p[i] ? 100 * *p[i] / *a[i] : 0.0;
      const double md = aOk && n[i] ? 100 * *n[i] / *a[i] : 0.0;
      pdi.push_back(pd);
      mdi.push_back(md);
      dx.push_back(pd + md > 0 ? 100 * std::abs(pd - md) / (pd + md) : 0.0);
    }
    return {rma(dx, 14), pdi, mdi};
  }
  if (id == "aroon-14") {
    Series up, down;
    for (size_t i = 0; i < len; ++i) {
      // Scanning from the newest candle keeps the newest of equal extremes.
      size_t h = i;
      // The comparison runs before the decrement, so j visits i down to i - 14, or down to 0 near
      // the start, without the unsigned index going below zero inside the loop.
      for (size_t j = i + 1; j-- > (i >= 14 ? i - 14 : 0);)
        if (c[j].high > c[h].high) h = j;
      size_t l = i;
      for (size_t j = i + 1; j-- > (i >= 14 ? i - 14 : 0);)
        if (c[j].low < c[l].low) l = j;
      // An extreme on the current candle gives 100, one seven candles back 50 and one fourteen
      // back 0.
      up.push_back((double(h) - double(i) + 14) / 14 * 100);
      down.push_back((double(l) - double(i) + 14) / 14 * 100);
    }
    return {up, down};
  }
  if (id == "trix-15") {
    auto e = ema(ema(ema(close, 15), 15), 15);
    return {map(e, [&](size_t i, const Value&) {
      // The first entry has no predecessor, and a zero predecessor cannot be divided by.
      if (i == 0 || !e[i] || !e[i - 1] || *e[i - 1] == 0) return 0.0;
      return (*e[i] - *e[i - 1]) / *e[i - 1] * 100;
    })};
  }
  if (id == "dpo-20") {
    auto s = sma(close, 20);
    return {map(close, [&](size_t i, const Value& cl) { return s[i] ? *cl - *s[i] : 0.0; })};
  }
  if (id == "bop")
    return {map(close, [&](size_t i, const Value&) {
      const auto& k = c[i];
      return k.high - k.low > 0 ? (k.close - k.open) / (k.high - k.low) : 0.0;
    })};
  if (id == "elder-ray") {
    auto e = ema(close, 13);
    return {map(e, [&](size_t i, const Value& v) { return v ? c[i].high - *v : 0.0; }),
            map(e, [&](size_t i, const Value& v) { return v ? c[i].low - *v : 0.0; })};
  }
  if (id == "chop-14") {
    auto tr = trueRange(c);
    auto t = highest(high, 14), b = lowest(low, 14);
    Series out(len, Value{50.0});
    for (size_t i = 0; i < len; ++i) {
      double s = 0;
      for (size_t j = (i >= 13 ? i - 13 : 0); j <= i; ++j) s += tr[j].value_or(0);
      const double top = t[i].value_or(c[i].high), bottom = b[i].value_or(c[i].low);
      // The logarithm to base 14 maps a summed range equal to the window's range to 0, and one 14
      // times as large to 100. Flat windows keep the preset 50.
      if (top - bottom > 0 && s > 0) out[i] = 100 * std::log(s / (top - bottom)) / std::log(14.0);
    }
    return {out};
  }
  if (id == "bb-pctb" || id == "bb-width") {
    auto basis = sma(close, 20), d = stdev(close);
    if (id == "bb-pctb")
      return {map(close, [&](size_t i, const Value& cl) {
        if (!basis[i] || !d[i] || !(*d[i] > 0)) return 0.5;
        // Gives 0 at the lower band and 1 at the upper; the bands lie four deviations apart.
        return (*cl - (*basis[i] - 2 * *d[i])) / (4 * *d[i]);
      })};
    return {map(close, [&](size_t i, const Value&) {
      return basis[i] && *basis[i] > 0 && d[i] ? 4 * *d[i] / *basis[i] * 100 : 0.0;
    })};
  }
  if (id == "atr-14") return {atr(c, 14)};
  if (id == "natr-14") {
    auto a = atr(c, 14);
    return {map(a, [&](size_t i, const Value& v) { return v && c[i].close > 0 ? *v / c[i].close * 100 : 0.0; })};
  }
  if (id == "cmf-20") {
    Series flow;
    for (const auto& k : c) {
      const double mult = k.high - k.low > 0 ? ((k.close - k.low) - (k.high - k.close)) / (k.high - k.low) : 0.0;
      flow.push_back(mult * effectiveVolume(k.volume));
    }
    auto num = sma(flow, 20), den = sma(volumeS(c), 20);
    // Both averages cover the same windows, so the divisors cancel and the ratio equals that of
    // the sums.
    return {
        map(num, [&](size_t i, const Value&) { return num[i] && den[i] && *den[i] > 0 ? *num[i] / *den[i] : 0.0; })};
  }
  if (id == "force-13") {
    Series f;
    for (size_t i = 0; i < len; ++i)
      f.push_back(i == 0 ? 0.0 : (c[i].close - c[i - 1].close) * effectiveVolume(c[i].volume));
    return {ema(f, 13)};
  }
  if (id == "mfi-14") return {rsi(typicalS(c), 14)};
  if (id == "obv") {
    Series out;
    double total = 0;
    for (size_t i = 0; i < len; ++i) {
      // An unchanged close leaves the total alone, and the first candle has nothing to compare
      // with, so the line starts at 0.
      if (i > 0 && c[i].close > c[i - 1].close) total += effectiveVolume(c[i].volume);
      if (i > 0 && c[i].close < c[i - 1].close) total -= effectiveVolume(c[i].volume);
      out.push_back(total);
    }
    return {out};
  }
  if (id == "vol-bars") {
    auto v = volumeS(c);
    return {v, sma(v, 20)};
  }
  return {};
}

}  // namespace qv::reference

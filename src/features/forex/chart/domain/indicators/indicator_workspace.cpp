#include "features/forex/chart/domain/indicators/indicator_workspace.h"

namespace qv {

namespace ib = indicators;

void IndicatorWorkspace::begin(ChartCandles candles) {
  candles_ = candles;
  used_ = 0;
  memo_.clear();
}

std::span<double> IndicatorWorkspace::newSeries() {
  if (used_ == buffers_.size()) buffers_.emplace_back();
  auto& b = buffers_[used_++];
  b.resize(candles_.size());
  return b;
}

template <class Fill>
IndicatorWorkspace::Series IndicatorWorkspace::memo(Block block, const double* input, int period, Fill&& fill) {
  for (const auto& m : memo_)
    if (m.block == block && m.input == input && m.period == period) return {m.result, size()};
  auto out = newSeries();
  fill(out);
  memo_.push_back({block, input, period, out.data()});
  return out;
}

#define QV_EXTRACT(name, fn)                                                        \
  IndicatorWorkspace::Series IndicatorWorkspace::name() {                           \
    return memo(Block::name, nullptr, 0, [&](auto out) { ib::fn(candles_, out); }); \
  }
QV_EXTRACT(close, closes)
QV_EXTRACT(open, opens)
QV_EXTRACT(high, highs)
QV_EXTRACT(low, lows)
QV_EXTRACT(typical, typicals)
QV_EXTRACT(median, medians)
QV_EXTRACT(volume, volumes)
QV_EXTRACT(trueRange, trueRange)
QV_EXTRACT(vwma, vwma)
QV_EXTRACT(psar, psar)
#undef QV_EXTRACT

#define QV_PERIOD_BLOCK(name)                                                      \
  IndicatorWorkspace::Series IndicatorWorkspace::name(Series x, int n) {           \
    return memo(Block::name, x.data(), n, [&](auto out) { ib::name(x, n, out); }); \
  }
QV_PERIOD_BLOCK(sma)
QV_PERIOD_BLOCK(ema)
QV_PERIOD_BLOCK(rma)
QV_PERIOD_BLOCK(wma)
QV_PERIOD_BLOCK(rsi)
#undef QV_PERIOD_BLOCK

IndicatorWorkspace::Series IndicatorWorkspace::highest(Series x, int n) {
  return memo(Block::highest, x.data(), n, [&](auto out) { ib::highest(x, n, out, newSeries()); });
}

IndicatorWorkspace::Series IndicatorWorkspace::lowest(Series x, int n) {
  return memo(Block::lowest, x.data(), n, [&](auto out) { ib::lowest(x, n, out, newSeries()); });
}

IndicatorWorkspace::Series IndicatorWorkspace::stdev(Series x) {
  auto mean = sma(x, 20);
  return memo(Block::stdev, x.data(), 20, [&](auto out) { ib::stdev(x, mean, out); });
}

IndicatorWorkspace::Series IndicatorWorkspace::hma(Series x) {
  auto a = wma(x, 10);
  auto b = wma(x, 21);
  return memo(Block::hma, x.data(), 21, [&](auto out) { ib::hmaFrom(a, b, newSeries(), out); });
}

IndicatorWorkspace::Series IndicatorWorkspace::dema(Series x) {
  auto e1 = ema(x, 21);
  auto e2 = ema(e1, 21);
  return memo(Block::dema, x.data(), 21, [&](auto out) {
    for (size_t i = 0; i < out.size(); ++i) out[i] = 2 * e1[i] - e2[i];
  });
}

IndicatorWorkspace::Series IndicatorWorkspace::tema(Series x) {
  auto e1 = ema(x, 21);
  auto e2 = ema(e1, 21);
  auto e3 = ema(e2, 21);
  return memo(Block::tema, x.data(), 21, [&](auto out) {
    for (size_t i = 0; i < out.size(); ++i) out[i] = 3 * e1[i] - 3 * e2[i] + e3[i];
  });
}

IndicatorWorkspace::Series IndicatorWorkspace::zlema(Series x) {
  return memo(Block::zlema, x.data(), 20, [&](auto out) {
    auto y = newSeries();
    ib::zlemaInput(x, y);
    ib::ema(y, 20, out);
  });
}

IndicatorWorkspace::Series IndicatorWorkspace::kama(Series x) {
  return memo(Block::kama, x.data(), 10, [&](auto out) { ib::kama(x, out); });
}

IndicatorWorkspace::Series IndicatorWorkspace::linreg(Series x) {
  return memo(Block::linreg, x.data(), 25, [&](auto out) { ib::linreg(x, out); });
}

IndicatorWorkspace::Series IndicatorWorkspace::atr(int n) {
  return rma(trueRange(), n);
}

IndicatorWorkspace::Series IndicatorWorkspace::supertrend() {
  auto a = atr(10);
  return memo(Block::supertrend, nullptr, 0, [&](auto out) { ib::supertrend(candles_, a, out); });
}

}  // namespace qv

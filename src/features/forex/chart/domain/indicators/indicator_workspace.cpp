/*
 * Hands out the series that studies read, computing a block on its first request and finding it in
 * the memo afterwards. A begin call opens each recompute: it drops the memo and the finiteness
 * answers and counts the used buffers from zero again, while their memory stays. Composite blocks
 * request their parts through the same public methods, so studies also share the intermediate
 * steps. Series are recognised by data pointer, so a buffer must not be rewritten once it has
 * served as the input of a block.
 */
#include "features/forex/chart/domain/indicators/indicator_workspace.h"

namespace qv {

namespace ib = indicators;

void IndicatorWorkspace::begin(ChartCandles candles) {
  candles_ = candles;
  columns_ = {};
  hasColumns_ = false;
  size_ = candles.size();
  timesReady_ = false;
  finite_.clear();
  // Frees every buffer for reuse at once; spans handed out before this point will see their values
  // overwritten.
  used_ = 0;
  memo_.clear();
}

void IndicatorWorkspace::begin(const ChartCandleColumns& columns) {
  // The full reset must come first, since it clears columns_, hasColumns_ and size_, which are set
  // below.
  begin(ChartCandles{});
  columns_ = columns;
  hasColumns_ = true;
  size_ = columns.size();
}

std::span<double> IndicatorWorkspace::newSeries() {
  // Growing buffers_ moves the inner vectors but not their heap storage, so spans handed out
  // earlier in the recompute stay valid.
  if (used_ == buffers_.size()) buffers_.emplace_back();
  auto& b = buffers_[used_++];
  // A reused buffer still holds old values, so the caller has to write every entry.
  b.resize(size_);
  return b;
}

template <class Fill>
IndicatorWorkspace::Series IndicatorWorkspace::memo(Block block, const double* input, int period, Fill&& fill) {
  for (const auto& m : memo_)
    if (m.block == block && m.input == input && m.period == period) return {m.result, size()};
  auto out = newSeries();
  // The fill may request other blocks and so append to memo_ itself. The entry for this block is
  // added only afterwards, when its values are complete.
  fill(out);
  memo_.push_back({block, input, period, out.data()});
  return out;
}

IndicatorWorkspace::Series IndicatorWorkspace::field(Block block, Series given, double ChartCandleInput::*member) {
  if (hasColumns_) return given;
  return memo(block, nullptr, 0, [&](auto out) {
    for (size_t i = 0; i < out.size(); ++i) out[i] = candles_[i].*member;
  });
}

std::span<const qint64> IndicatorWorkspace::time() {
  if (hasColumns_) return columns_.time;
  if (!timesReady_) {
    times_.resize(size_);
    for (size_t i = 0; i < size_; ++i) times_[i] = candles_[i].time;
    timesReady_ = true;
  }
  return {times_.data(), size_};
}

IndicatorWorkspace::Series IndicatorWorkspace::close() {
  return field(Block::close, columns_.close, &ChartCandleInput::close);
}
IndicatorWorkspace::Series IndicatorWorkspace::open() {
  return field(Block::open, columns_.open, &ChartCandleInput::open);
}
IndicatorWorkspace::Series IndicatorWorkspace::high() {
  return field(Block::high, columns_.high, &ChartCandleInput::high);
}
IndicatorWorkspace::Series IndicatorWorkspace::low() {
  return field(Block::low, columns_.low, &ChartCandleInput::low);
}
IndicatorWorkspace::Series IndicatorWorkspace::rawVolume() {
  return field(Block::rawVolume, columns_.volume, &ChartCandleInput::volume);
}

bool IndicatorWorkspace::finite(Series x) {
  for (const auto& [data, known] : finite_)
    if (data == x.data()) return known;
  finite_.emplace_back(x.data(), ib::allUsable(x));
  return finite_.back().second;
}

IndicatorWorkspace::Series IndicatorWorkspace::typical() {
  return memo(Block::typical, nullptr, 0, [&](auto out) { ib::typicals(high(), low(), close(), out); });
}
IndicatorWorkspace::Series IndicatorWorkspace::median() {
  return memo(Block::median, nullptr, 0, [&](auto out) { ib::medians(high(), low(), out); });
}
IndicatorWorkspace::Series IndicatorWorkspace::volume() {
  if (!hasColumns_)  // straight from the records, without copying the raw volumes first
    return memo(Block::volume, nullptr, 0, [&](auto out) {
      // Has to agree with effectiveVolumes, so that records and columns of the same candles give
      // the same series.
      for (size_t i = 0; i < out.size(); ++i) out[i] = candles_[i].volume > 0 ? candles_[i].volume : 1.0;
    });
  return memo(Block::volume, nullptr, 0, [&](auto out) { ib::effectiveVolumes(rawVolume(), out); });
}
IndicatorWorkspace::Series IndicatorWorkspace::trueRange() {
  return memo(Block::trueRange, nullptr, 0, [&](auto out) { ib::trueRange(high(), low(), close(), out); });
}
IndicatorWorkspace::Series IndicatorWorkspace::vwma() {
  return memo(Block::vwma, nullptr, 0, [&](auto out) { ib::vwma(close(), volume(), out); });
}
IndicatorWorkspace::Series IndicatorWorkspace::psar() {
  return memo(Block::psar, nullptr, 0, [&](auto out) { ib::psar(high(), low(), out); });
}

// The key holds both the input's pointer and the period, so ema(x, 20) and ema(x, 21) are kept
// apart, as are equal periods over different series.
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
  // The scratch buffer is requested inside the fill, so a memo hit takes none.
  return memo(Block::highest, x.data(), n, [&](auto out) { ib::highest(x, n, out, newSeries()); });
}

IndicatorWorkspace::Series IndicatorWorkspace::lowest(Series x, int n) {
  return memo(Block::lowest, x.data(), n, [&](auto out) { ib::lowest(x, n, out, newSeries()); });
}

IndicatorWorkspace::Series IndicatorWorkspace::stdev(Series x) {
  // This is the same memoised average a study gets by asking for sma(x, 20), so bands and their
  // middle line rest on identical values.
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
  // With e1 = 10 and e2 = 9 the result is 11: the lag between the two averages is added back once.
  return memo(Block::dema, x.data(), 21, [&](auto out) {
    for (size_t i = 0; i < out.size(); ++i) out[i] = 2 * e1[i] - e2[i];
  });
}

IndicatorWorkspace::Series IndicatorWorkspace::tema(Series x) {
  auto e1 = ema(x, 21);
  auto e2 = ema(e1, 21);
  auto e3 = ema(e2, 21);
  // The first two averages are the ones dema uses, so only the third is extra work when both are
  // shown. With 10, 9 and 8.5 the result is 30 - 27 + 8.5 = 11.5.
  return memo(Block::tema, x.data(), 21, [&](auto out) {
    for (size_t i = 0; i < out.size(); ++i) out[i] = 3 * e1[i] - 3 * e2[i] + e3[i];
  });
}

IndicatorWorkspace::Series IndicatorWorkspace::zlema(Series x) {
  return memo(Block::zlema, x.data(), 20, [&](auto out) {
    auto y = newSeries();
    ib::zlemaInput(x, y);
    // Calls the kernel directly: y is private to this block, so a memo entry for its average would
    // never be found again.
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
  // Needs no entry of its own, because both steps are memoised and ATRs of different periods share
  // one true range.
  return rma(trueRange(), n);
}

IndicatorWorkspace::Series IndicatorWorkspace::supertrend() {
  auto a = atr(10);
  return memo(Block::supertrend, nullptr, 0, [&](auto out) { ib::supertrend(high(), low(), close(), a, out); });
}

}  // namespace qv

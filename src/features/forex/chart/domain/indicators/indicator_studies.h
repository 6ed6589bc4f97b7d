#pragma once
// The computations of the catalogue entries on the shared, memoised blocks of
// a workspace. Each returns its plots' series in drawing order.

#include <array>
#include <span>

#include "features/forex/chart/domain/indicators/chart_indicator_definition.h"
#include "features/forex/chart/domain/indicators/chart_plot_values.h"
#include "features/forex/chart/domain/indicators/indicator_workspace.h"

namespace qv::studies {

using Plots = std::array<std::span<const double>, 5>;
using Kernel = Plots (*)(IndicatorWorkspace&);

// A study's own series, entry by entry; NaN parts give NaN.
template <class F>
IndicatorWorkspace::Series series(IndicatorWorkspace& w, F&& at) {
  auto out = w.newSeries();
  for (size_t i = 0; i < out.size(); ++i) out[i] = at(i);
  return out;
}

// The computation bound to a catalogue entry (null for an entry the catalogue lacks).
Kernel kernelFor(const ChartIndicatorSpec& spec);

// Overlays.
Plots dema(IndicatorWorkspace& w);
Plots tema(IndicatorWorkspace& w);
Plots emaRibbon(IndicatorWorkspace& w);
Plots ichimoku(IndicatorWorkspace& w);
Plots alligator(IndicatorWorkspace& w);
Plots sslChannel(IndicatorWorkspace& w);
Plots chandelier(IndicatorWorkspace& w);
Plots bollinger(IndicatorWorkspace& w);
Plots keltner(IndicatorWorkspace& w);
Plots donchian(IndicatorWorkspace& w);
Plots envelopes(IndicatorWorkspace& w);
Plots atrBands(IndicatorWorkspace& w);
Plots vwap(IndicatorWorkspace& w);
Plots pivots(IndicatorWorkspace& w);
Plots autoFib(IndicatorWorkspace& w);
Plots srZones(IndicatorWorkspace& w);

// Sub-panes.
Plots macd(IndicatorWorkspace& w);
Plots stoch(IndicatorWorkspace& w);
Plots stochRsi(IndicatorWorkspace& w);
Plots cci(IndicatorWorkspace& w);
Plots willr(IndicatorWorkspace& w);
Plots momentum(IndicatorWorkspace& w);
Plots roc(IndicatorWorkspace& w);
Plots awesome(IndicatorWorkspace& w);
Plots adx(IndicatorWorkspace& w);
Plots aroon(IndicatorWorkspace& w);
Plots trix(IndicatorWorkspace& w);
Plots dpo(IndicatorWorkspace& w);
Plots bop(IndicatorWorkspace& w);
Plots elderRay(IndicatorWorkspace& w);
Plots chop(IndicatorWorkspace& w);
Plots bbPercentB(IndicatorWorkspace& w);
Plots bbWidth(IndicatorWorkspace& w);
Plots natr(IndicatorWorkspace& w);
Plots cmf(IndicatorWorkspace& w);
Plots force(IndicatorWorkspace& w);
Plots obv(IndicatorWorkspace& w);
Plots volumeBars(IndicatorWorkspace& w);

}  // namespace qv::studies

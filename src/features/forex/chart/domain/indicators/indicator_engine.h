#pragma once

#include <QString>
#include <array>
#include <span>
#include <vector>

#include "features/forex/chart/domain/indicators/chart_indicator_definition.h"
#include "features/forex/chart/domain/indicators/indicator_workspace.h"

namespace qv {

// One computed study: its catalogue entry and its plots in drawing order.
struct ChartIndicatorStudy {
  const ChartIndicatorSpec* spec = nullptr;
  std::span<const ChartIndicatorPlot> plots;
};

// Computes the chart's active studies on every rebuild. Blocks shared by
// several studies are computed once per recompute, and every buffer is kept
// for the next one, so a recompute over as many candles or fewer allocates
// nothing. The studies and their plot values are views into the engine, valid
// until the next compute; no value is carried from one compute to the next.
class IndicatorEngine {
 public:
  // The studies of `ids` in that order; ids the catalogue lacks are skipped.
  std::span<const ChartIndicatorStudy> compute(ChartCandles candles, std::span<const QString> ids);
  // The same over candles the caller already keeps as columns.
  std::span<const ChartIndicatorStudy> compute(const ChartCandleColumns& columns, std::span<const QString> ids);

  // One entry's plots as fresh lists the caller owns.
  static QList<ChartIndicatorPlot> computeFresh(const ChartIndicatorSpec& spec, ChartCandles candles);

 private:
  std::span<const ChartIndicatorStudy> computeStudies(std::span<const QString> ids);

  IndicatorWorkspace workspace_;
  std::vector<ChartIndicatorPlot> plots_;
  std::vector<ChartIndicatorStudy> studies_;
  std::vector<size_t> firstPlot_;
  std::vector<std::array<std::span<const double>, 5>> series_;
};

}  // namespace qv

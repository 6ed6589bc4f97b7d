/*
 * Turns indicator ids and candles into studies whose plots look into the workspace's buffers. Both
 * compute overloads first reset the workspace with begin; computeStudies then looks up the ids,
 * runs the kernels and joins their series to the catalogue's plot templates. All kernels work on
 * one workspace, so a block filled for one study is found again by the next.
 */
#include "features/forex/chart/domain/indicators/indicator_engine.h"

#include "core/utils/vector_state.h"
#include "features/forex/chart/domain/indicators/chart_indicator_catalog.h"
#include "features/forex/chart/domain/indicators/indicator_studies.h"

namespace qv {

std::span<const ChartIndicatorStudy> IndicatorEngine::compute(ChartCandles candles, std::span<const QString> ids) {
  workspace_.begin(candles);
  return computeStudies(ids);
}

std::span<const ChartIndicatorStudy> IndicatorEngine::compute(const ChartCandleColumns& columns,
                                                              std::span<const QString> ids) {
  workspace_.begin(columns);
  return computeStudies(ids);
}

std::span<const ChartIndicatorStudy> IndicatorEngine::computeStudies(std::span<const QString> ids) {
  plots_.clear();
  studies_.clear();
  firstPlot_.clear();
  series_.clear();
  for (const auto& id : ids)
    if (const auto* spec = ChartIndicatorCatalog::byId(id)) studies_.push_back({spec, {}});
  // The kernels run after all the string work, from a clean vector state.
  clearUpperVectorState();
  for (const auto& study : studies_) series_.push_back(studies::kernelFor(*study.spec)(workspace_));
  for (size_t s = 0; s < studies_.size(); ++s) {
    const auto& templates = ChartIndicatorCatalog::plotTemplates(*studies_[s].spec);
    firstPlot_.push_back(plots_.size());
    for (qsizetype j = 0; j < templates.size(); ++j) {
      plots_.push_back(templates[j]);
      // Series j of the kernel fills template j, so the kernel and the catalogue must list the
      // plots in the same order.
      plots_.back().values = ChartPlotValues::view(series_[s][j]);
    }
  }
  // The plot list has stopped growing: point the studies into it.
  for (size_t s = 0; s < studies_.size(); ++s) {
    // Studies with 3, 1 and 2 plots start at 0, 3 and 4 and end at 3, 4 and 6; the last has no
    // successor, so it ends at the list's size.
    const size_t end = s + 1 < studies_.size() ? firstPlot_[s + 1] : plots_.size();
    studies_[s].plots = std::span<const ChartIndicatorPlot>(plots_.data() + firstPlot_[s], end - firstPlot_[s]);
  }
  return studies_;
}

QList<ChartIndicatorPlot> IndicatorEngine::computeFresh(const ChartIndicatorSpec& spec, ChartCandles candles) {
  IndicatorEngine engine;
  QList<ChartIndicatorPlot> result;
  for (const auto& study : engine.compute(candles, std::span<const QString>(&spec.id, 1))) {
    for (const auto& plot : study.plots) {
      auto fresh = plot;
      // The views end with the local engine, so the values are copied out before it is destroyed.
      fresh.values = ChartPlotValues::owning(plot.values.toVector());
      result.push_back(std::move(fresh));
    }
  }
  return result;
}

}  // namespace qv

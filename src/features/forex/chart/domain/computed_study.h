#pragma once

#include <QList>

#include "features/forex/chart/domain/indicators/chart_indicator_definition.h"
#include "features/forex/chart/domain/indicators/chart_indicator_plot.h"

namespace qv {

// One active indicator's plots, cut to the visible window, with the catalogue
// entry that made them (the painter reads its pane, label, bounds and levels).
struct ComputedStudy {
  ChartIndicatorSpec spec;
  QList<ChartIndicatorPlot> plots;
};

}  // namespace qv

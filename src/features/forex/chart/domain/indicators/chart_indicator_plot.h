#pragma once

#include <QColor>
#include <QString>

#include "features/forex/chart/domain/indicators/chart_indicator_category.h"
#include "features/forex/chart/domain/indicators/chart_plot_values.h"

namespace qv {

// One computed series of a study, aligned with the candles it was computed on.
struct ChartIndicatorPlot {
  static constexpr double kDefaultStrokeWidth = 1.35;

  QString label;
  ChartPlotValues values;
  QColor color;
  ChartPlotStyle style = ChartPlotStyle::line;
  double strokeWidth = kDefaultStrokeWidth;  // logical pixels
};

}  // namespace qv

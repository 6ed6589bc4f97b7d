#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "features/forex/chart/domain/indicators/chart_candle_input.h"
#include "features/forex/chart/domain/indicators/chart_indicator_category.h"
#include "features/forex/chart/domain/indicators/chart_indicator_plot.h"

namespace qv {

// Computes a study's plots over the candles: no state between calls, fresh
// lists that the caller owns, plots in drawing order.
using ChartIndicatorCompute = std::function<QList<ChartIndicatorPlot>(ChartCandles)>;

// One entry of the indicator catalogue.
struct ChartIndicatorSpec {
  QString id;  // stable: the saved active set holds it
  QString title;
  QString shortLabel;
  ChartIndicatorCategory category = ChartIndicatorCategory::movingAverages;
  ChartIndicatorPane pane = ChartIndicatorPane::overlay;
  ChartIndicatorCompute compute{};
  // Bounds of the sub-pane's value scale; an absent bound follows the data.
  std::optional<double> fixedMin{};
  std::optional<double> fixedMax{};
  QList<double> levels{};  // horizontal guide lines of the sub-pane
};

}  // namespace qv

#pragma once

#include <QString>
#include <array>

namespace qv {

// Declaration order is the order the picker lists the categories in.
enum class ChartIndicatorCategory { movingAverages, trend, volatility, oscillators, volume, structure };

inline constexpr std::array<ChartIndicatorCategory, 6> kChartIndicatorCategories = {
    ChartIndicatorCategory::movingAverages, ChartIndicatorCategory::trend,  ChartIndicatorCategory::volatility,
    ChartIndicatorCategory::oscillators,    ChartIndicatorCategory::volume, ChartIndicatorCategory::structure,
};

QString chartIndicatorCategoryLabel(ChartIndicatorCategory category);

// Where a study is drawn: over the candles on the price scale, or in a band of
// its own under the price area.
enum class ChartIndicatorPane { overlay, subpane };

enum class ChartPlotStyle { line, dashed, dots, histogram };

}  // namespace qv

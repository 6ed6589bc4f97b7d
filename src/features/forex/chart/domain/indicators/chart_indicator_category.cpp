/*
 * Maps a study category to its fixed English label through a switch without a default, so
 * compilers can warn when a new enumerator has no case.
 */
#include "features/forex/chart/domain/indicators/chart_indicator_category.h"

namespace qv {

QString chartIndicatorCategoryLabel(ChartIndicatorCategory category) {
  switch (category) {
    case ChartIndicatorCategory::movingAverages:
      return QStringLiteral("Moving Averages");
    case ChartIndicatorCategory::trend:
      return QStringLiteral("Trend");
    case ChartIndicatorCategory::volatility:
      return QStringLiteral("Volatility & Channels");
    case ChartIndicatorCategory::oscillators:
      return QStringLiteral("Oscillators & Momentum");
    case ChartIndicatorCategory::volume:
      return QStringLiteral("Volume & Flow");
    case ChartIndicatorCategory::structure:
      return QStringLiteral("Levels & Structure");
  }
  // Reached only by a value outside the enumerators, which yields a null QString.
  return {};
}

}  // namespace qv

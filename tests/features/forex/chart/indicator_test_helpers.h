#pragma once

#include <QString>
#include <cmath>

#include "features/forex/chart/domain/indicators/chart_plot_values.h"
#include "features/forex/chart/indicator_reference.h"

namespace qv::test {

// Empty when `got` matches `want`: missing exactly where the reference is
// missing (or not finite), elsewhere within 1e-9 of the reference's largest
// magnitude. Otherwise a description of the first difference.
inline QString compareSeries(std::span<const double> got, const reference::Series& want) {
  if (got.size() != want.size()) return QStringLiteral("length %1, expected %2").arg(got.size()).arg(want.size());
  double largest = 0;
  for (const auto& v : want)
    if (v && std::isfinite(*v)) largest = std::max(largest, std::abs(*v));
  const double tolerance = 1e-9 * largest;
  for (size_t i = 0; i < got.size(); ++i) {
    const bool wantMissing = !want[i] || !std::isfinite(*want[i]);
    const bool gotMissing = ChartPlotValues::isMissing(got[i]);
    if (wantMissing != gotMissing)
      return QStringLiteral("entry %1: %2, expected %3")
          .arg(i)
          .arg(gotMissing ? QStringLiteral("missing") : QString::number(got[i], 'g', 17))
          .arg(wantMissing ? QStringLiteral("missing") : QString::number(*want[i], 'g', 17));
    if (!wantMissing && !(std::abs(got[i] - *want[i]) <= tolerance))
      return QStringLiteral("entry %1: %2, expected %3").arg(i).arg(got[i], 0, 'g', 17).arg(*want[i], 0, 'g', 17);
  }
  return {};
}

}  // namespace qv::test

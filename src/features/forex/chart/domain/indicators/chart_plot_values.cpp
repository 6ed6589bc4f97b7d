/*
 * Builds, slices and compares series held as a raw pointer and length, plus a shared owner when
 * the storage is theirs; a view leaves that owner empty.
 */
#include "features/forex/chart/domain/indicators/chart_plot_values.h"

#include <algorithm>

namespace qv {

ChartPlotValues ChartPlotValues::owning(std::vector<double> values) {
  ChartPlotValues v;
  auto owner = std::make_shared<const std::vector<double>>(std::move(values));
  // Points into the vector at its final heap place, so moving `owner` below leaves the address
  // valid.
  v.data_ = owner->data();
  v.size_ = static_cast<qsizetype>(owner->size());
  v.owner_ = std::move(owner);
  return v;
}

ChartPlotValues ChartPlotValues::view(std::span<const double> values) {
  ChartPlotValues v;
  v.data_ = values.data();
  v.size_ = static_cast<qsizetype>(values.size());
  return v;
}

std::optional<double> ChartPlotValues::value(qsizetype i) const {
  if (i < 0 || i >= size_ || isMissing(data_[i])) return std::nullopt;
  return data_[i];
}

ChartPlotValues ChartPlotValues::mid(qsizetype from, qsizetype count) const {
  ChartPlotValues v = *this;
  // Out-of-range requests shrink: of 10 values, mid(8, 5) yields 2, while mid(-3, 5) yields the
  // first 5.
  from = std::clamp<qsizetype>(from, 0, size_);
  v.data_ = data_ + from;
  v.size_ = std::clamp<qsizetype>(count, 0, size_ - from);
  return v;
}

bool operator==(const ChartPlotValues& a, const ChartPlotValues& b) {
  if (a.size_ != b.size_) return false;
  for (qsizetype i = 0; i < a.size_; ++i) {
    // NaN never equals itself, so missing entries are matched separately.
    const bool am = ChartPlotValues::isMissing(a.data_[i]);
    if (am != ChartPlotValues::isMissing(b.data_[i])) return false;
    if (!am && a.data_[i] != b.data_[i]) return false;
  }
  return true;
}

}  // namespace qv

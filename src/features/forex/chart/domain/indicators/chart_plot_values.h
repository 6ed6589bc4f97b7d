#pragma once

#include <QtGlobal>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace qv {

// The values of one computed series: one double per input candle, a quiet NaN
// where the series has no value. Either owns its storage (shared, so copies and
// slices are cheap) or views a buffer owned by someone else (the indicator
// engine), which stays valid until that owner computes again.
class ChartPlotValues {
 public:
  static constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();
  static bool isMissing(double v) { return std::isnan(v); }

  ChartPlotValues() = default;
  static ChartPlotValues owning(std::vector<double> values);
  static ChartPlotValues view(std::span<const double> values);

  qsizetype size() const { return size_; }
  bool isEmpty() const { return size_ == 0; }
  // Missing entries read as NaN.
  double operator[](qsizetype i) const { return data_[i]; }
  bool hasValue(qsizetype i) const { return !isMissing(data_[i]); }
  std::optional<double> value(qsizetype i) const;

  // `count` values from `from`, sharing the storage.
  ChartPlotValues mid(qsizetype from, qsizetype count) const;
  bool isView() const { return size_ > 0 && !owner_; }

  std::span<const double> span() const { return {data_, static_cast<size_t>(size_)}; }
  const double* begin() const { return data_; }
  const double* end() const { return data_ + size_; }
  std::vector<double> toVector() const { return {begin(), end()}; }

  // Same length, same missing entries, equal values elsewhere.
  friend bool operator==(const ChartPlotValues& a, const ChartPlotValues& b);

 private:
  std::shared_ptr<const std::vector<double>> owner_;
  const double* data_ = nullptr;
  qsizetype size_ = 0;
};

}  // namespace qv

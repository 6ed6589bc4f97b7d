#pragma once
// The margin an order would require, computed before a trade so the eligibility
// rules can refuse one that exceeds the free margin.

#include <QString>
#include <optional>

namespace qv {

class ForexMarginCalculator {
 public:
  // `usdJpyPrice` is the latest USDJPY price when there is one (JPY-quoted pairs are
  // converted with it, or with 150 without it). Result: rounded to cents; 0 when
  // any input is not positive or the result is not a finite positive amount.
  static double calculate(int leverage, const QString& symbol, std::optional<double> usdJpyPrice, double contractSize,
                          double lots, double price);

  // Used for JPY-quoted pairs while no USDJPY price is known.
  static constexpr double kDefaultUsdJpy = 150.0;
};

}  // namespace qv

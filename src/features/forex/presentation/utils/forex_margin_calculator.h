#pragma once
// The margin an order would require, computed before a trade so the eligibility
// rules can refuse one that exceeds the free margin.

#include <QString>
#include <functional>
#include <optional>

namespace qv {

// The rate that turns an amount in `currency` into the account's currency; none
// while it is not known.
using ForexCurrencyRate = std::function<std::optional<double>(const QString& currency)>;

class ForexMarginCalculator {
 public:
  // In the account's currency: a USD-based pair needs its lots in US dollars, any
  // other symbol its lots at `price` in its quote currency (US dollars for symbols
  // that are not six-letter pairs), both turned by `toAccount`. Rounded to cents; 0
  // when any input is not positive or the result is not a finite positive amount;
  // none when the rate is not known.
  static std::optional<double> calculate(int leverage, const QString& symbol, const ForexCurrencyRate& toAccount,
                                         double contractSize, double lots, double price);
};

}  // namespace qv

/*
 * Adds up account equity and relates it to the margin in use, leaving a non-finite bonus, credit
 * or floating profit out of the sum.
 */
#include "features/forex/presentation/utils/forex_equity.h"

#include <cmath>

namespace qv {

namespace {

double positiveOrZero(std::optional<double> x) {
  return x && std::isfinite(*x) && *x > 0 ? *x : 0.0;
}

constexpr double kMaxMarginLevel = 99999;

}  // namespace

double forexEquity(double balance, std::optional<double> bonus, std::optional<double> credit, double floatingProfit) {
  double equity = balance + positiveOrZero(bonus) + positiveOrZero(credit);
  if (std::isfinite(floatingProfit)) equity += floatingProfit;
  return equity;
}

std::optional<double> forexMarginLevel(double equity, double margin) {
  // Negative, NaN and infinite margins become 0 here, so the next test covers them too; equity
  // 1500 on margin 500 gives 300.
  const double m = positiveOrZero(margin);
  if (m <= 0 || !std::isfinite(equity)) return std::nullopt;
  const double level = equity / m * 100;
  if (!std::isfinite(level) || level > kMaxMarginLevel) return std::nullopt;
  return level;
}

}  // namespace qv

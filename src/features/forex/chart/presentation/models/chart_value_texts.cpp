/*
 * Writes an open position's entry label and picks the decimals for a study value in a legend.
 */
#include "features/forex/chart/presentation/models/chart_value_texts.h"

#include <algorithm>
#include <cmath>

#include "core/utils/money_text.h"

namespace qv {

QString positionEntryLabel(const ForexPosition& position, int digits) {
  QString label = position.side.toUpper() + u' ';
  label += std::isfinite(position.lots) ? QString::number(position.lots, 'f', 2) : QStringLiteral("0.01");
  label += QStringLiteral(" @ ") + QString::number(position.entryPrice, 'f', std::clamp(digits, 0, 10));
  if (position.profit && std::isfinite(*position.profit)) {
    const double profit = *position.profit;
    // Break-even counts as a gain, as on the trade book.
    label += profit >= 0 ? QStringLiteral("  +") : QStringLiteral("  ");
    label += moneyText(profit, {.symbol = QStringLiteral("$")});
  }
  return label;
}

int legendDecimals(double value, int digits) {
  constexpr int kDecimals = 2;
  const double magnitude = std::abs(value);
  // Written as negations so that NaN leaves here too, along with 0 and magnitudes of 1 or more,
  // before log10 is taken.
  if (!(magnitude < 1) || !(magnitude > 0)) return kDecimals;
  // For 0.000123 the floor of log10 is -4, giving 2 + 4 = 6 decimals; with 5 digits the cap is 7,
  // so 6 stands.
  const int significant = kDecimals - int(std::floor(std::log10(magnitude)));
  return std::clamp(significant, kDecimals, std::max(digits, 0) + kDecimals);
}

}  // namespace qv

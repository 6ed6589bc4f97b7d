/*
 * Shows an amount as signed text in a colour picked by its sign. The text is built once per
 * setAmount(), while the colour comes from a style function that reads the stored amount, so the
 * amount must be stored before the style is refreshed.
 */
#include "core/widgets/qv_pnl_text.h"

#include <cmath>

#include "core/utils/money_text.h"

namespace qv {

// With prefix "$", 5 gives "+$5.00" and -5 gives "$-5.00".
QString QvPnlText::format(double amount, const QString& prefix, const QString& suffix) {
  // A prefix stands between the sign and the figures; a negative amount keeps its minus after it.
  const QString sign = std::isfinite(amount) && amount > 0 ? QStringLiteral("+") : QString();
  const QString number = std::isnan(amount) ? QStringLiteral("NaN") : moneyText(amount);
  return sign + prefix + number + suffix;
}

QvPnlText::QvPnlText(double amount, QString prefix, QString suffix, double size, QWidget* parent)
    : ThemedLabel({}, &GlobalThemeExtensions::labelM, parent),
      amount_(amount),
      prefix_(std::move(prefix)),
      suffix_(std::move(suffix)) {
  setStyleFn([this, size](const GlobalThemeExtensions& t) {
    // NaN fails both comparisons and so falls through to the secondary colour.
    const QColor c = amount_ > 0 ? t.priceUpColor() : amount_ < 0 ? t.priceDownColor() : t.textSecondary();
    return AppFonts::inter(c, 700, size);
  });
  setAmount(amount);
}

void QvPnlText::setAmount(double amount) {
  amount_ = amount;
  setText(format(amount_, prefix_, suffix_));
  refreshStyle();
}

}  // namespace qv

/*
 * Formats the absolute value to two decimals first, so that the sign, symbol and grouping can be
 * placed around the figures separately.
 */
#include "core/utils/money_text.h"

#include <cmath>

namespace qv {

QString groupDigits(const QString& digits) {
  QString out;
  out.reserve(digits.size() + digits.size() / 3);
  const qsizetype n = digits.size();
  for (qsizetype i = 0; i < n; ++i) {
    // A space goes in where the digits left are a multiple of three: 1234567 gets one before i = 1
    // (6 left) and i = 4 (3 left), giving "1 234 567".
    if (i > 0 && (n - i) % 3 == 0) out.append(u' ');
    out.append(digits[i]);
  }
  return out;
}

QString moneyText(double amount, const MoneyForm& form) {
  if (!std::isfinite(amount)) amount = 0;
  const QString fixed = QString::number(std::fabs(amount), 'f', 2);
  const qsizetype dot = fixed.indexOf(u'.');
  QString out;
  if (amount < 0) {
    out += u'-';
  } else if (form.plusSign && amount > 0) {
    out += u'+';
  }
  out += form.symbol;
  out += groupDigits(fixed.left(dot));
  out += fixed.mid(dot);
  if (!form.code.isEmpty()) out += u' ' + form.code;
  return out;
}

}  // namespace qv

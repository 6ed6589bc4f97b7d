#pragma once
// Amounts of money as every screen writes them, unless a screen's own form is
// fixed: the sign first, then the currency sign, the whole part grouped by
// threes with single spaces, two decimals, and the currency code once at the
// end ("-$1 234.50", "+250.00 USD", "10 250.00").

#include <QString>

namespace qv {

struct MoneyForm {
  QString symbol;         // written before the figures ("$"), after the sign
  QString code;           // written once after the figures, one space apart ("USD")
  bool plusSign = false;  // "+" before an amount above zero
};

// A value that is not finite reads as zero. The minus stays when the rounded
// text is zero (-0.004 is "-0.00"); a negative zero has none.
QString moneyText(double amount, const MoneyForm& form = {});

// Groups a string of digits by three from the right with single spaces.
QString groupDigits(const QString& digits);

}  // namespace qv

#pragma once
// The MT5-style texts of every number the forex terminal shows: amounts grouped
// by three with spaces, prices with the symbol's decimals, a dash for a missing
// value, tickets as short decimal numbers.

#include <QDateTime>
#include <QString>
#include <optional>

namespace qv {

// The mark shown for a missing price or time (an en dash).
inline const QString kMt5Missing = QStringLiteral("\u2013");

// Two decimals, grouped, "-" for negatives (-0.004 is "-0.00"); "0.00" when not finite:
// `moneyText` without a currency.
QString formatMt5Money(double value);
// With forexPriceDigits(symbol, digits) decimals, grouped; the dash for none or not finite.
QString formatMt5Price(std::optional<double> price, const QString& symbol, std::optional<int> digits = std::nullopt);
// Two decimals, not grouped; "0.01" when not finite.
QString formatMt5Lots(double lots);
// "#" and the last 9 characters of the id read as hexadecimal, written in decimal
// (last 9 digits); "#" and the characters when they are not hexadecimal; "#0" for none.
QString formatMt5Ticket(const QString& id);
// Local time as "yyyy.MM.dd HH:mm:ss"; the dash for none.
QString formatMt5Stamp(const std::optional<QDateTime>& time);

}  // namespace qv

/*
 * Formats money, prices, lots, tickets and times for the terminal screens. Prices take their
 * decimals from the symbol rules, and a missing price or time gives the shared placeholder.
 */
#include "features/forex/presentation/utils/mt5_formatters.h"

#include <cmath>

#include "core/utils/money_text.h"
#include "features/forex/presentation/utils/forex_price_digits.h"

namespace qv {

namespace {

constexpr qsizetype kTicketLength = 9;

// Accepts capitals only, so the text must be upper-cased first.
bool isHexDigits(const QString& s) {
  if (s.isEmpty()) return false;
  for (QChar c : s) {
    const bool hex = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
    if (!hex) return false;
  }
  return true;
}

}  // namespace

QString formatMt5Money(double value) {
  return moneyText(value);
}

QString formatMt5Price(std::optional<double> price, const QString& symbol, std::optional<int> digits) {
  if (!price || !std::isfinite(*price)) return kMt5Missing;
  const int d = forexPriceDigits(symbol, digits);
  const QString fixed = QString::number(*price, 'f', d);
  const qsizetype dot = fixed.indexOf(u'.');
  QString integer = dot < 0 ? fixed : fixed.left(dot);
  const QString decimals = dot < 0 ? QString() : fixed.mid(dot + 1);
  // The sign is taken off so that only digits are grouped, then put back: -1234.5 with two
  // decimals is split into "-", "1234" and "50".
  QString sign;
  if (integer.startsWith(u'-')) {
    sign = QStringLiteral("-");
    integer.remove(0, 1);
  }
  QString out = sign + groupDigits(integer);
  if (!decimals.isEmpty()) out += u'.' + decimals;
  return out;
}

QString formatMt5Lots(double lots) {
  if (!std::isfinite(lots)) return QStringLiteral("0.01");
  return QString::number(lots, 'f', 2);
}

// Shortens an id to a number of at most nine digits: "ab-12" becomes AB12, which is 43794 in
// decimal, so "#43794".
QString formatMt5Ticket(const QString& id) {
  QString s = id;
  s.remove(u'-');
  s = s.toUpper();
  if (s.isEmpty()) return QStringLiteral("#0");
  if (s.size() > kTicketLength) s = s.right(kTicketLength);
  // Every id is read as hexadecimal, also one made only of decimal digits; nine hex
  // digits always fit in 64 bits.
  if (!isHexDigits(s)) return u'#' + s;
  bool ok = false;
  const qulonglong value = s.toULongLong(&ok, 16);
  if (!ok) return u'#' + s;
  QString decimal = QString::number(value);
  // Nine hex digits can give eleven decimal ones: FFFFFFFFF is 68719476735, shown as "#719476735".
  if (decimal.size() > kTicketLength) decimal = decimal.right(kTicketLength);
  return u'#' + decimal;
}

QString formatMt5Stamp(const std::optional<QDateTime>& time) {
  if (!time || !time->isValid()) return kMt5Missing;
  return time->toLocalTime().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"));
}

}  // namespace qv

/*
 * Checks the text the forex screens show for prices, money, lots, tickets and times, and the
 * number of decimals a symbol gets. Each table-driven test fetches one row and compares a single
 * formatter call with the exact expected text, so spacing, sign and trailing zeros all count.
 * Absent or non-finite input is covered too, and its fallback differs from formatter to formatter.
 */
#include "features/forex/mt5_formatters_test.h"

#include <QTest>
#include <limits>

#include "features/forex/presentation/utils/forex_price_digits.h"
#include "features/forex/presentation/utils/mt5_formatters.h"
#include "support/optional_metatypes.h"

using namespace qv;

namespace {
using test::kNaN;
using OptInt = std::optional<int>;
using OptDouble = std::optional<double>;
// An en dash, not a hyphen: the text expected for a missing price or time.
const QString kDash = QString(QChar(0x2013));
}  // namespace

void Mt5FormattersTest::priceDigits_data() {
  QTest::addColumn<QString>("symbol");
  // A column's type must match its QFETCH exactly, so the rows wrap values in OptInt instead of
  // passing a bare int.
  QTest::addColumn<OptInt>("precision");
  QTest::addColumn<int>("digits");
  QTest::newRow("precision 10 capped") << "EURUSD" << OptInt(10) << 8;
  QTest::newRow("precision 4") << "USDJPY" << OptInt(4) << 4;
  // A precision of zero or less counts as not given, so the symbol decides: 3 decimals for a yen
  // pair here, 5 for US30 at -2 below.
  QTest::newRow("USDJPY precision 0") << "USDJPY" << OptInt(0) << 3;
  QTest::newRow("usd/jpy none") << "usd/jpy" << OptInt() << 3;
  QTest::newRow("XAUUSD") << "XAUUSD" << OptInt() << 2;
  QTest::newRow("XAGUSD") << "XAGUSD" << OptInt() << 3;
  QTest::newRow("BTCUSD") << "BTCUSD" << OptInt() << 2;
  QTest::newRow("eth-usd") << "eth-usd" << OptInt() << 2;
  QTest::newRow("EURUSD") << "EURUSD" << OptInt() << 5;
  QTest::newRow("US30") << "US30" << OptInt(-2) << 5;
}

void Mt5FormattersTest::priceDigits() {
  QFETCH(QString, symbol);
  QFETCH(OptInt, precision);
  QFETCH(int, digits);
  QCOMPARE(forexPriceDigits(symbol, precision), digits);
}

void Mt5FormattersTest::money_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<QString>("text");
  QTest::newRow("grouped") << 1234567.891 << "1 234 567.89";
  QTest::newRow("negative") << -1234.5 << "-1 234.50";
  // Rounding comes before grouping: 999.999 becomes 1000.00, which then needs the space.
  QTest::newRow("three digits") << 999.999 << "1 000.00";
  QTest::newRow("small") << 12.3 << "12.30";
  QTest::newRow("zero") << 0.0 << "0.00";
  QTest::newRow("negative zero") << -0.0 << "0.00";
  QTest::newRow("NaN") << kNaN << "0.00";
  QTest::newRow("infinity") << -qInf() << "0.00";
  // A value below zero keeps its minus even when it rounds to zero, while -0.0 above loses it.
  QTest::newRow("tiny negative keeps sign") << -0.004 << "-0.00";
}

void Mt5FormattersTest::money() {
  QFETCH(double, value);
  QFETCH(QString, text);
  QCOMPARE(formatMt5Money(value), text);
}

void Mt5FormattersTest::price_data() {
  QTest::addColumn<OptDouble>("price");
  QTest::addColumn<QString>("symbol");
  QTest::addColumn<OptInt>("digits");
  QTest::addColumn<QString>("text");
  QTest::newRow("EURUSD") << OptDouble(1.23456) << "EURUSD" << OptInt() << "1.23456";
  QTest::newRow("BTCUSD grouped") << OptDouble(65432.1) << "BTCUSD" << OptInt() << "65 432.10";
  QTest::newRow("USDJPY") << OptDouble(151.2) << "USDJPY" << OptInt() << "151.200";
  QTest::newRow("digits 3") << OptDouble(1.2) << "EURUSD" << OptInt(3) << "1.200";
  // Zero digits means "use the symbol's own", here 5, not a price without decimals.
  QTest::newRow("digits 0 -> default") << OptDouble(1.2) << "EURUSD" << OptInt(0) << "1.20000";
  QTest::newRow("negative grouped") << OptDouble(-1234.5) << "XAUUSD" << OptInt() << "-1 234.50";
  QTest::newRow("none") << OptDouble() << "EURUSD" << OptInt() << kDash;
  QTest::newRow("NaN") << OptDouble(kNaN) << "EURUSD" << OptInt() << kDash;
  QTest::newRow("infinity") << OptDouble(qInf()) << "EURUSD" << OptInt() << kDash;
}

void Mt5FormattersTest::price() {
  QFETCH(OptDouble, price);
  QFETCH(QString, symbol);
  QFETCH(OptInt, digits);
  QFETCH(QString, text);
  QCOMPARE(formatMt5Price(price, symbol, digits), text);
}

void Mt5FormattersTest::lots_data() {
  QTest::addColumn<double>("lots");
  QTest::addColumn<QString>("text");
  QTest::newRow("0.1") << 0.1 << "0.10";
  QTest::newRow("not grouped") << 1234.5 << "1234.50";
  // Non-finite lots fall back to 0.01, unlike money, which falls back to 0.00.
  QTest::newRow("NaN") << kNaN << "0.01";
  QTest::newRow("infinity") << qInf() << "0.01";
}

void Mt5FormattersTest::lots() {
  QFETCH(double, lots);
  QFETCH(QString, text);
  QCOMPARE(formatMt5Lots(lots), text);
}

// Expected rule: drop the hyphens, keep the last nine characters, and read them as hexadecimal,
// showing at most the last nine decimal digits. Text that is not hexadecimal is shown in upper
// case instead.
void Mt5FormattersTest::ticket_data() {
  QTest::addColumn<QString>("id");
  QTest::addColumn<QString>("text");
  QTest::newRow("empty") << ""
                         << "#0";
  QTest::newRow("only hyphens") << "---"
                                << "#0";
  QTest::newRow("not hex") << "xyz"
                           << "#XYZ";
  QTest::newRow("decimal digits read as hex") << "123456"
                                              << "#1193046";
  // The last nine hex digits, 655440000, are 27200323584 in decimal, of which the last nine digits
  // remain.
  QTest::newRow("uuid") << "550e8400-e29b-41d4-a716-446655440000"
                        << "#200323584";
  QTest::newRow("lower-case hex") << "ff"
                                  << "#255";
  QTest::newRow("long text keeps last 9") << "position-abcxyz123"
                                          << "#ABCXYZ123";
  // Hex 2540BE401 is 10000000001; cutting it to nine digits must keep the leading zeros.
  QTest::newRow("last 9 digits with leading zeros") << "2540BE401"
                                                    << "#000000001";
}

void Mt5FormattersTest::ticket() {
  QFETCH(QString, id);
  QFETCH(QString, text);
  QCOMPARE(formatMt5Ticket(id), text);
}

void Mt5FormattersTest::stamp() {
  QCOMPARE(formatMt5Stamp(std::nullopt), kDash);
  const QDateTime local(QDate(2026, 3, 7), QTime(9, 5, 4));
  QCOMPARE(formatMt5Stamp(local), QString("2026.03.07 09:05:04"));
  // The same instant given in UTC must print as local time, so this holds in whatever time zone
  // the test runs.
  QCOMPARE(formatMt5Stamp(local.toUTC()), QString("2026.03.07 09:05:04"));
}

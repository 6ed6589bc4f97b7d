/*
 * Checks the display texts built from market names, status codes and money amounts. Each table
 * gives one input together with the forms expected from it, and the slot of the same name passes
 * that input to the free functions under test. Symbol and status rows feed two functions from the
 * same input, so the long and the short form are held to agree.
 */
#include "core/display_text_test.h"

#include <QTest>
#include <cmath>
#include <limits>

#include "core/utils/market_name.h"
#include "core/utils/money_text.h"
#include "core/utils/status_text.h"
#include "core/utils/symbol_text.h"

using namespace qv;

// The title joins symbol and name, while the distinct column holds the name alone, or an empty
// text when the name adds nothing to the symbol.
void DisplayTextTest::symbolWithName_data() {
  QTest::addColumn<QString>("symbol");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("distinct");
  QTest::newRow("own name") << "EURUSD"
                            << "Euro vs US Dollar"
                            << "EURUSD: Euro vs US Dollar"
                            << "Euro vs US Dollar";
  QTest::newRow("name is the symbol") << "USDJPY"
                                      << "USDJPY"
                                      << "USDJPY"
                                      << "";
  // Case, the slash and the outer blanks are ignored when name and symbol are compared, so "
  // usd/jpy " counts as a repeat of USDJPY and is dropped.
  QTest::newRow("name is the symbol, written otherwise") << "USDJPY"
                                                         << " usd/jpy "
                                                         << "USDJPY"
                                                         << "";
  QTest::newRow("no name") << "XAUUSD"
                           << ""
                           << "XAUUSD"
                           << "";
  // A name of blanks is treated like no name; otherwise the title would end in a bare separator.
  QTest::newRow("blank name") << "XAUUSD"
                              << "   "
                              << "XAUUSD"
                              << "";
  QTest::newRow("name trimmed") << "XAUUSD"
                                << "  Gold "
                                << "XAUUSD: Gold"
                                << "Gold";
}

void DisplayTextTest::symbolWithName() {
  QFETCH(QString, symbol);
  QFETCH(QString, name);
  QFETCH(QString, title);
  QFETCH(QString, distinct);
  // The qv:: is needed: inside this member function the plain name would find the slot itself,
  // which takes no arguments.
  QCOMPARE(qv::symbolWithName(symbol, name, u": "), title);
  QCOMPARE(distinctMarketName(name, symbol), distinct);
}

// The label capitalises the first letter of the whole text and lowers the rest, whatever the case
// of the code; the badge is in capitals throughout. Underscores and dashes both become spaces.
void DisplayTextTest::statusLabels_data() {
  QTest::addColumn<QString>("code");
  QTest::addColumn<QString>("label");
  QTest::addColumn<QString>("badge");
  QTest::newRow("on hold") << "ON_HOLD"
                           << "On hold"
                           << "ON HOLD";
  QTest::newRow("on hold, lower case") << "on_hold"
                                       << "On hold"
                                       << "ON HOLD";
  QTest::newRow("in progress") << "IN_PROGRESS"
                               << "In progress"
                               << "IN PROGRESS";
  QTest::newRow("one word") << "PENDING"
                            << "Pending"
                            << "PENDING";
  QTest::newRow("completed") << "completed"
                             << "Completed"
                             << "COMPLETED";
  QTest::newRow("unknown code reads as words") << "PARTLY_FILLED"
                                               << "Partly filled"
                                               << "PARTLY FILLED";
  QTest::newRow("dashes") << "awaiting-reply"
                          << "Awaiting reply"
                          << "AWAITING REPLY";
  QTest::newRow("empty") << ""
                         << ""
                         << "";
  // Blanks alone give an empty text in both forms, not a text of spaces.
  QTest::newRow("blank") << "  "
                         << ""
                         << "";
}

void DisplayTextTest::statusLabels() {
  QFETCH(QString, code);
  QFETCH(QString, label);
  QFETCH(QString, badge);
  QCOMPARE(statusLabel(code), label);
  QCOMPARE(statusBadgeText(code), badge);
}

void DisplayTextTest::moneyForms_data() {
  QTest::addColumn<double>("amount");
  QTest::addColumn<QString>("symbol");
  QTest::addColumn<QString>("code");
  QTest::addColumn<bool>("plus");
  QTest::addColumn<QString>("text");
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  QTest::newRow("bare, grouped") << 1234567.891 << ""
                                 << "" << false << "1 234 567.89";
  // The amount is rounded to two decimals before it is grouped: 999.999 becomes 1000.00, which
  // then needs a separator that the unrounded digits would not have had.
  QTest::newRow("three digits are one group") << 999.999 << ""
                                              << "" << false << "1 000.00";
  QTest::newRow("small") << 5.0 << ""
                         << "" << false << "5.00";
  QTest::newRow("negative, bare") << -1234.5 << ""
                                  << "" << false << "-1 234.50";
  // The minus comes before the currency sign, so the sign and the digits are put together
  // separately: "-", then "$", then "512.40".
  QTest::newRow("sign before the currency sign") << -512.4 << "$"
                                                 << "" << false << "-$512.40";
  QTest::newRow("dollars grouped") << 10250.0 << "$"
                                   << "" << false << "$10 250.00";
  QTest::newRow("code once, after") << 10250.0 << ""
                                    << "USD" << false << "10 250.00 USD";
  QTest::newRow("sign and code") << -66958.58 << "$"
                                 << "USD" << false << "-$66 958.58 USD";
  QTest::newRow("plus above zero") << 2031.45 << "$"
                                   << "" << true << "+$2 031.45";
  // The plus is for amounts above zero, so zero stays bare even when a plus is asked for.
  QTest::newRow("no plus at zero") << 0.0 << "$"
                                   << "" << true << "$0.00";
  // Negative zero is not below zero, so its sign bit must not show up as a minus.
  QTest::newRow("negative zero has no sign") << -0.0 << ""
                                             << "" << false << "0.00";
  // The sign follows the amount and not the rounded digits: -0.004 is below zero, so the minus
  // stays although the digits read 0.00. Compare the row above, where the value itself is zero.
  QTest::newRow("a loss rounding to zero keeps its sign") << -0.004 << ""
                                                          << "" << true << "-0.00";
  // NaN and infinity are shown as zero, and the sign goes with them: no plus here, and no minus
  // for negative infinity below. The currency sign and code are still written.
  QTest::newRow("not a number reads as zero") << nan << "$"
                                              << "USD" << true << "$0.00 USD";
  QTest::newRow("infinity reads as zero") << -inf << ""
                                          << "" << false << "0.00";
}

void DisplayTextTest::moneyForms() {
  QFETCH(double, amount);
  QFETCH(QString, symbol);
  QFETCH(QString, code);
  QFETCH(bool, plus);
  QFETCH(QString, text);
  // Designated initialisers must follow the order in which the fields are declared, so symbol,
  // code and plusSign cannot be swapped freely.
  QCOMPARE(moneyText(amount, {.symbol = symbol, .code = code, .plusSign = plus}), text);
}

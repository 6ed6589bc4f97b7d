/*
 * Checks the logic behind a form that edits the stop-loss and take-profit of an open position,
 * without any widgets. The form is built from a position and an optional precision, which together
 * settle the digits and the step size used for its texts. Field texts then go through reading,
 * submitting and confirming: reading judges one text, submitting judges both, and confirming also
 * compares them with the current price. Throughout, an empty field means "no level", which must
 * stay distinct from a text that can't be read.
 */
#include "features/forex/forex_modify_position_form_test.h"

#include <QTest>

#include "features/forex/presentation/models/forex_modify_position_form.h"
#include "support/optional_metatypes.h"

using namespace qv;

namespace {
using OptInt = std::optional<int>;
using OptDouble = std::optional<double>;

// Leaves the side, the profit and both levels at their defaults; tests that depend on them set
// them afterwards.
ForexPosition positionAt(const QString& symbol, double entry, OptDouble current) {
  ForexPosition p;
  p.id = QStringLiteral("1a2b3c");
  p.symbol = symbol;
  p.entryPrice = entry;
  p.currentPrice = current;
  p.lots = 0.1;
  return p;
}
}  // namespace

// An empty precision leaves the digits to the symbol: 5 for EURUSD, 3 for USDJPY and 2 for XAUUSD.
// With 4 or 5 digits the expected pip is ten units of the last digit, with 2 or 3 it is one unit.
void ForexModifyPositionFormTest::pipFollowsTheDigits_data() {
  QTest::addColumn<QString>("symbol");
  QTest::addColumn<OptInt>("precision");
  QTest::addColumn<int>("digits");
  QTest::addColumn<double>("pip");
  QTest::newRow("EURUSD five digits") << "EURUSD" << OptInt() << 5 << 0.0001;
  QTest::newRow("four digits") << "EURUSD" << OptInt(4) << 4 << 0.001;
  QTest::newRow("precision 3") << "EURUSD" << OptInt(3) << 3 << 0.001;
  QTest::newRow("gold without precision") << "XAUUSD" << OptInt() << 2 << 0.01;
  QTest::newRow("JPY pair") << "USDJPY" << OptInt() << 3 << 0.001;
}

void ForexModifyPositionFormTest::pipFollowsTheDigits() {
  QFETCH(QString, symbol);
  QFETCH(OptInt, precision);
  QFETCH(int, digits);
  QFETCH(double, pip);
  ForexModifyPositionForm form(positionAt(symbol, 1, std::nullopt), precision);
  QCOMPARE(form.digits(), digits);
  QCOMPARE(form.pip(), pip);
}

// A step adds or takes one pip from the typed price. When the text holds no usable price, the
// start is the current price, or the entry if there is none. Results are written with the symbol's
// digits, so 1.085 + 0.0001 becomes "1.08510".
void ForexModifyPositionFormTest::stepping_data() {
  QTest::addColumn<QString>("symbol");
  QTest::addColumn<OptDouble>("current");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("steps");
  QTest::addColumn<QString>("result");
  QTest::newRow("empty steps from the current price") << "EURUSD" << OptDouble(1.085) << "" << 1 << "1.08510";
  QTest::newRow("empty minus from the current price") << "EURUSD" << OptDouble(1.085) << "  " << -1 << "1.08490";
  // The entry is the 1.1 that stepping() passes to positionAt, hence 1.1 + 0.0001 = 1.10010.
  QTest::newRow("no current price: the entry") << "EURUSD" << OptDouble() << "" << 1 << "1.10010";
  // 0.00005 - 0.0001 would be -0.00005, so the result is held at zero.
  QTest::newRow("never below zero") << "EURUSD" << OptDouble(1.085) << "0.00005" << -1 << "0.00000";
  QTest::newRow("comma read as a point") << "EURUSD" << OptDouble(1.085) << "1,2345" << 1 << "1.23460";
  QTest::newRow("text trimmed") << "EURUSD" << OptDouble(1.085) << " 1.2 " << -1 << "1.19990";
  QTest::newRow("typo steps from the reference") << "EURUSD" << OptDouble(1.085) << "1.08x" << 1 << "1.08510";
  // Zero is treated like an empty field; counting from it would give 0.00010 instead.
  QTest::newRow("zero steps from the reference") << "EURUSD" << OptDouble(1.085) << "0" << 1 << "1.08510";
  QTest::newRow("gold by one cent") << "XAUUSD" << OptDouble(2350.5) << "2350.50" << 1 << "2350.51";
  QTest::newRow("JPY by a thousandth") << "USDJPY" << OptDouble(151.234) << "" << -1 << "151.233";
}

void ForexModifyPositionFormTest::stepping() {
  QFETCH(QString, symbol);
  QFETCH(OptDouble, current);
  QFETCH(QString, text);
  QFETCH(int, steps);
  QFETCH(QString, result);
  ForexModifyPositionForm form(positionAt(symbol, 1.1, current), std::nullopt);
  QCOMPARE(form.stepped(text, steps), result);
}

// A level of zero and a missing level both start as an empty field. The second form has precision
// 3, which overrides the five digits of EURUSD, so 1.3 reads "1.300".
void ForexModifyPositionFormTest::startingTexts() {
  ForexPosition p = positionAt("EURUSD", 1.1, 1.2);
  p.stopLossPrice = 1.05;
  p.takeProfitPrice = 0;
  ForexModifyPositionForm form(p, std::nullopt);
  QCOMPARE(form.initialStopLossText(), QStringLiteral("1.05000"));
  QCOMPARE(form.initialTakeProfitText(), QString());
  p.stopLossPrice.reset();
  p.takeProfitPrice = 1.3;
  ForexModifyPositionForm other(p, 3);
  QCOMPARE(other.initialStopLossText(), QString());
  QCOMPARE(other.initialTakeProfitText(), QStringLiteral("1.300"));
}

// There are three outcomes: a price, a valid "no level" for blank text, and an error. The level
// column of an invalid row is not compared.
void ForexModifyPositionFormTest::readLevel_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("valid");
  QTest::addColumn<OptDouble>("level");
  QTest::newRow("empty is no level") << "" << true << OptDouble();
  QTest::newRow("blank is no level") << "   " << true << OptDouble();
  QTest::newRow("price") << "1.1" << true << OptDouble(1.1);
  QTest::newRow("comma price") << " 1,2345 " << true << OptDouble(1.2345);
  QTest::newRow("typo") << "1.08x" << false << OptDouble();
  QTest::newRow("two points") << "1.0.8" << false << OptDouble();
  QTest::newRow("zero") << "0" << false << OptDouble();
  // Stepping down can leave this text in the field, and it is refused like a typed zero. Removing
  // a level takes an empty field.
  QTest::newRow("stepped down to zero") << "0.00000" << false << OptDouble();
  QTest::newRow("negative") << "-1.1" << false << OptDouble();
  QTest::newRow("infinity") << "inf" << false << OptDouble();
  QTest::newRow("not a number") << "nan" << false << OptDouble();
}

void ForexModifyPositionFormTest::readLevel() {
  QFETCH(QString, text);
  QFETCH(bool, valid);
  QFETCH(OptDouble, level);
  const auto read = ForexModifyPositionForm::readLevel(text);
  QCOMPARE(read.has_value(), valid);
  // The value may be read only when there is one, and the error only when there is none, so the
  // two cases are compared apart.
  if (valid)
    QCOMPARE(*read, level);
  else
    QCOMPARE(read.error(), ForexModifyPositionForm::kInvalidLevel);
}

void ForexModifyPositionFormTest::submitKeepsTyposAsErrors() {
  auto ok = ForexModifyPositionForm::submit("", "1.1");
  QVERIFY(ok.levels);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  QCOMPARE(*ok.levels, (ForexModifyLevels{.sl = std::nullopt, .tp = 1.1}));
  QVERIFY(!ok.stopLossError && !ok.takeProfitError);

  // A typo would otherwise read as "no level" and remove the stop-loss.
  auto typo = ForexModifyPositionForm::submit("1.08x", "1.1");
  // One bad field withholds both levels, even though the take-profit of 1.1 is fine; the error is
  // set on the faulty field alone.
  QVERIFY(!typo.levels);
  QCOMPARE(typo.stopLossError, std::optional<QString>(ForexModifyPositionForm::kInvalidLevel));
  QVERIFY(!typo.takeProfitError);

  auto both = ForexModifyPositionForm::submit("abc", "0");
  QVERIFY(!both.levels);
  QVERIFY(both.stopLossError && both.takeProfitError);
}

void ForexModifyPositionFormTest::confirmChecksTheSideOfThePrice_data() {
  QTest::addColumn<QString>("side");
  QTest::addColumn<OptDouble>("current");
  QTest::addColumn<QString>("sl");
  QTest::addColumn<QString>("tp");
  QTest::addColumn<QString>("slError");  // empty: none
  QTest::addColumn<QString>("tpError");
  // The same two messages serve both sides: "below" is for a buy's stop and a sell's target,
  // "above" for the other two. The price in them has the five digits of EURUSD.
  const QString below = QStringLiteral("Must be below the current price 1.08500");
  const QString above = QStringLiteral("Must be above the current price 1.08500");
  QTest::newRow("buy, both on their sides") << "BUY" << OptDouble(1.085) << "1.08"
                                            << "1.09"
                                            << ""
                                            << "";
  // A level equal to the price is refused too, so the comparison is strict.
  QTest::newRow("buy, stop at the bid") << "BUY" << OptDouble(1.085) << "1.085"
                                        << "" << below << "";
  QTest::newRow("buy, target under the bid") << "BUY" << OptDouble(1.085) << ""
                                             << "1.0849"
                                             << "" << above;
  QTest::newRow("sell, both on their sides") << "SELL" << OptDouble(1.085) << "1.09"
                                             << "1.08"
                                             << ""
                                             << "";
  QTest::newRow("sell, both wrong") << "SELL" << OptDouble(1.085) << "1.08"
                                    << "1.09" << above << below;
  // The stop is above the target and above the entry of 1.08, yet both pass: unlike stepping, this
  // check does not fall back to the entry.
  QTest::newRow("no price: nothing to check") << "BUY" << OptDouble() << "1.2"
                                              << "1.0"
                                              << ""
                                              << "";
}

// Each level is checked against the price the sheet shows: a buy is closed at the
// bid, so its stop goes below it and its target above; a sell the other way round.
void ForexModifyPositionFormTest::confirmChecksTheSideOfThePrice() {
  QFETCH(QString, side);
  QFETCH(OptDouble, current);
  QFETCH(QString, sl);
  QFETCH(QString, tp);
  QFETCH(QString, slError);
  QFETCH(QString, tpError);
  // Entry and current price differ on purpose for the rows: a buy's stop at 1.08 is below the
  // current 1.085 but not below the entry, so it passes only when measured against the current
  // price.
  ForexPosition p = positionAt("EURUSD", 1.08, current);
  p.side = side;
  const ForexModifyPositionForm form(p, std::nullopt);
  const auto confirmed = form.confirm(sl, tp);
  QCOMPARE(confirmed.stopLossError.value_or(QString()), slError);
  QCOMPARE(confirmed.takeProfitError.value_or(QString()), tpError);
  // Levels are handed out only when neither field has an error.
  QCOMPARE(confirmed.levels.has_value(), slError.isEmpty() && tpError.isEmpty());
}

void ForexModifyPositionFormTest::headerTexts() {
  ForexPosition p = positionAt("EURUSD", 1.08412, 1.08512);
  p.side = QStringLiteral("SELL");
  // The id is read as hexadecimal and shown in decimal: ff becomes #255.
  p.id = QStringLiteral("ff");
  p.profit = -12.5;
  ForexModifyPositionForm form(p, std::nullopt);
  QCOMPARE(form.title(), QStringLiteral("Modify EURUSD, "));
  QCOMPARE(form.sideText(), QStringLiteral("sell 0.10"));
  QCOMPARE(form.detailText(), QStringLiteral("#255  \u00B7  1.08412 \u2192 1.08512"));
  QCOMPARE(form.profitText(), QStringLiteral("-12.50"));
  QVERIFY(!form.isBuy());
  QVERIFY(!form.isProfitUp());
  // Without a current price an en dash takes its place, and a missing profit reads as 0.00. Zero
  // counts as up, so isProfitUp is false only for a loss here.
  p.currentPrice.reset();
  p.profit.reset();
  ForexModifyPositionForm noPrice(p, std::nullopt);
  QCOMPARE(noPrice.detailText(), QStringLiteral("#255  \u00B7  1.08412 \u2192 \u2013"));
  QCOMPARE(noPrice.profitText(), QStringLiteral("0.00"));
  QVERIFY(noPrice.isProfitUp());
}

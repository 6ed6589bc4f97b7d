#include "features/forex/presentation/mt5_price_text_test.h"

#include <QTest>
#include <cmath>
#include <limits>

#include "features/forex/presentation/widgets/trade/mt5_price_text.h"

using namespace qv;

using OptionalPrice = std::optional<double>;

void Mt5PriceTextTest::cuts_data() {
  QTest::addColumn<double>("price");
  QTest::addColumn<int>("digits");
  QTest::addColumn<QString>("leading");
  QTest::addColumn<QString>("large");
  QTest::addColumn<QString>("pipette");
  QTest::newRow("five digits") << 1.23456 << 5 << "1.23"
                               << "45"
                               << "6";
  QTest::newRow("three digits") << 151.234 << 3 << "151."
                                << "234"
                                << "";
  QTest::newRow("two digits") << 2345.67 << 2 << "2345."
                              << "67"
                              << "";
  QTest::newRow("no digits") << 1234.0 << 0 << "12"
                             << "34"
                             << "";
  QTest::newRow("one digit") << 0.9 << 1 << "0"
                             << ".9"
                             << "";
  QTest::newRow("eight digits") << 0.00012345 << 8 << "0.00012"
                                << "34"
                                << "5";
  QTest::newRow("never grouped") << 65432.1 << 2 << "65432."
                                 << "10"
                                 << "";
  QTest::newRow("short whole number") << 7.0 << 0 << ""
                                      << "7"
                                      << "";
}

void Mt5PriceTextTest::cuts() {
  QFETCH(double, price);
  QFETCH(int, digits);
  QFETCH(QString, leading);
  QFETCH(QString, large);
  QFETCH(QString, pipette);
  const Mt5PriceCut cut = cutMt5Price(price, digits);
  QVERIFY(!cut.missing);
  QCOMPARE(cut.leading, leading);
  QCOMPARE(cut.large, large);
  QCOMPARE(cut.pipette, pipette);
}

void Mt5PriceTextTest::noPriceIsTheDash_data() {
  QTest::addColumn<OptionalPrice>("price");
  QTest::newRow("zero") << OptionalPrice(0.0);
  QTest::newRow("negative") << OptionalPrice(-1.0);
  QTest::newRow("NaN") << OptionalPrice(std::nan(""));
  QTest::newRow("infinity") << OptionalPrice(std::numeric_limits<double>::infinity());
  QTest::newRow("none") << OptionalPrice();
}

void Mt5PriceTextTest::noPriceIsTheDash() {
  QFETCH(OptionalPrice, price);
  const Mt5PriceCut cut = cutMt5Price(price, 5);
  QVERIFY(cut.missing);
  QVERIFY(cut.leading.isEmpty() && cut.large.isEmpty() && cut.pipette.isEmpty());
}

void Mt5PriceTextTest::digitsAreClamped() {
  QCOMPARE(cutMt5Price(1.123456789, 12), cutMt5Price(1.123456789, 8));
  QCOMPARE(cutMt5Price(1.123456789, 12).pipette, QStringLiteral("9"));
  QCOMPARE(cutMt5Price(1234.56, -3), cutMt5Price(1234.56, 0));
  QCOMPARE(cutMt5Price(1234.56, -3).large, QStringLiteral("35"));  // 1235 without decimals
}

void Mt5PriceTextTest::widgetFollowsItsInputs() {
  Mt5PriceText text(1.23456, 5, Qt::red, Mt5PriceSizes::orderTicket());
  QCOMPARE(text.sizes(), (Mt5PriceSizes{28, 19, 14}));
  QCOMPARE(text.cut().pipette, QStringLiteral("6"));
  const int wide = text.sizeHint().width();
  // Room above the line for the raised pipette.
  QCOMPARE(text.sizeHint().height(), 28 + 3);

  text.setPrice(std::nullopt);
  QVERIFY(text.cut().missing);
  QVERIFY(text.sizeHint().width() < wide);
  text.setSizes(Mt5PriceSizes::oneClickBar());
  QCOMPARE(text.sizeHint().height(), 21 + 3);
  QCOMPARE(Mt5PriceSizes::quotesRow(), (Mt5PriceSizes{22, 15.5, 11.5}));
}

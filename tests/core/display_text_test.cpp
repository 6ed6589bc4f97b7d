#include "core/display_text_test.h"

#include <QTest>

#include "core/utils/market_name.h"
#include "core/utils/status_text.h"
#include "core/utils/symbol_text.h"

using namespace qv;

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
  QTest::newRow("name is the symbol, written otherwise") << "USDJPY"
                                                         << " usd/jpy "
                                                         << "USDJPY"
                                                         << "";
  QTest::newRow("no name") << "XAUUSD"
                           << ""
                           << "XAUUSD"
                           << "";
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
  QCOMPARE(qv::symbolWithName(symbol, name, u": "), title);
  QCOMPARE(distinctMarketName(name, symbol), distinct);
}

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

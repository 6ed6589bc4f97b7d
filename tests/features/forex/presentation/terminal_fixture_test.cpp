#include "features/forex/presentation/terminal_fixture_test.h"

#include <QLocale>
#include <QTest>

#include "core/theme/app_fonts.h"
#include "features/forex/forex_session_harness.h"

using namespace qv;
using test::ForexSessionHarness;

void TerminalFixtureTest::terminalComesUp() {
  ForexSessionHarness h;
  h.startTerminal();

  // Both accounts, LIVE first and active.
  QCOMPARE(h.s().accounts().size(), 2);
  QCOMPARE(h.s().accounts()[0].accountId, test::kLiveLogin);
  QVERIFY(h.s().accounts()[1].isDemo());
  QCOMPARE(h.s().activeAccount()->id, test::kLiveId);

  // The markets with their precisions and statuses.
  QStringList symbols;
  for (const ForexMarket& m : h.s().markets()) symbols << m.symbol + ":" + QString::number(m.precision);
  QCOMPARE(symbols, QStringList({"EURUSD:5", "USDJPY:3", "EURJPY:3", "XAUUSD:2", "BTCUSD:2"}));
  QVERIFY(h.s().marketStatusFor("EURUSD")->isOpen);
  QVERIFY(h.s().marketStatusFor("BTCUSD")->isOpen);

  // The tickets of the LIVE account.
  QCOMPARE(test::idsOf(h.s().openPositions()), QStringList({"7f3a91", "7f3a92"}));
  QCOMPARE(h.s().openPositions()[1].side, QStringLiteral("SELL"));
  QCOMPARE(h.s().pendingOrders().size(), 1);
  QCOMPARE(h.s().pendingOrders()[0].type, QStringLiteral("LIMIT"));

  // A pushed tick reaches the socket's latest prices, a pushed balance the session.
  test::await(h.socket->subscribePrices({"EURUSD"}));
  QVERIFY(h.pushPrice("EURUSD", 1.08601, 1.08614));
  QCOMPARE(h.socket->latestPrices().value("EURUSD").bid, std::optional<double>(1.08601));
  QVERIFY(h.pushBalance(test::kLiveLogin, 10300, 10310.5, 216.9));
  QCOMPARE(h.s().balanceFor(*h.s().activeAccount())->equity, std::optional<double>(10310.5));
  h.settle();
}

void TerminalFixtureTest::weekendClosesTheFxMarkets() {
  ForexSessionHarness h;
  h.startTerminal(true);
  QCOMPARE(h.clock.now().toUTC().date().dayOfWeek(), int(Qt::Saturday));
  QVERIFY(!h.s().marketStatusFor("EURUSD")->isOpen);
  QVERIFY(!h.s().marketStatusFor("XAUUSD")->isOpen);
  QVERIFY(h.s().marketStatusFor("BTCUSD")->isOpen);
  h.settle();
}

void TerminalFixtureTest::testSettingsHold() {
  QCOMPARE(qEnvironmentVariable("TZ"), QStringLiteral("UTC"));
  QCOMPARE(QLocale().name(), QLocale::c().name());
  QCOMPARE(qApp->devicePixelRatio(), 1.0);
  QVERIFY(AppFonts::ensureLoaded());
  // Local time is UTC: the stamps the rows show match the server's times.
  QCOMPARE(QDateTime::fromMSecsSinceEpoch(test::kWeekdayMs).time(), QTime(12, 0));
}

#include "features/forex/forex_socket_message_test.h"

#include <QTest>

#include "features/forex/data/services/forex_socket_message.h"

using namespace qv;

namespace {

template <class T>
T decoded(const QString& text) {
  const auto message = decodeForexSocketText(text);
  if (!message || !std::holds_alternative<T>(*message)) {
    QTest::qFail("unexpected decoding", __FILE__, __LINE__);
    return T{};
  }
  return std::get<T>(*message);
}

}  // namespace

void ForexSocketMessageTest::decodesPrice() {
  const auto price =
      decoded<ForexSocketPrice>(R"({"type":"price","symbol":"eurusd","bid":"1.1","ask":1.2,"timestamp":1700000000})");
  QCOMPARE(price.tick.symbol, QString("eurusd"));
  QCOMPARE(*price.tick.bid, 1.1);
  QCOMPARE(*price.tick.timestamp, 1'700'000'000'000LL);
  QCOMPARE(price.tick.source, QString("websocket"));
  // A time beyond 64-bit milliseconds is no time.
  QVERIFY(!decoded<ForexSocketPrice>(R"({"type":"price","symbol":"X","timestamp":1e300})").tick.timestamp);
}

void ForexSocketMessageTest::decodesPositionUpdate() {
  const auto update = decoded<ForexSocketPositions>(
      R"({"type":"position_update","data":[{"id":"p1","symbol":"EURUSD"},7,"x",{"id":"p2"}]})");
  QCOMPARE(update.positions.size(), 2);
  QCOMPARE(update.positions[0].id, QString("p1"));
  QCOMPARE(update.positions[1].id, QString("p2"));
  QVERIFY(decoded<ForexSocketPositions>(R"({"type":"position_update"})").positions.isEmpty());
  QVERIFY(decoded<ForexSocketPositions>(R"({"type":"position_update","data":{"id":"p1"}})").positions.isEmpty());
}

void ForexSocketMessageTest::decodesAccountBalanceUpdate() {
  const auto balance = decoded<ForexSocketBalance>(
      R"({"type":"account_balance_update","accountId":12,"data":{"balance":"100.5","equity":99}})");
  QCOMPARE(balance.update.accountId, QString("12"));
  QCOMPARE(balance.update.balance, 100.5);
  QCOMPARE(*balance.update.equity, 99.0);
  const auto bare = decoded<ForexSocketBalance>(R"({"type":"account_balance_update","data":[1]})");
  QCOMPARE(bare.update.accountId, QString());
  QCOMPARE(bare.update.balance, 0.0);
  QVERIFY(!bare.update.equity);
}

void ForexSocketMessageTest::decodesOrderEvents() {
  QCOMPARE(decoded<ForexSocketOrderEvent>(R"({"type":"order_update"})").type, QString("order_update"));
  QCOMPARE(decoded<ForexSocketOrderEvent>(R"({"type":"position_opened","id":1})").type, QString("position_opened"));
}

void ForexSocketMessageTest::decodesForceLogout_data() {
  QTest::addColumn<QString>("frame");
  QTest::addColumn<QString>("reason");
  QTest::newRow("reason") << R"({"type":"force_logout","reason":"admin"})"
                          << "admin";
  QTest::newRow("no reason") << R"({"type":"force_logout"})"
                             << "disconnected";
  QTest::newRow("null reason") << R"({"type":"force_logout","reason":null})"
                               << "disconnected";
  QTest::newRow("empty reason") << R"({"type":"force_logout","reason":""})"
                                << "";
  QTest::newRow("number reason") << R"({"type":"force_logout","reason":5})"
                                 << "5";
}

void ForexSocketMessageTest::decodesForceLogout() {
  QFETCH(QString, frame);
  QFETCH(QString, reason);
  QCOMPARE(decoded<ForexSocketForceLogout>(frame).reason, reason);
}

void ForexSocketMessageTest::dropsMalformedFrames_data() {
  QTest::addColumn<QString>("frame");
  QTest::newRow("empty") << "";
  QTest::newRow("not json") << "hello";
  QTest::newRow("truncated") << R"({"type":"price","symbol":"EU)";
  QTest::newRow("array") << R"([{"type":"price"}])";
  QTest::newRow("string") << R"("price")";
  QTest::newRow("unknown type") << R"({"type":"pong"})";
  QTest::newRow("no type") << R"({"symbol":"EURUSD"})";
  QTest::newRow("type as number") << R"({"type":1})";
  QTest::newRow("type differs in case") << R"({"type":"PRICE"})";
}

void ForexSocketMessageTest::dropsMalformedFrames() {
  QFETCH(QString, frame);
  QVERIFY(!decodeForexSocketText(frame));
}

void ForexSocketMessageTest::binaryFramesNeedStrictUtf8() {
  QVERIFY(decodeForexSocketBinary(QByteArray(R"({"type":"order_update"})")));
  QVERIFY(!decodeForexSocketBinary(QByteArray("{\"type\":\"force_logout\",\"reason\":\"\xff\"}")));
  QVERIFY(!decodeForexSocketBinary(QByteArray("{\"type\":\"force_logout\",\"reason\":\"\xc3")));
  const auto accented =
      decodeForexSocketBinary(QByteArray("{\"type\":\"force_logout\",\"reason\":\"d\xc3\xa9j\xc3\xa0\"}"));
  QVERIFY(accented);
  QCOMPARE(std::get<ForexSocketForceLogout>(*accented).reason, QString::fromUtf8("d\xc3\xa9j\xc3\xa0"));
}

void ForexSocketMessageTest::encodesCommands() {
  QCOMPARE(forexSubscribeCommand({"EURUSD", "GBPUSD"}),
           QString(R"({"type":"subscribe","symbols":["EURUSD","GBPUSD"]})"));
  QCOMPARE(forexUnsubscribeCommand({"US30"}), QString(R"({"type":"unsubscribe","symbols":["US30"]})"));
  QCOMPARE(forexSubscribePositionsCommand({}), QString(R"({"type":"subscribe_positions","positionIds":[]})"));
  QCOMPARE(forexSubscribeAccountsCommand({"a1"}), QString(R"({"type":"subscribe_accounts","accountIds":["a1"]})"));
  QCOMPARE(forexPingCommand(), QString(R"({"type":"ping"})"));
}

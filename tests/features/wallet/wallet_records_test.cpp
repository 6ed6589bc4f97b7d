/*
 * Checks how one wallet record is read from JSON, compared and written back. The table-driven
 * tests put single texts or JSON fragments into a fixture wallet and compare what
 * WalletModel::fromJson makes of them; the last two follow a whole record through reading, writing
 * and equality. A _data function fills the rows that Qt Test hands to the test of the same name,
 * so its column names and types must match the QFETCH calls there.
 */
#include "features/wallet/wallet_records_test.h"

#include <QTest>

#include "features/wallet/data/models/wallet_model.h"
#include "features/wallet/wallet_fixtures.h"

using namespace qv;
using namespace qv::wallet;

void WalletRecordsTest::typeTextsReadAsTheirType_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("type");
  QTest::newRow("spot") << "spot"
                        << "WalletType.SPOT";
  // Case does not matter: "spot" and "Spot" must both give WalletType.SPOT.
  QTest::newRow("Spot") << "Spot"
                        << "WalletType.SPOT";
  QTest::newRow("Futures") << "Futures"
                           << "WalletType.FUTURES";
  QTest::newRow("fiat") << "fiat"
                        << "WalletType.FIAT";
  QTest::newRow("ECO") << "ECO"
                       << "WalletType.ECO";
  // A type that is not known, like an empty text, falls back to SPOT instead of failing the
  // record.
  QTest::newRow("margin") << "margin"
                          << "WalletType.SPOT";
  QTest::newRow("empty") << ""
                         << "WalletType.SPOT";
}

void WalletRecordsTest::typeTextsReadAsTheirType() {
  QFETCH(QString, text);
  QFETCH(QString, type);
  QCOMPARE(walletTypeText(parseWalletType(text)), type);
  // The same text also goes through a whole record, so that fromJson and parseWalletType must
  // agree on it.
  Json item = test::walletJson("a", json::toStd(text), "BTC");
  QCOMPARE(walletTypeText(WalletModel::fromJson(item).type), type);
}

void WalletRecordsTest::amountsAndAddressesReadLeniently_data() {
  QTest::addColumn<QString>("balance");
  QTest::addColumn<QString>("address");
  QTest::addColumn<double>("readBalance");
  QTest::addColumn<QString>("readAddress");
  // The first two columns hold JSON source. This address is a JSON string whose content is itself
  // an object, so it has to be parsed a second time, and its keys keep their order.
  QTest::newRow("integer, object text") << "12"
                                        << R"("{\"tag\":\"x\",\"memo\":1}")" << 12.0 << R"({"tag":"x","memo":1})";
  QTest::newRow("numeric text, object") << R"("12.5")"
                                        << R"({"tag":"y"})" << 12.5 << R"({"tag":"y"})";
  QTest::newRow("letters, text not JSON") << R"("abc")"
                                          << R"("0xabc")" << 0.0 << "none";
  // Valid JSON is not enough for an address: "[1,2]" parses to a list, not an object, and is
  // dropped. A true balance reads as 0, not 1.
  QTest::newRow("flag, list text") << "true"
                                   << R"("[1,2]")" << 0.0 << "none";
  QTest::newRow("null, number") << "null"
                                << "42" << 0.0 << "none";
}

void WalletRecordsTest::amountsAndAddressesReadLeniently() {
  QFETCH(QString, balance);
  QFETCH(QString, address);
  QFETCH(double, readBalance);
  QFETCH(QString, readAddress);
  Json item = test::walletJson("a", "SPOT", "BTC");
  item["balance"] = json::parse(balance.toStdString());
  item["address"] = json::parse(address.toStdString());
  // With the key gone, inOrder must read as 0 and not fail the record.
  item.erase("inOrder");
  const WalletModel wallet = WalletModel::fromJson(item);
  QCOMPARE(wallet.balance, readBalance);
  QCOMPARE(wallet.inOrder, 0.0);
  QCOMPARE(wallet.address ? QString::fromStdString(wallet.address->dump()) : QString("none"), readAddress);
}

void WalletRecordsTest::strictKeysFailTheWallet_data() {
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("value");  // JSON, or "missing"
  QTest::addColumn<QString>("outcome");
  // Null and missing both leave the wallet active; it takes an explicit false to switch status
  // off.
  QTest::newRow("status null") << "status"
                               << "null"
                               << "status true";
  QTest::newRow("status missing") << "status"
                                  << "missing"
                                  << "status true";
  QTest::newRow("status false") << "status"
                                << "false"
                                << "status false";
  QTest::newRow("status text") << "status"
                               << R"("true")"
                               << "fails";
  QTest::newRow("createdAt missing") << "createdAt"
                                     << "missing"
                                     << "fails";
  // A text that is no date must raise json::TypeError like a wrong type does, because the test
  // catches nothing else.
  QTest::newRow("createdAt not a date") << "createdAt"
                                        << R"("yesterday")"
                                        << "fails";
  QTest::newRow("numeric id") << "id"
                              << "7"
                              << "fails";
  QTest::newRow("icon number") << "icon"
                               << "1"
                               << "fails";
  // The icon may be absent, but when present it must be a text, as the row above shows.
  QTest::newRow("icon missing") << "icon"
                                << "missing"
                                << "status true";
}

void WalletRecordsTest::strictKeysFailTheWallet() {
  QFETCH(QString, key);
  QFETCH(QString, value);
  QFETCH(QString, outcome);
  Json item = test::walletJson("a", "SPOT", "BTC");
  // The word "missing" is a marker and not valid JSON, so it must be handled before json::parse
  // sees it.
  if (value == "missing") {
    item.erase(key.toStdString());
  } else {
    item[key.toStdString()] = json::parse(value.toStdString());
  }
  QString got;
  try {
    got = WalletModel::fromJson(item).status ? "status true" : "status false";
  } catch (const json::TypeError&) {
    got = "fails";
  }
  QCOMPARE(got, outcome);
}

void WalletRecordsTest::writtenWalletReadsBackEqual() {
  Json item = test::walletJson("w1", "futures", "USDT", 10.25);
  item["address"] = Json{{"address", "0xabc"}, {"network", "TRC20"}};
  item["icon"] = "https://example.com/usdt.png";
  item["status"] = false;
  // A time with an offset is written in UTC: 05:04:05.006 at +02:00 becomes 03:04:05.006Z. The
  // next one has no zone and is written without one, so the expected text does not depend on the
  // machine's time zone.
  item["createdAt"] = "2024-01-02T05:04:05.006+02:00";
  item["updatedAt"] = "2024-02-03T04:05:06";  // no zone: local time
  const WalletModel wallet = WalletModel::fromJson(item);
  const Json written = wallet.toJson();
  // Comparing the dumped text also fixes the key order and the upper-case type name, which was
  // read from "futures".
  QCOMPARE(QString::fromStdString(written.dump()),
           R"({"id":"w1","userId":"u1","type":"FUTURES","currency":"USDT","balance":10.25,"inOrder":0.5,)"
           R"("address":{"address":"0xabc","network":"TRC20"},"icon":"https://example.com/usdt.png","status":false,)"
           R"("createdAt":"2024-01-02T03:04:05.006Z","updatedAt":"2024-02-03T04:05:06.000"})");
  QCOMPARE(WalletModel::fromJson(written), wallet);
  QCOMPARE(wallet.toString(),
           "WalletEntity(id: w1, type: WalletType.FUTURES, currency: USDT, balance: 10.25, icon: "
           "https://example.com/usdt.png)");

  // The address compares by content, whatever order its keys came in.
  Json reordered = written;
  reordered["address"] = Json{{"network", "TRC20"}, {"address", "0xabc"}};
  QCOMPARE(WalletModel::fromJson(reordered), wallet);
  reordered["address"]["network"] = "ERC20";
  QVERIFY(!(WalletModel::fromJson(reordered) == wallet));
}

void WalletRecordsTest::modelNeverEqualsEntity() {
  const WalletModel model = WalletModel::fromJson(test::walletJson("a", "SPOT", "BTC"));
  const WalletEntity entity = model.toEntity();
  QVERIFY(model.isModel());
  QVERIFY(!entity.isModel());
  QVERIFY(!(entity == model));
  QVERIFY(!(WalletEntity(model) == entity));  // a model kept as an entity is still a model
  // Two of the same kind with the same fields are equal, so the inequalities above come from the
  // kind alone.
  QCOMPARE(entity, model.toEntity());
  QCOMPARE(WalletEntity(model), WalletEntity(model));
}

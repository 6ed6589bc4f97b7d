/*
 * Checks which pushed items become desktop notifications, how those are labelled, and which key an
 * item gets. Rows carry raw JSON: filter parses it, asks shouldPushLocalNotification first, and
 * only for pushed rows goes on to compare what localNotificationFor builds. key does the same for
 * localNotificationKey with its own table.
 */
#include "features/notification/notification_push_filter_test.h"

#include <QTest>

#include "features/notification/data/datasources/notification_push_filter.h"

using namespace qv;

// QVariant carries the table columns from filter_data to QFETCH, so both enums are declared to it,
// and that has to happen at global scope.
Q_DECLARE_METATYPE(qv::NotificationCategory)
Q_DECLARE_METATYPE(qv::NotificationPriority)

namespace {
using C = NotificationCategory;
using P = NotificationPriority;
}  // namespace

void NotificationPushFilterTest::filter_data() {
  QTest::addColumn<QByteArray>("item");
  QTest::addColumn<bool>("pushed");
  QTest::addColumn<C>("category");
  QTest::addColumn<P>("priority");
  QTest::addColumn<QString>("title");

  // Rows with pushed = false leave out the last three arguments, because filter returns before it
  // reads them.
  auto row = [](const char* name, const char* item, bool pushed, C c = C::TRADING, P p = P::HIGH,
                const char* title = "") {
    QTest::newRow(name) << QByteArray(item) << pushed << c << p << QString::fromUtf8(title);
  };
  // Denied kinds win over keywords, whatever the case of the kind.
  row("SYSTEM margin", R"({"type":"SYSTEM","title":"Margin call"})", false);
  row("message", R"({"type":"message","title":"trade"})", false);
  row("user", R"({"type":"user","title":"position"})", false);
  row("investment", R"({"type":"investment","title":"forex"})", false);
  row("announcement", R"({"type":"announcement","title":"margin"})", false);
  row("blog", R"({"type":"blog","title":"trade"})", false);
  row("general", R"({"type":"general","title":"trade"})", false);
  // Without a type the category is read as the kind, so "general" is denied here although the
  // title holds a keyword.
  row("category general", R"({"category":"general","title":"trade"})", false);
  // Allowed kinds pass without keywords.
  row("alert", R"({"type":"alert","title":"Hello"})", true, C::TRADING, P::HIGH, "Hello");
  row("trading", R"({"type":"trading","title":"Hello"})", true, C::TRADING, P::HIGH, "Hello");
  // A message alone is enough to show something; the missing title is replaced by "Trading alert".
  row("forex", R"({"type":"forex","message":"Hi"})", true, C::TRADING, P::HIGH, "Trading alert");
  row("security no title", R"({"type":"security","message":"New login"})", true, C::SECURITY, P::HIGH, "Trading alert");
  row("margin", R"({"type":"margin","title":"m"})", true, C::TRADING, P::MAX, "m");
  row("stopout", R"({"type":"stopout","title":"s"})", true, C::TRADING, P::MAX, "s");
  row("stop_out", R"({"type":"stop_out","title":"s"})", true, C::TRADING, P::MAX, "s");
  // Titles are trimmed before they are shown: "  Call  " becomes "Call".
  row("margin_call", R"({"type":"margin_call","title":"  Call  "})", true, C::TRADING, P::MAX, "Call");
  row("wallet", R"({"type":"wallet","title":"w"})", true, C::WALLET, P::HIGH, "w");
  row("Wallet capitals", R"({"type":"Wallet","title":"w"})", true, C::WALLET, P::HIGH, "w");
  // Category stands in for the kind in the filter only.
  row("category wallet", R"({"category":"wallet","title":"w"})", true, C::TRADING, P::HIGH, "w");
  // Unknown kinds: keywords in title, message or link.
  row("no kind position", R"({"title":"Your position was opened"})", true, C::TRADING, P::HIGH,
      "Your position was opened");
  // "wallet_deposit" is neither allowed nor denied as a kind, so the texts decide, and "Funds
  // arrived" holds no keyword.
  row("deposit kind no keyword", R"({"type":"wallet_deposit","title":"Funds arrived"})", false);
  // The keyword lets the item through, yet the category still comes from the kind: WALLET,
  // although only "wallet" itself passes without a keyword.
  row("deposit kind keyword", R"({"type":"wallet_deposit","title":"Ready to trade"})", true, C::WALLET, P::HIGH,
      "Ready to trade");
  row("keyword in link", R"({"type":"news","title":"See","link":"/FOREX/x"})", true, C::TRADING, P::HIGH, "See");
  // A keyword in the text lets the item pass but does not raise its priority; MAX belongs to kinds
  // such as "margin" and "stopout".
  row("liquidation", R"({"message":"Liquidation ahead"})", true, C::TRADING, P::HIGH, "Trading alert");
  row("stop out words", R"({"message":"stop out soon"})", true, C::TRADING, P::HIGH, "Trading alert");
  row("no keyword", R"({"title":"Welcome"})", false);
  // With its leading space " system" does not match the denied "system", so it counts as unknown
  // and "trade" lets it pass.
  row("kind not trimmed", R"({"type":" system","title":"trade"})", true, C::TRADING, P::HIGH, "trade");
  // Nothing to show.
  row("blank texts", R"({"type":"alert","title":"  ","message":""})", false);
  row("no texts", R"({"type":"margin_call"})", false);
}

void NotificationPushFilterTest::filter() {
  QFETCH(QByteArray, item);
  QFETCH(bool, pushed);
  const Json value = json::parse(item);
  QCOMPARE(shouldPushLocalNotification(value), pushed);
  if (!pushed) return;
  QFETCH(C, category);
  QFETCH(P, priority);
  QFETCH(QString, title);
  // The result is tested before it is dereferenced; a failing QVERIFY leaves the test at once.
  const auto shown = localNotificationFor(value);
  QVERIFY(shown);
  QCOMPARE(shown->category, category);
  QCOMPARE(shown->priority, priority);
  QCOMPARE(shown->title, title);
}

void NotificationPushFilterTest::key_data() {
  QTest::addColumn<QByteArray>("item");
  QTest::addColumn<QString>("key");
  QTest::newRow("text id") << QByteArray(R"({"id":"n1","title":"t"})") << "n1";
  QTest::newRow("number id") << QByteArray(R"({"id":42})") << "42";
  QTest::newRow("no id") << QByteArray(R"({"title":"t","message":"m"})") << "t:m";
  // A null id counts as no id, and a missing message enters the key as the word "null".
  QTest::newRow("null id, no message") << QByteArray(R"({"id":null,"title":"t"})") << "t:null";
}

void NotificationPushFilterTest::key() {
  QFETCH(QByteArray, item);
  QFETCH(QString, key);
  QCOMPARE(localNotificationKey(json::parse(item)), key);
}

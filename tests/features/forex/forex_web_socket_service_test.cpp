/*
 * Checks the forex socket service by what it sends to a test server, what it emits for pushed
 * messages and when it connects again. The socket tests each build their own harness, which holds
 * the service, the server, the token store and a clock, so no state passes from one test to the
 * next. Time moves on two tracks: service timers follow the harness clock, which is advanced by
 * hand, while socket traffic needs real waiting. A test therefore waits for the socket to reach a
 * known state, moves the clock, then waits again before it compares frames or signals.
 */
#include "features/forex/forex_web_socket_service_test.h"

#include <QSignalSpy>
#include <QTest>

#include "features/forex/forex_registrations.h"
#include "features/forex/forex_socket_harness.h"
#include "injection/service_registry.h"
#include "support/hostile_input.h"

using namespace qv;
using namespace qv::test;

namespace {

// Expected frames are built from the service's own list, but some tests also rely on its content:
// EURUSD, GBPUSD, USDJPY and US30 must be in it, EURGBP and GBPJPY must not.
const QStringList& kDefaults = ForexWebSocketService::defaultPriceSymbols();

// The result is compared with a sent frame as whole text, so field order and spacing count as well
// as values. An empty item list gives [] rather than null, because the list starts as an array.
QString command(const char* type, const char* key, const QStringList& items) {
  Json list = Json::array();
  for (const auto& item : items) list.push_back(json::toStd(item));
  return json::toQString(Json{{"type", type}, {key, list}}.dump());
}

const QString kPing = QStringLiteral(R"({"type":"ping"})");

}  // namespace

void ForexWebSocketServiceTest::socketAddress_data() {
  QTest::addColumn<QString>("base");
  QTest::addColumn<QString>("token");
  QTest::addColumn<QString>("address");
  QTest::newRow("plain") << "wss://h.example"
                         << ""
                         << "wss://h.example/api/ws/forex/prices";
  QTest::newRow("trailing slash") << "wss://h.example/"
                                  << ""
                                  << "wss://h.example/api/ws/forex/prices";
  QTest::newRow("token") << "ws://h"
                         << "abc.def"
                         << "ws://h/api/ws/forex/prices?token=abc.def";
  // Left as they are, "&" would start another parameter and "+" can be read as a space, so "+",
  // "/", "=", "&" and the space become %2B, %2F, %3D, %26 and %20.
  QTest::newRow("encoded token") << "ws://h"
                                 << "a+b/c=d&e f"
                                 << "ws://h/api/ws/forex/prices?token=a%2Bb%2Fc%3Dd%26e%20f";
  // The base already holds a "?", so the token is joined with "&" instead. The path is still
  // appended to the end of the base text.
  QTest::newRow("query in base") << "ws://h/x?v=1"
                                 << "t"
                                 << "ws://h/x?v=1/api/ws/forex/prices&token=t";
}

void ForexWebSocketServiceTest::socketAddress() {
  QFETCH(QString, base);
  QFETCH(QString, token);
  QFETCH(QString, address);
  QCOMPARE(ForexWebSocketService::socketAddress(base, token), address);
}

void ForexWebSocketServiceTest::connectsAndSubscribesInOrder() {
  ForexSocketHarness h("tok");
  await(h.service->subscribePrices({"eurusd"}));
  QVERIFY(h.service->isConnected());
  QCOMPARE(h.peer()->path, kPricesPath);
  // On an open connection this sends no frame, yet the request is remembered: the list below has
  // no subscribe_positions, while the one sent after the reconnect holds an empty one.
  await(h.service->ensurePositionsSocket());
  await(h.service->subscribeAccounts({"a1"}));
  QVERIFY(h.waitForFrameCount(2));
  QCOMPARE(h.frames(), (QStringList{command("subscribe", "symbols", kDefaults),
                                    command("subscribe_accounts", "accountIds", {"a1"})}));

  // The server drops the socket: 1 s later the whole state is sent again.
  h.server.dropSockets(kPricesPath);
  // The service must notice the drop before the clock moves, since the one second delay counts
  // from that moment.
  QVERIFY(waitUntil([&] { return !h.service->isConnected(); }));
  h.clock.advance(1000);
  QVERIFY(h.server.waitForPeers(2, 5000, kPricesPath));
  QVERIFY(h.waitForFrameCount(3));
  QCOMPARE(h.frames(),
           (QStringList{command("subscribe", "symbols", kDefaults), command("subscribe_positions", "positionIds", {}),
                        command("subscribe_accounts", "accountIds", {"a1"})}));

  // Position ids go out as given, with the repeated p1 kept, unlike price symbols, which are
  // cleaned and made unique.
  await(h.service->subscribePositions({"p1", "p2", "p1"}));
  QVERIFY(h.waitForFrameCount(4));
  QCOMPARE(h.frames().last(), command("subscribe_positions", "positionIds", {"p1", "p2", "p1"}));
}

void ForexWebSocketServiceTest::pingsEvery25Seconds() {
  ForexSocketHarness h;
  await(h.service->ensurePositionsSocket());
  QVERIFY(h.waitForFrameCount(1));  // subscribe_positions
  // One millisecond short of the interval. A frame that must not come cannot be waited for, so the
  // harness settles before the count is taken.
  h.clock.advance(24'999);
  h.settle();
  QCOMPARE(h.peer()->received.size(), 1);
  h.clock.advance(1);
  QVERIFY(h.waitForFrameCount(2));
  QCOMPARE(h.frames().last(), kPing);
  h.clock.advance(25'000);
  QVERIFY(h.waitForFrameCount(3));
  QCOMPARE(h.frames().last(), kPing);
}

void ForexWebSocketServiceTest::reconnectsOneSecondAfterADrop() {
  ForexSocketHarness h;
  await(h.service->subscribePrices({"EURUSD"}));
  // The second round shows that the delay is again one second after a successful reconnect and
  // does not grow.
  for (int drop = 1; drop <= 2; ++drop) {
    h.server.dropSockets(kPricesPath);
    QVERIFY(waitUntil([&] { return !h.service->isConnected(); }));
    h.clock.advance(999);
    // Advancing the clock does not run the network, so a short real wait gives a connection made
    // too early the time to show up.
    QTest::qWait(50);
    // The server's list keeps closed connections, so it holds one entry after the first drop and
    // two after the second.
    QCOMPARE(h.server.peers(kPricesPath).size(), size_t(drop));
    h.clock.advance(1);
    QVERIFY(h.server.waitForPeers(drop + 1, 5000, kPricesPath));
    // The server can see the new peer before the service counts itself as connected. Dropping
    // again in between would let the next round's wait for a disconnect pass too soon.
    QVERIFY(waitUntil([&] { return h.service->isConnected(); }));
  }
  QCOMPARE(h.server.openPeers(kPricesPath), 1);
}

void ForexWebSocketServiceTest::handshakeCarriesTokenInHeaderAndQuery() {
  const QString token = QStringLiteral("eyJ.a+b/c=d&x");
  ForexSocketHarness h(token);
  await(h.service->ensurePositionsSocket());
  QCOMPARE(h.peer()->query.queryItemValue("token", QUrl::FullyDecoded), token);
  QCOMPARE(h.peer()->query.queryItems().size(), 1);  // the "&" inside the token stayed encoded
  // The header carries the token unchanged; percent encoding belongs to the address only.
  QCOMPARE(h.peer()->header("authorization"), ("Bearer " + token).toUtf8());
}

void ForexWebSocketServiceTest::connectsWithoutTokenWhenSignedOut() {
  ForexSocketHarness h;
  await(h.service->ensurePositionsSocket());
  QVERIFY(h.peer());
  // Signed out means that the parameter is absent, not present with an empty value.
  QVERIFY(!h.peer()->query.hasQueryItem("token"));
  QVERIFY(h.peer()->header("authorization").isEmpty());
}

void ForexWebSocketServiceTest::reconnectsWhenTheTokenChanges() {
  ForexSocketHarness h;
  await(h.service->ensurePositionsSocket());
  await(h.service->ensurePositionsSocket());  // same (absent) token: kept
  QCOMPARE(h.server.peers(kPricesPath).size(), size_t(1));

  // The store is changed without telling the service. The next subscribe call compares tokens and
  // replaces the connection before it returns.
  h.store->values().insert("access_token", "t2");
  await(h.service->subscribeAccounts({"a1"}));
  QCOMPARE(h.server.peers(kPricesPath).size(), size_t(2));
  QCOMPARE(h.peer()->query.queryItemValue("token"), QString("t2"));
  QVERIFY(waitUntil([&] { return h.server.openPeers(kPricesPath) == 1; }));
  // Only the first two of the three frames are compared. They show that the earlier positions
  // request is repeated on the new connection, ahead of the accounts.
  QVERIFY(h.waitForFrameCount(3));
  QCOMPARE(h.frames()[0], command("subscribe_positions", "positionIds", {}));
  QCOMPARE(h.frames()[1], command("subscribe_accounts", "accountIds", {"a1"}));
  // Closing the old connection on purpose does not schedule a reconnect.
  h.clock.advance(5000);
  QTest::qWait(50);
  QCOMPARE(h.server.peers(kPricesPath).size(), size_t(2));
}

void ForexWebSocketServiceTest::reconnectsWithoutTokenAfterSignOut() {
  ForexSocketHarness h("user-1");
  await(h.service->subscribeAccounts({"a1"}));
  QSignalSpy balances(h.service.get(), &ForexWebSocketService::accountStream);
  h.store->values().remove("access_token");
  // No call is made on the service here, so the periodic token check alone has to notice the
  // removal.
  h.clock.advance(ForexWebSocketService::kTokenWatchIntervalMs);
  QVERIFY(h.server.waitForPeers(2, 5000, kPricesPath));
  // Both conditions are needed, because the new connection can be up while the old one is still
  // closing.
  QVERIFY(waitUntil([&] { return h.service->isConnected() && h.server.openPeers(kPricesPath) == 1; }));
  QVERIFY(!h.peer()->query.hasQueryItem("token"));
  QVERIFY(h.peer()->header("authorization").isEmpty());
  // Nothing from the old connection reaches the signals any more.
  QVERIFY(!h.server.peers(kPricesPath)[0]->isOpen());

  // Without a token there is nothing to watch.
  h.clock.advance(10'000);
  QTest::qWait(50);
  QCOMPARE(h.server.peers(kPricesPath).size(), size_t(2));
}

void ForexWebSocketServiceTest::subscriptionsDropWildcards() {
  ForexSocketHarness h;
  // Symbols are trimmed and put in upper case, and "*", "ALL" and empty entries are dropped. The
  // effective set still equals the defaults because EURUSD is already one of them.
  await(h.service->subscribePrices({" eurusd ", "*", "ALL", ""}));
  QCOMPARE(h.service->requestedPriceSymbols(), QStringList{"EURUSD"});
  QCOMPARE(h.service->effectivePriceSymbols(), kDefaults);
  await(h.service->subscribePrices({"gbpjpy", "EURUSD"}));
  QCOMPARE(h.service->requestedPriceSymbols(), (QStringList{"EURUSD", "GBPJPY"}));
  // Requested symbols come first and the remaining defaults follow, so GBPUSD is the first default
  // after the two requested ones.
  QCOMPARE(h.service->effectivePriceSymbols().mid(0, 3), (QStringList{"EURUSD", "GBPJPY", "GBPUSD"}));
  QVERIFY(h.waitForFrameCount(2));
  // Only the symbol that is new to the effective set is sent; EURUSD was covered by the first
  // frame.
  QCOMPARE(h.frames()[1], command("subscribe", "symbols", {"GBPJPY"}));

  // The second list takes the place of the first, so "a" and "b" are gone. Duplicates are found
  // after cleaning: " x " and "X" become one entry.
  QCOMPARE(ForexWebSocketService::mergePriceSubscriptions({"a", "b"}, QStringList{" x ", "all", "X", "y"}),
           (QStringList{"X", "Y"}));
}

void ForexWebSocketServiceTest::allowedSymbolsCutTheEffectiveSet_data() {
  QTest::addColumn<QStringList>("requested");
  QTest::addColumn<QStringList>("allowed");
  QTest::addColumn<QStringList>("effective");
  QStringList many;
  // Gives CFD00 to CFD29, names found neither among the defaults nor in the requested list of the
  // row that uses them.
  for (int i = 0; i < 30; ++i) many.append(QStringLiteral("CFD%1").arg(i, 2, 10, QLatin1Char('0')));
  // Being allowed does not add a symbol: EURGBP is neither a default nor requested, so only EURUSD
  // remains.
  QTest::newRow("allowed cross never requested")
      << QStringList{} << QStringList{"EURUSD", "EURGBP"} << QStringList{"EURUSD"};
  QTest::newRow("requested and allowed") << QStringList{"EURGBP"} << QStringList{"eurusd", "EURGBP", "US30"}
                                         << QStringList{"EURGBP", "EURUSD", "US30"};
  // Nothing requested or default is allowed here, so the set falls back to the start of the
  // allowed list, capped at 25: CFD00 to CFD24.
  QTest::newRow("first 25 allowed") << QStringList{"GBPJPY"} << many << many.mid(0, 25);
  QTest::newRow("empty list leaves the set uncut") << QStringList{} << QStringList{} << kDefaults;
}

void ForexWebSocketServiceTest::allowedSymbolsCutTheEffectiveSet() {
  QFETCH(QStringList, requested);
  QFETCH(QStringList, allowed);
  QFETCH(QStringList, effective);
  ForexSocketHarness h;
  if (!requested.isEmpty()) await(h.service->subscribePrices(requested));
  await(h.service->setAllowedPriceSymbols(allowed));
  QCOMPARE(h.service->effectivePriceSymbols(), effective);
}

void ForexWebSocketServiceTest::removedSymbolsAreUnsubscribedAndForgotten() {
  ForexSocketHarness h;
  await(h.service->subscribePrices({"EURUSD"}));
  // USDJPY was not requested, but its price is accepted because the defaults belong to the
  // effective set.
  h.pushPrice("USDJPY", 150.0, 150.02);
  h.pushPrice("EURUSD", 1.1, 1.1002);
  QVERIFY(h.service->latestPrices().contains("USDJPY"));

  await(h.service->setAllowedPriceSymbols({"EURUSD", "GBPUSD"}));
  QVERIFY(h.waitForFrameCount(2));
  h.settle();
  // The unsubscribe frame must name the dropped defaults in their original order. No subscribe
  // frame goes with it, as both allowed symbols were already subscribed.
  QStringList left = kDefaults;
  left.removeAll("EURUSD");
  left.removeAll("GBPUSD");
  QCOMPARE(h.frames()[1], command("unsubscribe", "symbols", left));
  QCOMPARE(h.frames().size(), 2);
  QVERIFY(!h.service->latestPrices().contains("USDJPY"));
  QVERIFY(h.service->latestPrices().contains("EURUSD"));

  // The last quote went too: the same price 100 ms later is new again once re-allowed.
  await(h.service->setAllowedPriceSymbols({"EURUSD", "GBPUSD", "USDJPY"}));
  QSignalSpy prices(h.service.get(), &ForexWebSocketService::pricesStream);
  h.pushPrice("USDJPY", 150.0, 150.02);
  QCOMPARE(prices.size(), 1);
}

void ForexWebSocketServiceTest::priceMessagesOnlyForSubscribedSymbols() {
  ForexSocketHarness h;
  await(h.service->subscribePrices({"EURUSD"}));
  QSignalSpy prices(h.service.get(), &ForexWebSocketService::pricesStream);
  // The bid is above the ask on purpose: the tick comes out with the two swapped, bid 1.1 and ask
  // 1.1002, and with the symbol cleaned.
  h.push(Json{{"type", "price"}, {"symbol", " eurusd "}, {"bid", 1.1002}, {"ask", 1.1}, {"source", "feed"}});
  h.pushPrice("AUDNZD", 1.08, 1.0802);
  QCOMPARE(prices.size(), 1);
  const auto tick = prices[0][0].value<ForexPriceTick>();
  QCOMPARE(tick.symbol, QString("EURUSD"));
  QCOMPARE(*tick.bid, 1.1);
  QCOMPARE(*tick.ask, 1.1002);
  QCOMPARE(tick.source, QString("feed"));
  QVERIFY(!h.service->latestPrices().contains("AUDNZD"));
  QCOMPARE(h.service->latestPrices().value("EURUSD").symbol, QString("EURUSD"));

  // A repeat within 650 ms is dropped; a bid of 0 is refused.
  h.clock.advance(300);
  h.pushPrice("EURUSD", 1.1, 1.1002);
  h.pushPrice("EURUSD", 0, 1.1002);
  QCOMPARE(prices.size(), 1);
  // The two advances add up to 300 + 350 = 650 ms since the accepted tick, and the repeat now
  // passes. The repeat dropped at 300 ms therefore did not restart the window.
  h.clock.advance(350);
  h.pushPrice("EURUSD", 1.1, 1.1002);
  QCOMPARE(prices.size(), 2);
}

void ForexWebSocketServiceTest::pushedMessagesReachTheirSignals() {
  ForexSocketHarness h;
  await(h.service->ensurePositionsSocket());
  // One list shared by four signals records the order between them, which a separate spy per
  // signal would not show.
  QStringList order;
  connect(h.service.get(), &ForexWebSocketService::positionsStream,
          [&](const QList<ForexPosition>& list) { order.append(QStringLiteral("positions:%1").arg(list.size())); });
  connect(h.service.get(), &ForexWebSocketService::orderEventsStream, [&](const QString& type) { order.append(type); });
  connect(h.service.get(), &ForexWebSocketService::accountStream,
          [&](const ForexAccountBalanceUpdate& u) { order.append("balance:" + u.accountId); });
  connect(h.service.get(), &ForexWebSocketService::forceLogoutStream,
          [&](const QString& reason) { order.append("logout:" + reason); });

  h.push(Json{{"type", "position_update"}, {"data", Json::array({Json{{"id", "p1"}}})}});
  // A position_update emits its positions first and its type second. Without data it still emits
  // an empty list, hence "positions:0".
  h.push(Json{{"type", "position_update"}});
  h.push(Json{{"type", "account_balance_update"}, {"accountId", "a1"}, {"data", Json{{"balance", 10}}}});
  h.push(Json{{"type", "position_opened"}});
  h.push(Json{{"type", "force_logout"}});
  // A missing reason becomes "disconnected", while an empty one that was sent is passed on as it
  // is.
  h.push(Json{{"type", "force_logout"}, {"reason", ""}});
  QVERIFY(waitUntil([&] { return order.size() >= 8; }));
  QCOMPARE(order, (QStringList{"positions:1", "position_update", "positions:0", "position_update", "balance:a1",
                               "position_opened", "logout:disconnected", "logout:"}));
}

void ForexWebSocketServiceTest::malformedFramesKeepTheConnection() {
  ForexSocketHarness h;
  await(h.service->subscribePrices({"EURUSD"}));
  QSignalSpy prices(h.service.get(), &ForexWebSocketService::pricesStream);
  h.server.pushText(kPricesPath, "not json");
  h.server.pushText(kPricesPath, "[1,2]");
  h.server.pushText(kPricesPath, R"({"type":"price","symbol":{"x":1},"bid":"a"})");
  h.server.pushText(kPricesPath, R"({"type":"position_update","data":[[],null,1]})");
  for (const auto& peer : h.server.peers(kPricesPath)) {
    // The byte 0xff is never valid in UTF-8, so this frame must be refused. The valid one after it
    // shows that binary frames are read as JSON too, and as it comes last, its tick proves that
    // the service got past the bad ones.
    peer->socket->sendBinaryMessage(QByteArray("{\"type\":\"price\",\"symbol\":\"EURUSD\xff\",\"bid\":1}"));
    peer->socket->sendBinaryMessage(QByteArray(R"({"type":"price","symbol":"EURUSD","bid":1.2,"ask":1.3})"));
  }
  h.settle();
  QCOMPARE(prices.size(), 1);  // only the valid binary frame
  QVERIFY(h.service->isConnected());
  QCOMPARE(h.server.peers(kPricesPath).size(), size_t(1));
}

// A message 100,000 levels deep is dropped like any malformed one; a 10 MB message
// passes the socket's cap, which closes the connection, and the usual reconnect
// follows one second later.
void ForexWebSocketServiceTest::deepMessageIsDroppedHugeOneClosesAndReconnects() {
  ForexSocketHarness h;
  await(h.service->subscribePrices({"EURUSD"}));
  QSignalSpy prices(h.service.get(), &ForexWebSocketService::pricesStream);
  // The nesting sits inside an otherwise ordinary price object. The tick pushed next must arrive
  // over the same connection.
  h.server.pushText(kPricesPath,
                    QString::fromLatin1(nestedJson(100'000, R"({"type":"price","symbol":"EURUSD","x":)", "}")));
  h.pushPrice("EURUSD", 1.1, 1.1002);
  QCOMPARE(prices.size(), 1);
  QVERIFY(h.service->isConnected());
  QCOMPARE(h.server.peers(kPricesPath).size(), size_t(1));

  // This is well-formed JSON with 10,485,760 padding characters, so its size is the only reason to
  // refuse it.
  const QString huge = QStringLiteral(R"({"type":"order_update","pad":")") + QString(10 * 1024 * 1024, u'x') + "\"}";
  h.server.pushText(kPricesPath, huge);
  QVERIFY(waitUntil([&] { return !h.service->isConnected(); }, 10'000));
  h.clock.advance(1000);
  QVERIFY(h.server.waitForPeers(2, 5000, kPricesPath));
  QVERIFY(waitUntil([&] { return h.service->isConnected(); }));
  h.pushPrice("EURUSD", 1.1001, 1.1003);
  QCOMPARE(prices.size(), 2);
}

void ForexWebSocketServiceTest::seedCachedPricesNeverReplaces() {
  ForexSocketHarness h;
  await(h.service->subscribePrices({"EURUSD"}));
  h.pushPrice("EURUSD", 1.1, 1.1002);
  auto cached = [](const char* symbol, double price, std::optional<double> bid) {
    Json j{{"symbol", symbol}, {"price", price}};
    if (bid) j["bid"] = *bid;
    return ForexPriceTick::fromJson(j, "cache");
  };
  // EURUSD keeps its live price of 1.1001, midway between 1.1 and 1.1002, instead of the cached
  // 2.0. USDJPY has neither a price nor a bid above 0 and the last entry has no symbol, so both
  // are skipped. USDCHF stays because its bid of 0.9 is enough, which leaves three entries.
  h.service->seedCachedPrices({cached("eurusd", 2.0, std::nullopt), cached(" gbpusd ", 1.25, std::nullopt),
                               cached("USDJPY", 0, 0.0), cached("USDCHF", 0, 0.9), cached("", 1, 1.0)});
  const auto latest = h.service->latestPrices();
  QCOMPARE(latest.value("EURUSD").price, 1.1001);
  QCOMPARE(latest.value("GBPUSD").price, 1.25);
  QCOMPARE(latest.value("GBPUSD").source, QString("cache"));
  QVERIFY(!latest.contains("USDJPY"));
  QCOMPARE(*latest.value("USDCHF").bid, 0.9);
  QCOMPARE(latest.size(), 3);
}

void ForexWebSocketServiceTest::registeredLazilyOnlyWhenAbsent() {
  ServiceRegistry registry;
  auto store = std::make_shared<InMemorySecureStore>();
  registry.registerEagerSingleton<SecureStore>([store] { return store; });
  registerForexSocket(registry);
  QCOMPARE(registry.lifetimeOf(typeid(ForexWebSocketService)), ServiceRegistry::Lifetime::lazySingleton);
  const auto socket = registry.get<ForexWebSocketService>();
  QCOMPARE(registry.get<ForexWebSocketService>(), socket);
  // A second registration must not replace the first, or later callers would get a different
  // socket from the one already handed out.
  registerForexSocket(registry);  // kept as it is
  QCOMPARE(registry.get<ForexWebSocketService>(), socket);
  QVERIFY(!socket->isConnected());  // building it opens nothing
}

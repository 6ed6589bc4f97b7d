/*
 * Checks how wallets are fetched, grouped, cached in the secure store and picked out by the use
 * cases. Each test builds its own WalletStack and sets the scene through its scripted server,
 * store contents, clock and connection flag, then calls the cache, the repository or a use case
 * and waits for the result. Groups and failures are turned into short texts, so that one string
 * comparison covers success and error alike. Several tests go on with the store left by their
 * earlier steps, so those steps cannot be reordered freely.
 */
#include "features/wallet/wallet_data_test.h"

#include <QTest>

#include "features/wallet/domain/usecases/wallet_usecases.h"
#include "features/wallet/wallet_fixtures.h"
#include "support/failure_text.h"

using namespace qv;
using namespace qv::wallet;

namespace {

const QString kWalletPath = WalletRemoteDataSource::kPath;

// Goes through the JSON parser instead of filling fields, so the fixture has the shape of a
// received wallet.
WalletModel model(const std::string& id, const std::string& type, const std::string& currency, double balance = 1) {
  return WalletModel::fromJson(test::walletJson(id, type, currency, balance));
}

// The empty FIAT group is there on purpose: it shows that a group without wallets survives being
// stored and read back.
WalletsByTypeText fiatEmptySpotAB() {
  WalletsByTypeText groups;
  groups.insert("FIAT", {});
  groups.insert("SPOT", {model("a", "SPOT", "BTC"), model("b", "SPOT", "USDT")});
  return groups;
}

// "FIAT:;SPOT:a,b" with "*" after the ids of wire records.
template <class Map>
QString groupsText(const Map& groups) {
  // Serves maps keyed by text and maps keyed by WalletType, so cached and fetched groups can be
  // compared in the same notation.
  QStringList out;
  for (const auto& key : groups.keys()) {
    QStringList ids;
    // The key comes from keys() of the same map, so find has a group to return and its result is
    // dereferenced unchecked.
    for (const auto& wallet : *groups.find(key)) ids << wallet.id + (wallet.isModel() ? "*" : "");
    QString name;
    // The choice has to be made at compile time, because the branch for the other key type would
    // not compile. decay_t strips the const and the reference that decltype(key) carries.
    if constexpr (std::is_same_v<std::decay_t<decltype(key)>, QString>) {
      name = key;
    } else {
      name = walletTypeName(key);
    }
    out << name + ":" + ids.join(',');
  }
  return out.join(';');
}

// Gives the groups on success and the failure text otherwise, so an expected string states which
// of the two is meant.
QString walletsOutcome(const Result<WalletsByType>& result) {
  return result ? groupsText(*result) : test::failureText(result);
}

// QHash has no defined order; without sorting, the comparisons would pass or fail by chance.
QStringList sortedKeys(const QHash<QString, QString>& values) {
  QStringList keys = values.keys();
  keys.sort();
  return keys;
}

}  // namespace

// Two wallets make four entries: the whole copy, its time stamp and one entry for each wallet. The
// empty FIAT group adds no entry of its own.
void WalletDataTest::storedGroupsWriteFourEntriesAndReadBack() {
  test::WalletStack stack;
  test::await(stack.cache->cacheWallets(fiatEmptySpotAB()));
  QCOMPARE(sortedKeys(stack.stored()),
           QStringList({"cached_wallets", "wallet_a", "wallet_b", "wallets_cache_timestamp"}));
  // The stamp is the stack's own clock in milliseconds, written as decimal text, so it can be
  // compared exactly.
  QCOMPARE(stack.stored().value("wallets_cache_timestamp"), QString::number(stack.backend.clock.nowMs()));
  // A per-wallet entry is a complete wallet in JSON that parses without the main copy.
  QCOMPARE(WalletModel::fromJson(json::parse(stack.stored().value("wallet_b").toStdString())).currency, "USDT");
  const auto cached = test::await(stack.cache->getCachedWallets());
  QVERIFY(cached);
  QCOMPARE(groupsText(*cached), "FIAT:;SPOT:a*,b*");
  // The short text shows only ids; comparing the JSON covers the other fields as well.
  QVERIFY(walletGroupsJson(*cached) == walletGroupsJson(fiatEmptySpotAB()));
}

// The limit is inclusive: at 300000 ms the copy is still served, one millisecond later it is not.
void WalletDataTest::copiesExpireAfterFiveMinutes_data() {
  QTest::addColumn<qint64>("ageMs");
  QTest::addColumn<bool>("served");
  QTest::newRow("4 min 59 s") << qint64(299'000) << true;
  QTest::newRow("exactly 5 min") << qint64(300'000) << true;
  QTest::newRow("5 min 1 ms") << qint64(300'001) << false;
  // A negative age puts the stamp one minute ahead of the clock. It lies below the limit, so the
  // copy counts as fresh.
  QTest::newRow("stamped in the future") << qint64(-60'000) << true;
}

void WalletDataTest::copiesExpireAfterFiveMinutes() {
  QFETCH(qint64, ageMs);
  QFETCH(bool, served);
  test::WalletStack stack;
  // A key that is not the wallet's, to show that expiry leaves the rest of the store alone.
  stack.stored().insert("access_token", "t");
  stack.cacheAged(fiatEmptySpotAB(), ageMs);
  const auto cached = test::await(stack.cache->getCachedWallets());
  QCOMPARE(cached.has_value(), served);
  // An expired copy goes with its stamp and every per-wallet entry.
  QCOMPARE(sortedKeys(stack.stored()),
           served ? QStringList({"access_token", "cached_wallets", "wallet_a", "wallet_b", "wallets_cache_timestamp"})
                  : QStringList({"access_token"}));
}

void WalletDataTest::unreadableCopiesAreClearedAndGiveNone() {
  test::WalletStack stack;
  // Nothing cached: none, and nothing is removed.
  stack.stored().insert("wallet_x", "{}");
  // The lone "wallet_x" entry does not count as a copy; only the main entry and its stamp do.
  QVERIFY(!test::await(stack.cache->getCachedWallets()));
  QCOMPARE(sortedKeys(stack.stored()), QStringList({"wallet_x"}));

  // A stamp without a copy: none, and the stamp stays.
  stack.stored().insert("wallets_cache_timestamp", QString::number(stack.backend.clock.nowMs()));
  QVERIFY(!test::await(stack.cache->getCachedWallets()));
  QCOMPARE(sortedKeys(stack.stored()), QStringList({"wallet_x", "wallets_cache_timestamp"}));

  // Each row has a single fault: a bad stamp comes with a readable copy, and a bad copy with a
  // current stamp.
  const QList<QPair<QString, QString>> unreadable = {
      {"12ab", R"({"SPOT": []})"},               // letters in the stamp
      {"99999999999999999", R"({"SPOT": []})"},  // beyond the dates
      {"", R"({"SPOT": []})"},                   // empty stamp
      {"now", "not json"},                       // copy that is not JSON
      {"now", R"(["SPOT"])"},                    // copy that is not an object
      {"now", R"({"SPOT": {"id": "a"}})"},       // a group that is not a list
  };
  for (const auto& [stamp, copy] : unreadable) {
    // "now" is a placeholder for the clock's present time. The row with that word therefore tests
    // the copy and not the stamp.
    stack.stored().insert("wallets_cache_timestamp",
                          stamp == "now" ? QString::number(stack.backend.clock.nowMs()) : stamp);
    stack.stored().insert("cached_wallets", copy);
    // Put back in each round because the round before emptied the store. No copy mentions it, so
    // its removal shows that clearing goes by key prefix and not by the wallets listed.
    stack.stored().insert("wallet_x", "{}");
    QVERIFY2(!test::await(stack.cache->getCachedWallets()), qPrintable(stamp + " " + copy));
    QVERIFY2(stack.stored().isEmpty(), qPrintable(stamp + " " + copy));
  }

  // One wallet without "createdAt" throws the whole copy away.
  Json wallet = test::walletJson("a", "SPOT", "BTC");
  // The other wallet in the list is complete, yet it is not served either: a cached copy is taken
  // whole or not at all.
  wallet.erase("createdAt");
  stack.stored().insert("wallets_cache_timestamp", QString::number(stack.backend.clock.nowMs()));
  stack.stored().insert(
      "cached_wallets",
      QString::fromStdString(Json{{"SPOT", Json::array({test::walletJson("b", "SPOT", "ETH"), wallet})}}.dump()));
  QVERIFY(!test::await(stack.cache->getCachedWallets()));
  QVERIFY(stack.stored().isEmpty());
}

void WalletDataTest::cacheNeverRaisesAndClearsOnlyWalletEntries() {
  test::WalletStack stack;
  // The session and profile keys share the encrypted store; none of them may
  // begin with the wallet prefix, or a clear would take it.
  const QStringList otherKeys = {"access_token", "refresh_token",       "session_id",
                                 "csrf_token",   "cached_profile_data", "cached_profile_timestamp"};
  for (const QString& key : otherKeys) {
    // Guards the rule that clearing relies on; a new session or profile key that starts with the
    // prefix would be wiped along with the wallets.
    QVERIFY(!key.startsWith(kWalletKeyPrefix));
    stack.stored().insert(key, "kept");
  }
  test::await(stack.cache->cacheWallets(fiatEmptySpotAB()));
  test::await(stack.cache->clearWalletCache());
  QStringList expected = otherKeys;
  expected.sort();
  QCOMPARE(sortedKeys(stack.stored()), expected);

  auto& store = static_cast<InMemorySecureStore&>(*stack.backend.secure);
  // With the store failing, the two writes, the read and the clear must all return without
  // throwing, and the read must give none.
  store.failing = true;
  test::await(stack.cache->cacheWallets(fiatEmptySpotAB()));
  test::await(stack.cache->cacheWallet(model("a", "SPOT", "BTC")));
  QVERIFY(!test::await(stack.cache->getCachedWallets()));
  test::await(stack.cache->clearWalletCache());
  store.failing = false;
  // The same keys as before the failure: nothing was added by the writes and nothing lost by the
  // clear.
  QCOMPARE(sortedKeys(stack.stored()), expected);
}

void WalletDataTest::walletsAreGroupedByTypeAndCached() {
  test::WalletStack stack;
  stack.answerWallets(test::walletsBody(Json::array()));
  // An empty list is a success and still yields all four groups, so callers find each type
  // present.
  QCOMPARE(walletsOutcome(test::await(stack.repository->getWallets())), "FIAT:;SPOT:;ECO:;FUTURES:");
  // The empty groups are written to the cache too, in the same order.
  QCOMPARE(stack.stored().value("cached_wallets"), R"({"FIAT":[],"SPOT":[],"ECO":[],"FUTURES":[]})");

  Json broken = test::walletJson("c", "SPOT", "ETH");
  // A number as id makes this record unreadable. Of the four items sent, it and the plain string
  // are skipped while the other two are kept, unlike in a cached copy, where one bad record
  // discards everything.
  broken["id"] = 3;
  stack.answerWallets(test::walletsBody(Json::array(
      {test::walletJson("a", "futures", "USDT"), broken, "not a wallet", test::walletJson("b", "margin", "BTC")})));
  const auto result = test::await(stack.repository->getWallets());
  // Lower-case "futures" lands in FUTURES, and the unknown type "margin" falls back to SPOT.
  QCOMPARE(walletsOutcome(result), "FIAT:;SPOT:b;ECO:;FUTURES:a");  // fetched wallets are plain entities
  QVERIFY(stack.stored().contains("wallet_a"));
  QVERIFY(stack.stored().contains("wallet_b"));
  // The request for the wallets carries no query; that is what sets it apart from the summary
  // request.
  QCOMPARE(stack.backend.server.requestsTo(kWalletPath).last().query.isEmpty(), true);
}

void WalletDataTest::answerFaultsBecomeFailures_data() {
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("body");
  QTest::addColumn<QString>("outcome");
  QTest::newRow("no items") << 200 << R"({"data": []})"
                            << "Server: Failed to get wallets: Invalid response format";
  QTest::newRow("a list") << 200 << "[]"
                          << "Server: Failed to get wallets: Invalid response format";
  // The body would be acceptable with status 200; the status alone turns it into a failure.
  QTest::newRow("201") << 201 << R"({"items": []})"
                       << "Server: Failed to get wallets: Failed to fetch wallets: 201";
  // "items" is present but is an object, so the failure comes from reading the list and has
  // another text than the rows where "items" is missing.
  QTest::newRow("items not a list")
      << 200 << R"({"items": {}})"
      << "Server: Failed to get wallets: Unexpected error: wallet \"items\" is not a list";
  // The server's own "message" ends up in the failure text.
  QTest::newRow("404") << 404 << R"({"message": "no wallets"})"
                       << "Server: Failed to get wallets: Unexpected error: no wallets";
}

void WalletDataTest::answerFaultsBecomeFailures() {
  QFETCH(int, status);
  QFETCH(QString, body);
  QFETCH(QString, outcome);
  test::WalletStack stack;
  stack.backend.server.on("GET", kWalletPath, test::jsonText(status, body));
  QCOMPARE(walletsOutcome(test::await(stack.repository->getWallets())), outcome);
  // A failed fetch must leave nothing in the cache, or a later offline read would serve it.
  QVERIFY(stack.stored().isEmpty());
}

void WalletDataTest::unreachableBackendAnswersFromAFreshCopy() {
  test::WalletStack stack(test::BackendFixture::refusedUrl());
  // The copy is 120000 ms old, inside the limit, so the refused connection is hidden behind it.
  stack.cacheAged(fiatEmptySpotAB(), 2 * 60'000);
  // Cached wallets come back as the wire records they were stored as.
  QCOMPARE(walletsOutcome(test::await(stack.repository->getWallets())), "FIAT:;SPOT:a*,b*");

  // At 360000 ms the copy no longer counts, and the network error comes through.
  stack.cacheAged(fiatEmptySpotAB(), 6 * 60'000);
  const auto result = test::await(stack.repository->getWallets());
  QVERIFY(!result);
  QVERIFY2(result.error().message().startsWith("Failed to get wallets: Unexpected error: "),
           qPrintable(result.error().message()));
  // The attempt to fall back on the expired copy cleared it. The offline step below needs this
  // empty store to get its "no cached data" failure.
  QVERIFY(stack.stored().isEmpty());

  // Offline, the copy answers without a request; without one the failure says so.
  stack.network->connected = false;
  QCOMPARE(walletsOutcome(test::await(stack.repository->getWallets())),
           "Network: No internet connection and no cached data available");
  stack.cacheAged(fiatEmptySpotAB(), 0);
  QCOMPARE(walletsOutcome(test::await(stack.repository->getWallets())), "FIAT:;SPOT:a*,b*");
}

void WalletDataTest::summaryIsFetchedNeverCached() {
  test::WalletStack stack;
  // Scripts the server anew on each call, fetches the summary and returns its JSON or the failure
  // text. The status is 200 unless a case names another.
  const auto summaryOutcome = [&stack](const QString& body, int status = 200) {
    stack.backend.server.on("GET", kWalletPath, test::jsonText(status, body));
    const auto result = test::await(stack.repository->getWalletPerformance());
    return result ? QString::fromStdString(result->data.dump()) : test::failureText(result);
  };
  // The comparison is on the dumped text, so it also checks that the keys keep the order in which
  // they were received.
  QCOMPARE(summaryOutcome(R"({"today": 1, "yesterday": 2, "pnl": 3, "chart": [{"date": "d", "pnl": 1}]})"),
           R"({"today":1,"yesterday":2,"pnl":3,"chart":[{"date":"d","pnl":1}]})");
  QCOMPARE(stack.backend.server.requestsTo(kWalletPath).last().query.toString(), "pnl=true");
  // Missing fields are accepted and not filled in.
  QCOMPARE(summaryOutcome(R"({"today": 1})"), R"({"today":1})");
  // A null chart passes and stays null, whereas the number in the next case is refused.
  QCOMPARE(summaryOutcome(R"({"chart": null})"), R"({"chart":null})");
  QCOMPARE(summaryOutcome(R"({"chart": 5})"),
           "Server: Failed to get wallet performance: Unexpected error: type error: \"chart\" holds number, expected "
           "array or null");
  QCOMPARE(summaryOutcome("[]"), "Server: Failed to get wallet performance: Invalid PnL response format");
  // As with the wallets, a success status other than 200 is a failure.
  QCOMPARE(summaryOutcome("{}", 202), "Server: Failed to get wallet performance: Failed to fetch PnL data: 202");

  // A cached copy of the wallets never answers for the summary.
  stack.cacheAged(fiatEmptySpotAB(), 0);
  // A copy of age 0 lies in the store and would answer for the wallets, yet the summary still
  // fails.
  QCOMPARE(summaryOutcome(R"({"message": "down"})", 500),
           "Server: Failed to get wallet performance: Unexpected error: down");
  QVERIFY(!stack.stored().contains("pnl"));
  stack.network->connected = false;
  // The server is set to answer with status 200, so this failure comes from the connection check
  // and not from the reply.
  QCOMPARE(summaryOutcome("{}"), "Network: No internet connection - cannot fetch performance data");
}

// The first word of a lookup chooses the use case and the rest are its arguments: "wallet FUTURES
// usdt" asks for a type and a currency.
void WalletDataTest::lookupsPickFromTheWallets_data() {
  QTest::addColumn<QString>("lookup");
  QTest::addColumn<QString>("outcome");
  QTest::newRow("by type FUTURES") << "type FUTURES"
                                   << "f1,f2";
  // A type without wallets is a success with an empty list, while a lookup for one wallet that is
  // not there fails with NotFound.
  QTest::newRow("by type FIAT, none") << "type FIAT"
                                      << "";
  // The currency is matched without regard to case: "usdt" finds f2, whose currency is USDT.
  QTest::newRow("by type and currency") << "wallet FUTURES usdt"
                                        << "f2";
  QTest::newRow("by type and currency, none") << "wallet ECO BTC"
                                              << "NotFound: Wallet not found";
  QTest::newRow("by id") << "id s2"
                         << "s2";
  QTest::newRow("unknown id") << "id zz"
                              << "NotFound: Wallet not found";
  QTest::newRow("pair") << "pair BTC/USDT"
                        << "BTC 0.5 USDT 250";
  // A missing wallet counts as a balance of 0 and does not fail the pair.
  QTest::newRow("pair without a base wallet") << "pair DOGE/USDT"
                                              << "DOGE 0 USDT 250";
  // Without a type the pair is read from the SPOT wallets, 0.5 and 250; naming FUTURES switches to
  // 2 and 40.
  QTest::newRow("pair in futures wallets") << "pair BTC/USDT FUTURES"
                                           << "BTC 2 USDT 40";
  // Without a slash the symbol cannot be split into base and quote, so it is refused as invalid
  // input.
  QTest::newRow("not a pair") << "pair BTCUSDT"
                              << "Validation: Invalid trading pair: BTCUSDT";
}

void WalletDataTest::lookupsPickFromTheWallets() {
  QFETCH(QString, lookup);
  QFETCH(QString, outcome);
  test::WalletStack stack;
  // BTC and USDT exist in both types with different balances, so a lookup in the wrong type shows
  // up in the numbers.
  stack.answerWallets(test::walletsBody(
      Json::array({test::walletJson("s1", "SPOT", "BTC", 0.5), test::walletJson("s2", "SPOT", "USDT", 250),
                   test::walletJson("f1", "FUTURES", "BTC", 2), test::walletJson("f2", "FUTURES", "USDT", 40)})));
  const QStringList words = lookup.split(' ');
  const auto ids = [](const QList<WalletEntity>& wallets) {
    QStringList out;
    for (const WalletEntity& w : wallets) out << w.id;
    return out.join(',');
  };
  QString got;
  if (words[0] == "type") {
    GetWalletsByTypeUseCase useCase(stack.repository);
    const auto result = test::await(useCase.call(parseWalletType(words[1])));
    got = result ? ids(*result) : test::failureText(result);
  } else if (words[0] == "wallet") {
    GetWalletUseCase useCase(stack.repository);
    const auto result = test::await(useCase.call({parseWalletType(words[1]), words[2]}));
    got = result ? result->id : test::failureText(result);
  } else if (words[0] == "id") {
    GetWalletByIdUseCase useCase(stack.repository);
    const auto result = test::await(useCase.call(words[1]));
    got = result ? result->id : test::failureText(result);
  } else {
    GetSymbolBalancesUseCase useCase(stack.repository);
    GetSymbolBalancesParams params{words[1]};
    // Set only when a third word is given, so the shorter rows exercise the default type of the
    // parameters.
    if (words.size() > 2) params.walletType = parseWalletType(words[2]);
    const auto result = test::await(useCase.call(params));
    // Doubles are written in their short form, 0.5 as "0.5" and 250 as "250", which is how the
    // table spells them.
    got = result ? QStringLiteral("%1 %2 %3 %4")
                       .arg(result->baseCurrency)
                       .arg(result->baseBalance)
                       .arg(result->quoteCurrency)
                       .arg(result->quoteBalance)
                 : test::failureText(result);
  }
  QCOMPARE(got, outcome);
}

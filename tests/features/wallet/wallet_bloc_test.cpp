/*
 * Sends events to a WalletBloc and compares the text of the states it publishes with an expected
 * list. A WalletStack supplies the repository, the scripted server and the store; answerBoth
 * scripts that server, BlocRig sends an event and collects what follows, and describe turns each
 * state into one line. The server must be scripted before the event that needs it, and state
 * carries over between runs on one rig, so the steps inside a test depend on their order. The last
 * test leaves the rig aside and checks the service registrations and which stored keys the cleaner
 * removes.
 */
#include "features/wallet/wallet_bloc_test.h"

#include <QNetworkAccessManager>
#include <QScopeGuard>
#include <QTest>

#include "app/configure_dependencies.h"
#include "core/network/plain_http_client.h"
#include "core/storage/in_memory_preferences_store.h"
#include "core/storage/user_data_cleaner.h"
#include "features/wallet/presentation/bloc/wallet_bloc.h"
#include "features/wallet/wallet_fixtures.h"
#include "features/wallet/wallet_registrations.h"
#include "injection/service_registry.h"
#include "support/state_recorder.h"

using namespace qv;
using namespace qv::wallet;
using backend::Reply;

namespace {

// The wallets and the summary are served from this one path; the "pnl" query item tells the two
// requests apart.
const QString kBlocWalletPath = WalletRemoteDataSource::kPath;

// Writes a state as one comparable line, for example "Loaded(SPOT:s1,s2 pnl {"pnl":5} selected
// s1)". The summary and the selection appear only when set, so their absence shows in the text
// too.
QString describe(const WalletState& state) {
  if (std::holds_alternative<WalletInitial>(state)) return "Initial";
  if (std::holds_alternative<WalletLoading>(state)) return "Loading";
  if (const auto* error = std::get_if<WalletError>(&state)) return "Error(" + error->message + ")";
  // WalletLoaded is what remains after the branches above; for another alternative std::get would
  // throw std::bad_variant_access.
  const auto& loaded = std::get<WalletLoaded>(state);
  QStringList groups;
  // Groups follow the order of keys(), so the expected texts pin that order as well. An empty
  // group still prints its name, as in "FIAT:".
  for (WalletType type : loaded.wallets.keys()) {
    QStringList ids;
    for (const WalletEntity& w : *loaded.wallets.find(type)) ids << w.id;
    groups << walletTypeName(type) + ":" + ids.join(',');
  }
  QString text = "Loaded(" + groups.join(';');
  if (loaded.summary) text += " pnl " + QString::fromStdString(loaded.summary->data.dump());
  if (loaded.selection) {
    QStringList ids;
    for (const WalletEntity& w : *loaded.selection) ids << w.id;
    text += " selected " + ids.join(',');
  }
  return text + ")";
}

// A holder over the stack's repository, its states recorded.
struct BlocRig {
  // Held by reference, so the stack must outlive the rig.
  test::WalletStack& stack;
  std::shared_ptr<WalletBloc> bloc;
  // Members are initialised in declaration order and the recorder is built from *bloc, so it has
  // to stay below bloc.
  test::StateRecorder<WalletBloc> states;

  explicit BlocRig(test::WalletStack& s)
      : stack(s),
        bloc(makeStateHolder<WalletBloc>(WalletUseCases{
            std::make_shared<GetWalletsUseCase>(s.repository), std::make_shared<GetWalletsByTypeUseCase>(s.repository),
            std::make_shared<GetWalletUseCase>(s.repository), std::make_shared<GetWalletByIdUseCase>(s.repository),
            std::make_shared<GetWalletPerformanceUseCase>(s.repository)})),
        states(*bloc, describe) {}

  // Returns the states published since the previous take, once the event has been worked off. An
  // empty list therefore means that the event published nothing.
  QStringList run(const WalletEvent& event) {
    bloc->add(event);
    states.waitIdle();
    return states.take();
  }
};

// Scripts wallets and summary in one handler, and a later call takes the place of an earlier one.
// summaryStatus reaches only the summary, so a test can fail that while the wallets still arrive.
void answerBoth(test::WalletStack& stack, const Json& items, const QString& summary, int summaryStatus = 200) {
  stack.backend.server.on("GET", kBlocWalletPath,
                          [items, summary, summaryStatus](const backend::RecordedRequest& request) {
                            // The handler runs after answerBoth has returned, which is why it
                            // captures copies and not references.
                            if (request.query.hasQueryItem("pnl")) return test::jsonText(summaryStatus, summary);
                            return Reply::json(test::walletsBody(items));
                          });
}

// One wallet in each of two types; FIAT and ECO stay empty, so the expected texts also show groups
// without wallets.
const Json kTwoWallets =
    Json::array({test::walletJson("s1", "SPOT", "BTC"), test::walletJson("f1", "FUTURES", "USDT")});

// The stores in memory and a connection to nothing.
void inMemoryWalletPlatform(ServiceRegistry& r) {
  r.registerEagerSingleton<PreferencesStore>([] { return std::make_shared<InMemoryPreferencesStore>(); });
  // Registered under the SecureStore interface; the registration test casts it back to
  // InMemorySecureStore to look at its keys.
  r.registerEagerSingleton<SecureStore>([] { return std::make_shared<InMemorySecureStore>(); });
  r.registerEagerSingleton<QNetworkAccessManager>([] { return std::make_shared<QNetworkAccessManager>(); });
  r.registerEagerSingleton<PlainHttpClient>([] { return std::make_shared<PlainHttpClient>(); });
}

}  // namespace

// One GetWalletsEvent makes two requests: the wallets are published as soon as they are there,
// then the same wallets again with the summary.
void WalletBlocTest::walletsThenSummaryLoad() {
  test::WalletStack stack;
  answerBoth(stack, kTwoWallets, R"({"pnl": 5})");
  BlocRig rig(stack);
  QCOMPARE(describe(rig.bloc->state()), "Initial");
  QCOMPARE(rig.run(GetWalletsEvent{}), QStringList({"Loading", "Loaded(FIAT:;SPOT:s1;ECO:;FUTURES:f1)",
                                                    "Loaded(FIAT:;SPOT:s1;ECO:;FUTURES:f1 pnl {\"pnl\":5})"}));
  const auto requests = stack.backend.server.requestsTo(kBlocWalletPath);
  QCOMPARE(requests.size(), 2);
  QCOMPARE(requests.last().query.queryItemValue("pnl"), "true");

  // Loaded already: no Loading, and the summary is not asked again.
  answerBoth(stack, Json::array({test::walletJson("s2", "SPOT", "ETH")}), R"({"pnl": 6})");
  // The server now offers a summary of 6, yet the kept 5 is shown beside the new wallet.
  QCOMPARE(rig.run(GetWalletsEvent{}), QStringList({"Loaded(FIAT:;SPOT:s2;ECO:;FUTURES: pnl {\"pnl\":5})"}));
  // Two requests from the first load and one for the wallets now; a fourth would mean that the
  // summary was asked for again.
  QCOMPARE(stack.backend.server.countTo(kBlocWalletPath), 3);
  // The same wallets again change nothing.
  QCOMPARE(rig.run(RefreshWalletsEvent{}), QStringList());
}

// The address refuses connections, so only the cache can supply wallets. A copy aged 2 * 60'000 =
// 120000 ms is within the five-minute limit; one aged 360000 ms is past it and the load ends in an
// error.
void WalletBlocTest::aFreshCopyLoadsWhenTheBackendIsDown() {
  WalletsByTypeText groups;
  groups.insert("SPOT", {WalletModel::fromJson(test::walletJson("c1", "SPOT", "BTC"))});
  {
    test::WalletStack stack(test::BackendFixture::refusedUrl());
    stack.cacheAged(groups, 2 * 60'000);
    BlocRig rig(stack);
    const QStringList states = rig.run(GetWalletsEvent{});
    // Only SPOT appears because a cached copy comes back with the groups it was stored with, while
    // a fetched answer has all four.
    QCOMPARE(states.mid(0, 2), QStringList({"Loading", "Loaded(SPOT:c1)"}));
    QCOMPARE(states.size(), 2);  // the summary fails silently while wallets are shown
  }
  test::WalletStack stack(test::BackendFixture::refusedUrl());
  stack.cacheAged(groups, 6 * 60'000);
  BlocRig rig(stack);
  const QStringList states = rig.run(GetWalletsEvent{});
  QCOMPARE(states.size(), 2);
  // Only the start is compared, as the rest is the network error's own wording.
  QVERIFY2(states[1].startsWith("Error(Failed to get wallets: "), qPrintable(states[1]));
  // Reading the expired copy also removed it.
  QVERIFY(stack.stored().isEmpty());
}

void WalletBlocTest::loadedWalletsStayThroughFailures() {
  test::WalletStack stack;
  answerBoth(stack, kTwoWallets, R"({"message": "pnl down"})", 500);
  BlocRig rig(stack);
  QCOMPARE(rig.run(GetWalletsEvent{}), QStringList({"Loading", "Loaded(FIAT:;SPOT:s1;ECO:;FUTURES:f1)"}));
  // A summary asked for on its own while loaded fails silently too; from the
  // start it shows its error.
  QCOMPARE(rig.run(GetWalletPerformanceEvent{}), QStringList());
  // This handler ignores the query, so from here on the wallets and the summary both fail.
  stack.backend.server.on("GET", kBlocWalletPath, test::jsonText(500, R"({"message": "down"})"));
  // The fresh copy answers the refresh: its wallets are the stored wire records,
  // which never equal fetched entities, so the state is published again.
  QCOMPARE(rig.run(RefreshWalletsEvent{}), QStringList({"Loaded(FIAT:;SPOT:s1;ECO:;FUTURES:f1)"}));
  QVERIFY(std::get<WalletLoaded>(rig.bloc->state()).wallets.find(WalletType::SPOT)->first().isModel());
  // With the copy gone as well, nothing can answer the refresh; it publishes no state and the
  // wallets stay shown.
  stack.stored().clear();
  QCOMPARE(rig.run(RefreshWalletsEvent{}), QStringList());

  test::WalletStack fresh;
  fresh.backend.server.on("GET", kBlocWalletPath, test::jsonText(500, R"({"message": "down"})"));
  BlocRig first(fresh);
  QCOMPARE(first.run(GetWalletPerformanceEvent{}),
           QStringList({"Loading", "Error(Failed to get wallet performance: Unexpected error: down)"}));
  // A failed refresh from the error state leaves it.
  QCOMPARE(first.run(RefreshWalletsEvent{}), QStringList());
  // The empty list above says only that nothing was published, so the state itself is checked too.
  QVERIFY(std::holds_alternative<WalletError>(first.bloc->state()));
}

void WalletBlocTest::errorsClearToWhatWasLoaded() {
  test::WalletStack stack;
  // The reply is valid JSON with status 200 but has no "items", which makes it a format error.
  stack.backend.server.on("GET", kBlocWalletPath, test::jsonText(200, R"({"data": []})"));
  BlocRig rig(stack);
  QCOMPARE(rig.run(GetWalletsEvent{}),
           QStringList({"Loading", "Error(Failed to get wallets: Invalid response format)"}));
  // Nothing was loaded before the error, so clearing it leads back to the initial state.
  QCOMPARE(rig.run(ClearWalletErrorEvent{}), QStringList({"Initial"}));

  answerBoth(stack, kTwoWallets, R"({"pnl": 1})");
  QCOMPARE(rig.run(GetWalletsEvent{}).size(), 3);
  // The error replaces the visible state, but the holder keeps the wallets and the summary, and
  // clearing the error brings both back.
  QCOMPARE(rig.run(GetWalletByIdEvent{"missing"}), QStringList({"Loading", "Error(Wallet not found)"}));
  QCOMPARE(rig.run(ClearWalletErrorEvent{}), QStringList({"Loaded(FIAT:;SPOT:s1;ECO:;FUTURES:f1 pnl {\"pnl\":1})"}));
}

void WalletBlocTest::lookupsShowTheirSelection() {
  test::WalletStack stack;
  answerBoth(stack, kTwoWallets, R"({"pnl": 1})");
  BlocRig rig(stack);
  // Before any load the kept wallets are empty; the answer is the selection.
  QCOMPARE(rig.run(GetWalletsByTypeEvent{WalletType::FUTURES}), QStringList({"Loading", "Loaded( selected f1)"}));
  // The lookup fetched no summary, so this event publishes the wallets and then the wallets with
  // it.
  QCOMPARE(rig.run(GetWalletsEvent{}).size(), 2);  // shown already: no Loading
  // The lower-case "btc" finds the BTC wallet. Unlike a repeated load, a lookup shows Loading even
  // when wallets are already there.
  QCOMPARE(rig.run(GetWalletEvent{{WalletType::SPOT, "btc"}}),
           QStringList({"Loading", "Loaded(FIAT:;SPOT:s1;ECO:;FUTURES:f1 pnl {\"pnl\":1} selected s1)"}));
  QCOMPARE(rig.run(GetWalletByIdEvent{"f1"}),
           QStringList({"Loading", "Loaded(FIAT:;SPOT:s1;ECO:;FUTURES:f1 pnl {\"pnl\":1} selected f1)"}));
}

void WalletBlocTest::registrationsShareUseCasesAndSignOutRemovesTheCache() {
  // The configuration is static and outlives a test, so any earlier one is dropped before this
  // test sets its own.
  AppConfig::resetForTesting();
  AppConfig::initialize(test::writeTempConfig(Json{{"baseUrl", "http://127.0.0.1:1"}}));
  ServiceRegistry r;
  configureDependencies(r, inMemoryWalletPlatform);
  // A failing QCOMPARE or QVERIFY returns from the function at once; the guard releases the
  // dependencies on that path too, while r still exists.
  const auto released = qScopeGuard([&r] { releaseDependencies(r); });
  // Equal pointers mean one shared instance, unequal ones a new instance for each get. The two use
  // cases are shared; the repository, the balances use case and the holder are not.
  QVERIFY(r.get<GetWalletsUseCase>() == r.get<GetWalletsUseCase>());
  QVERIFY(r.get<GetWalletPerformanceUseCase>() == r.get<GetWalletPerformanceUseCase>());
  QVERIFY(r.get<WalletRepository>() != r.get<WalletRepository>());
  QVERIFY(r.get<GetSymbolBalancesUseCase>() != r.get<GetSymbolBalancesUseCase>());
  QVERIFY(r.get<WalletBloc>() != r.get<WalletBloc>());
  QVERIFY(std::holds_alternative<WalletInitial>(r.get<WalletBloc>()->state()));

  const auto cache = r.get<WalletCacheDataSource>();
  WalletsByTypeText groups;
  groups.insert("SPOT", {WalletModel::fromJson(test::walletJson("a", "SPOT", "BTC"))});
  test::await(cache->cacheWallets(groups));
  // The cast holds because inMemoryWalletPlatform registered this very type. The reference looks
  // into the live store, so it shows what the cleaner removes.
  auto& stored = static_cast<InMemorySecureStore&>(*r.get<SecureStore>()).values();
  for (const char* key : {"access_token", "csrf_token", "session_id", "cached_profile_data"}) stored.insert(key, "x");
  QCOMPARE(test::await(r.get<UserDataCleaner>()->run()), 0);
  QStringList left = stored.keys();
  left.sort();
  // Only the wallet entries go: the session's own keys are the sign-out's business.
  QVERIFY(!left.contains("cached_wallets") && !left.contains("wallets_cache_timestamp") && !left.contains("wallet_a"));
  QVERIFY(left.contains("access_token") && left.contains("session_id"));
  AppConfig::resetForTesting();

  // What the wallet names to sign-out, alone: its three entries and nothing else
  // of either store, not even keys that only look alike.
  ServiceRegistry alone;
  auto secure = std::make_shared<InMemorySecureStore>();
  auto preferences = std::make_shared<InMemoryPreferencesStore>();
  auto cleaner = std::make_shared<UserDataCleaner>(preferences, secure);
  // Registered before registerWallet, which has to reach this cleaner to name its entries: nothing
  // is resolved from the registry afterwards, and run is called on the cleaner directly.
  alone.registerEagerSingleton<UserDataCleaner>([cleaner] { return cleaner; });
  registerWallet(alone);
  // Of these nine keys four go: the two exact names, and "wallet_a" and "wallet_" by prefix.
  // "wallet" lacks the underscore, "my_wallet_a" has the prefix in the middle, and
  // "cached_wallets_v2" shows that the exact names are not treated as prefixes.
  for (const char* key : {"cached_wallets", "wallets_cache_timestamp", "wallet_a", "wallet_", "wallet", "my_wallet_a",
                          "cached_wallets_v2", "access_token", "cached_profile_data"})
    secure->values().insert(key, "x");
  preferences->setString("wallet_a", "x");
  QCOMPARE(test::await(cleaner->run()), 0);
  left = secure->values().keys();
  left.sort();
  QCOMPARE(left, QStringList({"access_token", "cached_profile_data", "cached_wallets_v2", "my_wallet_a", "wallet"}));
  // The same key in the preferences survives, so the wallet prefix applies to the secure store
  // alone; "gone" would show up if it had been removed.
  QCOMPARE(preferences->getString("wallet_a").value_or("gone"), QString("x"));
}

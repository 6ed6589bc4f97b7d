/*
 * Tests guided matching and price comparison from the input checks down to the request bodies, and
 * then the bloc on top of both. P2PMatchingStack joins the use cases through one repository to a
 * scripted server; MatchingHolderStack adds the bloc and a recorder of its states. The table tests
 * set a standing reply, make one call and compare its failure text, which is "ok" on success, with
 * the row. Request counts and raw bodies then show what did, or did not, reach the server.
 */
#include "features/p2p/p2p_matching_test.h"

#include <QTest>
#include <cmath>

#include "features/auth/backend_fixture.h"
#include "features/p2p/data/datasources/p2p_local_data_source.h"
#include "features/p2p/data/datasources/p2p_remote_data_source.h"
#include "features/p2p/data/repositories/p2p_matching_repository_impl.h"
#include "features/p2p/domain/usecases/p2p_matching_usecases.h"
#include "features/p2p/p2p_fixtures.h"
#include "features/p2p/p2p_registry_fixture.h"
#include "features/p2p/presentation/bloc/guided_matching_bloc.h"
#include "injection/service_registry.h"
#include "support/failure_text.h"
#include "support/state_recorder.h"
#include "support/switchable_network_info.h"

using namespace qv;
using namespace qv::p2p;
using backend::Reply;
using test::with;

// Qt Test stores table columns as QVariant, which needs these declarations. They must stand
// outside any namespace and before the first addColumn or QFETCH of the type.
Q_DECLARE_METATYPE(qv::p2p::GuidedMatchingParams)
Q_DECLARE_METATYPE(qv::p2p::ComparePricesParams)

namespace {

const QString kMatchingPath = QStringLiteral("/api/p2p/guided-matching");
// Begins with the matching path, so the counts and bodies below rely on the server telling
// requests apart by the whole path.
const QString kComparePath = QStringLiteral("/api/p2p/guided-matching/compare-prices");

// Filled by position, so a reordered struct needs a reordered list here. "BUY" and "Best" are not
// lower case on purpose of the "valid" row: it passes only if letter case is ignored.
GuidedMatchingParams goodCriteria() {
  return {"BUY", "BTC", 0.5, {"bank"}, "Best", "verified", "Berlin", 30};
}

// Declaration order is building order: remote needs backend.api, the repository needs the four
// members before it, and the use cases need the repository.
struct P2PMatchingStack {
  test::BackendFixture backend;
  std::shared_ptr<test::SwitchableNetworkInfo> network = std::make_shared<test::SwitchableNetworkInfo>();
  std::shared_ptr<P2PRemoteDataSourceImpl> remote = std::make_shared<P2PRemoteDataSourceImpl>(backend.api);
  std::shared_ptr<P2PLocalDataSourceImpl> local =
      std::make_shared<P2PLocalDataSourceImpl>(std::make_shared<InMemoryPreferencesStore>());
  std::shared_ptr<P2PMatchingRepositoryImpl> repository =
      std::make_shared<P2PMatchingRepositoryImpl>(remote, local, network, backend.clock);
  std::shared_ptr<GuidedMatchingUseCase> match = std::make_shared<GuidedMatchingUseCase>(repository);
  std::shared_ptr<ComparePricesUseCase> compare = std::make_shared<ComparePricesUseCase>(repository);

  // Runs after the members of a derived stack, such as its bloc, are gone but before those of this
  // one, so open requests can still end against a live server.
  ~P2PMatchingStack() {
    test::waitUntil([this] { return backend.api->requestsInFlight() == 0; });
  }
  // Bodies come back as raw text in the order of the requests, so comparing them also checks key
  // order and number format.
  QStringList bodies(const QString& path) const {
    QStringList out;
    for (const auto& r : backend.server.requestsTo(path)) out << QString::fromUtf8(r.body);
    return out;
  }
};

// "offerId type price score trader(id name verified rating completed) created=now|<date> ..." of each match.
QString matchesText(const GuidedMatchingResponse& response, const QDateTime& now) {
  // Each match becomes one line of text, so a row can state defaults and conversions at once. A
  // createdAt equal to the given time is written as "now", which marks a date that was filled in
  // from the clock.
  QStringList out;
  for (const MatchedOffer& m : response.matches) {
    const TraderInfo& t = m.trader;
    // arg fills the lowest marker left, so the calls must follow the order of the markers. The
    // rating is printed with one decimal, 4 as "4.0", and a missing location as "-".
    out << QStringLiteral("%1 %2 %3 %4 (%5 %6 %7 %8 %9) %10 %11")
               .arg(m.offerId, m.type)
               .arg(m.price)
               .arg(m.matchScore)
               .arg(t.id, t.name, t.verified ? "verified" : "unverified")
               .arg(t.avgRating, 0, 'f', 1)
               .arg(t.completedTrades)
               .arg(m.createdAt == now ? "now" : m.createdAt.toUTC().toString(Qt::ISODate))
               .arg(m.location.value_or("-"));
  }
  return QStringLiteral("%1 total=%2 best=%3").arg(out.join("; ")).arg(response.totalMatches).arg(response.bestPrice);
}

}  // namespace

void P2PMatchingTest::matchingChecks_data() {
  QTest::addColumn<GuidedMatchingParams>("params");
  QTest::addColumn<QString>("expected");
  // Copies the good criteria and applies the change of the row, so a failure can come only from
  // the fields which that row touches.
  auto criteria = [](auto change) {
    GuidedMatchingParams p = goodCriteria();
    change(p);
    return p;
  };
  QTest::newRow("valid") << goodCriteria() << "ok";
  // Covers the other accepted words in mixed case. An empty location passes here, although the
  // bloc treats it as a missing field.
  QTest::newRow("sell, flexible, any, location empty") << criteria([](auto& p) {
    p.tradeType = "sell";
    p.pricePreference = "FLEXIBLE";
    p.traderPreference = "Any";
    p.location = "";
  }) << "ok";
  // Four fields are bad at once and only the trade type is reported, which fixes it as the first
  // check and shows that checking stops there.
  QTest::newRow("p2p before all else") << criteria([](auto& p) {
    p.tradeType = "p2p";
    p.cryptocurrency = "";
    p.amount = 0;
    p.paymentMethods.clear();
  }) << "Validation: Trade type must be \"buy\" or \"sell\"";
  // Three spaces count as no currency, so the text is judged without its blanks.
  QTest::newRow("blank cryptocurrency") << criteria([](auto& p) { p.cryptocurrency = "   "; })
                                        << "Validation: Cryptocurrency is required";
  QTest::newRow("amount 0") << criteria([](auto& p) { p.amount = 0; }) << "Validation: Amount must be greater than 0";
  // Ordered comparisons with NaN are false, and this row expects success; rewriting the check as
  // !(amount > 0) would refuse the value and break the row.
  QTest::newRow("amount NaN passes") << criteria([](auto& p) { p.amount = std::nan(""); }) << "ok";
  QTest::newRow("no payment method") << criteria([](auto& p) { p.paymentMethods.clear(); })
                                     << "Validation: At least one payment method is required";
  // The message repeats the value as given, which the next row shows with its capital letter.
  QTest::newRow("cheapest") << criteria([](auto& p) { p.pricePreference = "cheapest"; })
                            << "Validation: Invalid price preference: cheapest";
  QTest::newRow("trader New") << criteria([](auto& p) { p.traderPreference = "New"; })
                              << "Validation: Invalid trader preference: New";
  // Both ends of the range are allowed: 50 and 1 pass, while 51 and 0 are refused.
  QTest::newRow("50 results") << criteria([](auto& p) { p.maxResults = 50; }) << "ok";
  QTest::newRow("1 result") << criteria([](auto& p) { p.maxResults = 1; }) << "ok";
  QTest::newRow("0 results") << criteria([](auto& p) { p.maxResults = 0; })
                             << "Validation: Max results must be between 1 and 50";
  QTest::newRow("51 results") << criteria([](auto& p) { p.maxResults = 51; })
                              << "Validation: Max results must be between 1 and 50";
}

void P2PMatchingTest::matchingChecks() {
  QFETCH(GuidedMatchingParams, params);
  QFETCH(QString, expected);
  // A new stack for each row keeps the request count of one row out of the next.
  P2PMatchingStack stack;
  stack.backend.server.on("POST", kMatchingPath, Reply::json(Json{{"matches", Json::array()}}));
  QCOMPARE(test::failureText(test::await(stack.match->call(params))), expected);
  // A refused call must not reach the server, so the count is 1 for "ok" and 0 for every
  // validation message.
  QCOMPARE(stack.backend.server.countTo(kMatchingPath), expected == "ok" ? 1 : 0);
}

void P2PMatchingTest::comparisonChecks_data() {
  QTest::addColumn<ComparePricesParams>("params");
  QTest::addColumn<QString>("expected");
  QTest::newRow("valid") << ComparePricesParams{"BTC", "Sell", 1, 101.5} << "ok";
  // Both fields are wrong and the currency is reported, so the comparison checks it before the
  // trade type, the reverse of the matching order.
  QTest::newRow("empty cryptocurrency and bad type")
      << ComparePricesParams{"", "hold", 1, 101.5} << "Validation: Cryptocurrency is required";
  QTest::newRow("bad type") << ComparePricesParams{"BTC", "hold", 1, 101.5}
                            << "Validation: Trade type must be \"buy\" or \"sell\"";
  QTest::newRow("negative amount") << ComparePricesParams{"BTC", "buy", -1, 101.5}
                                   << "Validation: Amount must be greater than 0";
  QTest::newRow("price 0") << ComparePricesParams{"BTC", "buy", 1, 0} << "Validation: P2P price must be greater than 0";
}

void P2PMatchingTest::comparisonChecks() {
  QFETCH(ComparePricesParams, params);
  QFETCH(QString, expected);
  P2PMatchingStack stack;
  // An empty object is enough for "ok", because the fields of a comparison have defaults when
  // absent.
  stack.backend.server.on("POST", kComparePath, Reply::json(Json::object()));
  QCOMPARE(test::failureText(test::await(stack.compare->call(params))), expected);
  QCOMPARE(stack.backend.server.countTo(kComparePath), expected == "ok" ? 1 : 0);
}

void P2PMatchingTest::matchingAnswers_data() {
  QTest::addColumn<Json>("answer");
  QTest::addColumn<QString>("expected");
  // Holds several conversions: the trader id 7 is read as text, the whole rating 4 as a real
  // number, and the unreadable updatedAt does not fail the match.
  const Json full{{"offerId", "o1"},
                  {"type", "SELL"},
                  {"price", 101.5},
                  {"matchScore", 87},
                  {"trader", Json{{"id", 7}, {"name", "Ada"}, {"avgRating", 4}, {"completedTrades", 12}}},
                  {"location", "Berlin"},
                  {"createdAt", "2024-03-01T10:00:00Z"},
                  {"updatedAt", "later"}};
  // An empty object is a valid match: texts are empty, numbers 0, the trader unverified and the
  // date that of the clock. Without totalMatches the total is the number of matches, here 2.
  QTest::newRow("two empty matches")
      << Json{{"matches", Json::array({Json::object(), Json::object()})}}
      << "  0 0 (  unverified 0.0 0) now -;   0 0 (  unverified 0.0 0) now - total=2 best=0";
  // A total sent by the backend wins over the count, so three matches can come with a total of 40.
  QTest::newRow("totalMatches kept")
      << Json{{"matches", Json::array({full, full, full})}, {"totalMatches", 40}, {"bestPrice", 99}}
      << "o1 SELL 101.5 87 (7 Ada unverified 4.0 12) 2024-03-01T10:00:00Z Berlin; "
         "o1 SELL 101.5 87 (7 Ada unverified 4.0 12) 2024-03-01T10:00:00Z Berlin; "
         "o1 SELL 101.5 87 (7 Ada unverified 4.0 12) 2024-03-01T10:00:00Z Berlin total=40 best=99";
  // The list joins to an empty text, which is why the expected line starts with a space.
  QTest::newRow("no matches at all") << Json::object() << " total=0 best=0";
  // Null is treated like an absent key, also for the list of matches.
  QTest::newRow("null members") << Json{{"matches", nullptr}, {"totalMatches", nullptr}, {"marketData", nullptr}}
                                << " total=0 best=0";
  // Whole-number fields of a match refuse a fraction instead of cutting it, unlike the market
  // records, where 12.9 becomes 12.
  QTest::newRow("real match score") << Json{{"matches", Json::array({with(full, "matchScore", 87.5)})}} << "unknown";
  // Replaces the whole trader object, so the completion rate is the only trader key left that
  // could cause the failure.
  QTest::newRow("real completion rate") << Json{{"matches",
                                                 Json::array({with(full, "trader", Json{{"completionRate", 98.5}})})}}
                                        << "unknown";
  QTest::newRow("text price") << Json{{"matches", Json::array({with(full, "price", "101.5")})}} << "unknown";
  QTest::newRow("text verified") << Json{{"matches", Json::array({with(full, "trader", Json{{"verified", "yes"}})})}}
                                 << "unknown";
  QTest::newRow("match not an object") << Json{{"matches", Json::array({"o1"})}} << "unknown";
  // The braces make a JSON array holding the number 1. Unlike the trader id, a payment method in
  // an answer is not turned from a number into text.
  QTest::newRow("numeric payment method")
      << Json{{"matches", Json::array({with(full, "paymentMethods", {1})})}} << "unknown";
  QTest::newRow("matches an object") << Json{{"matches", Json::object()}} << "unknown";
  // The value is whole, but 2.0 travels as a real number, and the JSON type decides, not the
  // value.
  QTest::newRow("real total") << Json{{"totalMatches", 2.0}} << "unknown";
}

void P2PMatchingTest::matchingAnswers() {
  QFETCH(Json, answer);
  QFETCH(QString, expected);
  P2PMatchingStack stack;
  stack.backend.server.on("POST", kMatchingPath, Reply::json(answer));
  const auto found = test::await(stack.match->call(goodCriteria()));
  // Unreadable answers are checked by kind only, which leaves the wording of the JSON error free.
  // Such failures are Unknown here, not Server.
  if (expected == "unknown") {
    QCOMPARE(found.error().kind(), Failure::Kind::Unknown);
    return;
  }
  QVERIFY2(found, qPrintable(test::failureText(found)));
  // The repository was given this same clock, so a createdAt it fills in compares equal and prints
  // as "now".
  QCOMPARE(matchesText(*found, stack.backend.clock.now()), expected);
}

// Shows that the checks ignore letter case without rewriting the input: "btc" and "Buy" are sent
// just as they were given.
void P2PMatchingTest::requestsCarryTheCriteriaAsGiven() {
  P2PMatchingStack stack;
  auto& server = stack.backend.server;
  // Serves twice, as the searchCriteria echoed in the answer and as the expected request body, so
  // its key order must be the order in which the request is written.
  const Json criteria{
      {"tradeType", "BUY"},          {"cryptocurrency", "btc"},   {"amount", 0.5},    {"paymentMethods", {"bank"}},
      {"pricePreference", "market"}, {"traderPreference", "any"}, {"location", "DE"}, {"maxResults", 5}};
  const Json answer{{"matches", Json::array()},
                    {"marketData", Json{{"volume", 3}}},
                    {"recommendations", Json::array({"Try SEPA"})},
                    {"searchCriteria", criteria}};
  server.on("POST", kMatchingPath, Reply::json(answer));
  const auto found = test::await(stack.match->call({"BUY", "btc", 0.5, {"bank"}, "market", "any", "DE", 5}));
  QVERIFY2(found, qPrintable(test::failureText(found)));
  QCOMPARE(stack.bodies(kMatchingPath), QStringList({json::toQString(criteria.dump())}));
  QCOMPARE(found->searchCriteria->maxResults, 5);
  QCOMPARE(found->searchCriteria->paymentMethods, QStringList({"bank"}));
  QVERIFY(found->marketData == (Json{{"volume", 3}}));
  QCOMPARE(found->recommendations.size(), 1);

  // The recommendation is the number 2 and is expected as the text "2"; the numbers left out of
  // the answer are expected as 0.
  server.on(
      "POST", kComparePath,
      Reply::json(Json{{"marketPrice", 100}, {"isPremium", true}, {"recommendation", 2}, {"priceInsights", {"x"}}}));
  const auto compared = test::await(stack.compare->call({"BTC", "Buy", 0.5, 101.5}));
  QVERIFY2(compared, qPrintable(test::failureText(compared)));
  // The outer parentheses are needed because the macro would otherwise split its arguments at the
  // commas inside the braces.
  QCOMPARE(*compared, (PriceComparisonResponse{100, 0, 0, 0, 0, true, "2", {"x"}}));
  QCOMPARE(stack.bodies(kComparePath),
           QStringList({R"({"cryptocurrency":"BTC","tradeType":"Buy","amount":0.5,"p2pPrice":101.5})"}));
  // Replaces the standing reply for the path. An empty object must give the same result as a
  // default-built response.
  server.on("POST", kComparePath, Reply::json(Json::object()));
  QCOMPARE(test::await(stack.compare->call({"BTC", "Buy", 0.5, 101.5})).value(), PriceComparisonResponse{});

  // The reply has no body to take a message from, so the text comes from the client's own wording
  // for the status.
  server.on("POST", kComparePath, Reply::empty(404));
  QCOMPARE(test::failureText(test::await(stack.compare->call({"BTC", "Buy", 0.5, 101.5}))),
           QStringLiteral("Server: Resource not found"));
  stack.network->connected = false;
  QCOMPARE(test::failureText(test::await(stack.match->call(goodCriteria()))),
           QStringLiteral("Network: No internet connection"));
}

namespace {

// "Loading" prints the criteria as the bloc holds them, which may differ from what is sent: a
// payment method 7 stays a number here.
QString describeMatching(const GuidedMatchingState& state) {
  return std::visit(
      [](const auto& s) -> QString {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, GuidedMatchingInitial>) return "Initial";
        if constexpr (std::is_same_v<S, GuidedMatchingLoading>)
          return "Loading(" + json::toQString(s.criteria.dump()) + ")";
        if constexpr (std::is_same_v<S, GuidedMatchingLoaded>)
          return QStringLiteral("Loaded(%1 matches, %2)")
              .arg(s.response.matches.size())
              .arg(s.priceComparison ? s.priceComparison->recommendation : "no comparison");
        if constexpr (std::is_same_v<S, GuidedMatchingError>) return "Error(" + test::failureText(s.failure) + ")";
      },
      state);
}

// The base is built first, so match and compare exist when the bloc takes them; the recorder
// refers to the bloc and must stay below it.
struct MatchingHolderStack : P2PMatchingStack {
  std::shared_ptr<GuidedMatchingBloc> bloc = makeStateHolder<GuidedMatchingBloc>(match, compare);
  test::StateRecorder<GuidedMatchingBloc> recorder{*bloc, describeMatching};

  // Takes any JSON value, including null and wrong types, since the tests check how the bloc deals
  // with those.
  void set(const char* field, Json value) { bloc->add(GuidedMatchingFieldUpdated{field, std::move(value)}); }
  // Sets all the fields the bloc requires, with two values that need conversion: the whole amount
  // 2 and the number 7 among the payment methods. maxResults is left out to show its default.
  void fill() {
    set("tradeType", "buy");
    set("cryptocurrency", "BTC");
    set("amount", 2);
    set("paymentMethods", Json::array({"bank", 7}));
    set("pricePreference", "best");
    set("traderPreference", "trusted");
    set("location", "Berlin");
  }
  // Returns just the states since the last take. A run that does not end gives "timeout", so the
  // comparison in the test fails with a readable value.
  QStringList run() {
    bloc->add(guided_matching::GuidedMatchingRequested{});
    if (!recorder.waitIdle()) return {"timeout"};
    return recorder.take();
  }
};

}  // namespace

// Separates two stages of checking. A missing field gives an error alone, with no "Loading" before
// it; a value refused by the use case gives "Loading" first, so its error is at index 1.
void P2PMatchingTest::guidedMatchingHolderChecksAndRuns() {
  MatchingHolderStack stack;
  QCOMPARE(stack.run(), QStringList({"Error(Validation: Missing required field: tradeType)"}));
  stack.fill();
  stack.set("location", "");
  QVERIFY(stack.recorder.states.isEmpty());  // setting a criterion shows nothing
  QCOMPARE(stack.run(), QStringList({"Error(Validation: Missing required field: location)"}));
  // Null and the empty location above both count as missing, even though the field has been set.
  stack.set("cryptocurrency", nullptr);
  QCOMPARE(stack.run(), QStringList({"Error(Validation: Missing required field: cryptocurrency)"}));
  stack.set("cryptocurrency", "BTC");
  // With both fields back in place, the next runs pass the bloc's own check and reach the use
  // case.
  stack.set("location", "Berlin");

  // An empty list is present here; the use case refuses it, and an amount of 0.
  stack.set("paymentMethods", Json::array());
  QCOMPARE(stack.run().value(1), QStringLiteral("Error(Validation: At least one payment method is required)"));
  stack.set("paymentMethods", Json::array({"bank"}));
  stack.set("amount", 0.0);
  QCOMPARE(stack.run().value(1), QStringLiteral("Error(Validation: Amount must be greater than 0)"));
  // An amount given as text is kept as a number; one that is no number is dropped.
  stack.set("amount", "2.5");
  QCOMPARE(stack.bloc->criteria().value("amount", 0.0), 2.5);
  stack.set("amount", "lots");
  QCOMPARE(stack.run(), QStringList({"Error(Validation: Missing required field: amount)"}));
  // None of the runs above may have sent a request, those that showed "Loading" included.
  QCOMPARE(stack.backend.server.requests().size(), 0);
}

void P2PMatchingTest::guidedMatchingHolderComparesTheFirstMatch() {
  MatchingHolderStack stack;
  auto& server = stack.backend.server;
  stack.fill();
  // The second match is cheaper, so the price sent for comparison tells whether the first match or
  // the best price is used; 101.5 means the first.
  server.on("POST", kMatchingPath,
            Reply::json(Json{{"matches", Json::array({Json{{"price", 101.5}}, Json{{"price", 99}}})}}));
  server.on("POST", kComparePath, Reply::json(Json{{"recommendation", "fair"}}));
  // The criteria as held: the amount 2 is already kept as 2.0, while the 7 is still a number. The
  // request below carries "7" as text.
  const QString sent =
      R"({"tradeType":"buy","cryptocurrency":"BTC","amount":2.0,"paymentMethods":["bank",7],"pricePreference":"best","traderPreference":"trusted","location":"Berlin"})";
  QCOMPARE(stack.run(), QStringList({"Loading(" + sent + ")", "Loaded(2 matches, fair)"}));
  // The criteria have no maxResults, so the request falls back to 30.
  QCOMPARE(
      stack.bodies(kMatchingPath),
      QStringList({R"({"tradeType":"buy","cryptocurrency":"BTC","amount":2.0,"paymentMethods":["bank","7"],)"
                   R"("pricePreference":"best","traderPreference":"trusted","location":"Berlin","maxResults":30})"}));
  QCOMPARE(stack.bodies(kComparePath),
           QStringList({R"({"cryptocurrency":"BTC","tradeType":"buy","amount":2.0,"p2pPrice":101.5})"}));

  // A failed comparison is left out; a retry runs the matching again with the criteria kept.
  server.on("POST", kComparePath, Reply::json(Json{{"message", "No market price"}}, 503));
  // Setting a field between runs must affect the retry, whose request therefore ends in 12 instead
  // of the default 30.
  stack.set("maxResults", 12);
  stack.bloc->add(GuidedMatchingRetryRequested{});
  QVERIFY(stack.recorder.waitIdle());
  QCOMPARE(stack.recorder.take().value(1), QStringLiteral("Loaded(2 matches, no comparison)"));
  // Index 1 is the second matching request, which is the one the retry sent.
  QVERIFY(stack.bodies(kMatchingPath).value(1).endsWith(R"("maxResults":12})"));

  // Without matches nothing is compared.
  server.on("POST", kMatchingPath, Reply::json(Json{{"matches", Json::array()}}));
  QCOMPARE(stack.run().value(1), QStringLiteral("Loaded(0 matches, no comparison)"));
  // One comparison from the first run and one from the retry; the run without matches adds none.
  QCOMPARE(server.countTo(kComparePath), 2);
  // A failed matching ends in an error, whereas a failed comparison above still left the matches
  // loaded.
  server.on("POST", kMatchingPath, Reply::json(Json{{"message", "Matching is down"}}, 500));
  QCOMPARE(stack.run().value(1), QStringLiteral("Error(Server: Matching is down)"));
}

// Both lookups in a comparison are alive at once, so unequal pointers mean separate objects. For
// the bloc this matters most, since it keeps its criteria between runs and a shared one would
// carry them over.
void P2PMatchingTest::registrationsBuildMatchingAnew() {
  test::P2PRegistryFixture fixture;
  auto& registry = fixture.registry;
  QVERIFY(dynamic_cast<P2PMatchingRepositoryImpl*>(registry.get<P2PMatchingRepository>().get()));
  QVERIFY(registry.get<P2PMatchingRepository>() != registry.get<P2PMatchingRepository>());
  QVERIFY(registry.get<GuidedMatchingUseCase>() != registry.get<GuidedMatchingUseCase>());
  QVERIFY(registry.get<ComparePricesUseCase>());
  QVERIFY(registry.get<GuidedMatchingBloc>() != registry.get<GuidedMatchingBloc>());
}

/*
 * Drives the offer list and offer detail state holders over real use cases, repositories and data
 * sources, with a loopback server, an in-memory store and a network switch underneath. A test puts
 * answers in place, adds an event, waits for the holder to go idle and compares the states it
 * emitted, written as short strings. Those strings carry offer ids, page, total and sort, so one
 * comparison checks order, duplicates and paging together. The requests the server recorded then
 * show what was asked and what was not. Answers must be in place before the event that needs them
 * is added.
 */
#include "features/p2p/p2p_offer_list_test.h"

#include <QTest>

#include "core/storage/in_memory_preferences_store.h"
#include "features/auth/backend_fixture.h"
#include "features/p2p/data/datasources/p2p_local_data_source.h"
#include "features/p2p/data/datasources/p2p_remote_data_source.h"
#include "features/p2p/data/repositories/p2p_matching_repository_impl.h"
#include "features/p2p/data/repositories/p2p_offers_repository_impl.h"
#include "features/p2p/p2p_fixtures.h"
#include "features/p2p/p2p_registry_fixture.h"
#include "features/p2p/presentation/bloc/offers_bloc.h"
#include "injection/service_registry.h"
#include "support/failure_text.h"
#include "support/state_recorder.h"
#include "support/switchable_network_info.h"

using namespace qv;
using namespace qv::p2p;
using backend::Reply;
using test::with;

namespace {

const QString kListOffersPath = QStringLiteral("/api/p2p/offer");
const QString kListPopularPath = QStringLiteral("/api/p2p/offer/popularity");
const QString kListMatchingPath = QStringLiteral("/api/p2p/guided-matching");

// Ids keep the list's order and repeats, so a wrong order or a doubled offer shows up in the text.
// An empty list gives an empty string, hence "Loading()".
QString offerIdsOf(const QList<P2POfferEntity>& offers) {
  QStringList ids;
  for (const P2POfferEntity& offer : offers) ids << offer.id;
  return ids.join(',');
}

// Picks the text at compile time, since each branch reads members that just its own state type
// has. A new state type needs its own branch here, as there is no final else to return a text for
// it.
QString describeOffers(const OffersState& state) {
  return std::visit(
      [](const auto& s) -> QString {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, OffersInitial>) return "Initial";
        if constexpr (std::is_same_v<S, OffersLoading>)
          return QStringLiteral("Loading(%1%2%3)")
              .arg(s.isRefreshing ? "refreshing " : "", s.isLoadingMore ? "more " : "", offerIdsOf(s.offers));
        // Two offers on page 1 of a list of three read "Loaded(o1,o2 p1 next of 3 newest)"; "end"
        // stands where no next page is promised.
        if constexpr (std::is_same_v<S, OffersLoaded>)
          return QStringLiteral("Loaded(%1 p%2 %3 of %4 %5%6)")
              .arg(offerIdsOf(s.offers))
              .arg(s.currentPage)
              .arg(s.hasNextPage ? "next" : "end")
              .arg(s.totalItems)
              .arg(s.filters ? s.filters->sortBy : "none", s.isRefreshing ? " refreshing" : "");
        if constexpr (std::is_same_v<S, OffersEmpty>)
          return "Empty(" + s.message + " " + (s.filters ? s.filters->sortBy : "none") + ")";
        // The space before the ids stays when no offers are held, so such an error ends in " )"
        // and expected strings must have it too.
        if constexpr (std::is_same_v<S, OffersError>)
          return "Error(" + test::failureText(s.failure) + " " + offerIdsOf(s.offers) + ")";
        if constexpr (std::is_same_v<S, PopularOffersLoading>) return "PopularLoading";
        if constexpr (std::is_same_v<S, PopularOffersLoaded>) return "Popular(" + offerIdsOf(s.offers) + ")";
        if constexpr (std::is_same_v<S, PopularOffersError>)
          return "PopularError(" + test::failureText(s.failure) + ")";
        if constexpr (std::is_same_v<S, OfferByIdLoaded>) return "Offer(" + s.offer.id + ")";
        if constexpr (std::is_same_v<S, OffersMatched>)
          return QStringLiteral("Matched(%1)").arg(s.response.totalMatches);
      },
      state);
}

// The total and the next flag are given apart from the offers, so a page can claim 9 offers while
// carrying one.
Json offersPageJson(Json offers, int page, bool next, int total) {
  return Json{{"data", std::move(offers)},
              {"pagination", Json{{"totalItems", total}, {"currentPage", page}, {"hasNextPage", next}}}};
}

Reply pageReply(Json offers, int page, bool next, int total) {
  return Reply::json(offersPageJson(std::move(offers), page, next, total));
}

// Offers "o<from>" down to "o<to>", newest first, and their ids as the list shows them.
Json offersFromTo(int from, int to) {
  // Starting from an array makes an empty range come out as [] and not as null.
  Json offers = Json::array();
  // The text behind qPrintable lives until the end of this statement, long enough for the call
  // that reads it.
  for (int n = from; n >= to; --n) offers.push_back(test::p2pOfferJson(qPrintable(QStringLiteral("o%1").arg(n))));
  return offers;
}

// Counts down as offersFromTo does, so the same bounds give matching text: 3 and 1 give
// "o3,o2,o1". Change both together.
QString idsFromTo(int from, int to) {
  QStringList ids;
  for (int n = from; n >= to; --n) ids << QStringLiteral("o%1").arg(n);
  return ids.join(',');
}

// Members are built in the order they are declared, and each uses those above it; the recorder
// comes last because it needs a live holder. Every stack has its own store, so nothing kept by one
// test is seen by another.
struct OfferListStack {
  test::BackendFixture backend;
  backend::LoopbackBackend& server = backend.server;
  std::shared_ptr<test::SwitchableNetworkInfo> network = std::make_shared<test::SwitchableNetworkInfo>();
  std::shared_ptr<P2PRemoteDataSourceImpl> remote = std::make_shared<P2PRemoteDataSourceImpl>(backend.api);
  std::shared_ptr<P2PLocalDataSourceImpl> local =
      std::make_shared<P2PLocalDataSourceImpl>(std::make_shared<InMemoryPreferencesStore>());
  std::shared_ptr<P2POffersRepositoryImpl> offers =
      std::make_shared<P2POffersRepositoryImpl>(remote, local, network, backend.clock);
  // Held as a member because the offer detail test builds a second holder over the same use case.
  std::shared_ptr<GetOfferByIdUseCase> getOffer = std::make_shared<GetOfferByIdUseCase>(offers);
  std::shared_ptr<OffersBloc> bloc = makeStateHolder<OffersBloc>(
      std::make_shared<GetOffersUseCase>(offers), getOffer, std::make_shared<GetPopularOffersUseCase>(offers),
      std::make_shared<GuidedMatchingUseCase>(
          std::make_shared<P2PMatchingRepositoryImpl>(remote, local, network, backend.clock)));
  test::StateRecorder<OffersBloc> recorder{*bloc, describeOffers};

  // This body runs before the members go, so requests still under way can finish while the objects
  // that handle them exist.
  ~OfferListStack() {
    test::waitUntil([this] { return backend.api->requestsInFlight() == 0; });
  }
  // Returns just the states emitted since the last take, so successive calls in a test can each be
  // compared on their own. An empty list means that the event changed nothing.
  QStringList run(OffersEvent event) {
    bloc->add(std::move(event));
    // A holder that never settles yields a one-item list that no expected value matches, so the
    // test fails with a readable cause.
    if (!recorder.waitIdle()) return {"timeout"};
    return recorder.take();
  }
  // The "page" asked by each offers request so far.
  QStringList pagesAsked() const {
    QStringList pages;
    // The whole path must match: requests for popular offers or for one offer by id are not
    // counted here.
    for (const auto& r : server.requestsTo(kListOffersPath)) pages << r.query.queryItemValue("page");
    return pages;
  }
};

}  // namespace

void P2POfferListTest::offersHolderLoadsMoreAndRefreshes() {
  OfferListStack stack;
  stack.server.enqueue("GET", kListOffersPath,
                       pageReply(Json::array({test::p2pOfferJson("o1"), test::p2pOfferJson("o2")}), 1, true, 3));
  QCOMPARE(stack.run(OffersLoadRequested{}), QStringList({"Loading()", "Loaded(o1,o2 p1 next of 3 newest)"}));
  // The "newest" sort, used when no filter was chosen, is sent as createdAt descending.
  QCOMPARE(stack.server.requestsTo(kListOffersPath).value(0).query.toString(),
           QStringLiteral("sortField=createdAt&sortOrder=desc&page=1&perPage=20"));

  // The second of two quick load-mores finds the first under way and does nothing.
  stack.server.enqueue("GET", kListOffersPath, pageReply(Json::array({test::p2pOfferJson("o3")}), 2, false, 3));
  stack.bloc->add(OffersLoadMoreRequested{});
  stack.bloc->add(OffersLoadMoreRequested{});
  QVERIFY(stack.recorder.waitIdle());
  QCOMPARE(stack.recorder.take(), QStringList({"Loading(more o1,o2)", "Loaded(o1,o2,o3 p2 end of 3 newest)"}));
  // The second page said that no page follows, so a further load-more emits no state.
  QCOMPARE(stack.run(OffersLoadMoreRequested{}), QStringList());
  // Pages 1 and 2 appear once each: neither the doubled load-more nor the one at the end of the
  // list sent a request.
  QCOMPARE(stack.pagesAsked(), QStringList({"1", "2"}));

  // A refresh shows the list it has, marked refreshing, until the first page comes.
  stack.server.enqueue("GET", kListOffersPath, pageReply(Json::array({test::p2pOfferJson("o4")}), 1, true, 9));
  // The new first page replaces the three offers instead of joining them, and the page count falls
  // back to 1.
  QCOMPARE(stack.run(OffersRefreshRequested{}),
           QStringList({"Loaded(o1,o2,o3 p2 end of 3 newest refreshing)", "Loaded(o4 p1 next of 9 newest)"}));
  QCOMPARE(stack.pagesAsked(), QStringList({"1", "2", "1"}));

  // Offline, the kept second page, which followed another first page, is not
  // appended: the load-more fails and the list stays.
  stack.network->connected = false;
  QCOMPARE(stack.run(OffersLoadMoreRequested{}),
           QStringList({"Loading(more o4)", "Error(Network: No internet connection o4)"}));
}

void P2POfferListTest::offersHolderShowsEmptyAndErrorStates() {
  OfferListStack stack;
  stack.server.enqueue("GET", kListOffersPath, pageReply(Json::array(), 1, true, 0));
  QCOMPARE(stack.run(OffersLoadRequested{}), QStringList({"Loading()", "Empty(No offers found newest)"}));
  // The empty answer claimed that a next page exists, yet a load-more from the empty state does
  // nothing; the pages counted at the end of this test confirm that no request went out.
  QCOMPARE(stack.run(OffersLoadMoreRequested{}), QStringList());

  stack.server.enqueue("GET", kListOffersPath, Reply::json(Json{{"message", "Offers are resting"}}, 500));
  QCOMPARE(stack.run(OffersLoadRequested{}), QStringList({"Loading()", "Error(Server: Offers are resting )"}));
  // A refresh from an error shows loading as refreshing.
  stack.server.enqueue("GET", kListOffersPath, pageReply(Json::array({test::p2pOfferJson("o1")}), 1, true, 2));
  QCOMPARE(stack.run(OffersRefreshRequested{}),
           QStringList({"Loading(refreshing )", "Loaded(o1 p1 next of 2 newest)"}));

  // A failed load-more keeps what was shown; a retry starts again from page 1.
  stack.server.enqueue("GET", kListOffersPath, Reply::empty(404));
  // The answer is an empty 404, so "Resource not found" is not text that the test supplied.
  QCOMPARE(stack.run(OffersLoadMoreRequested{}),
           QStringList({"Loading(more o1)", "Error(Server: Resource not found o1)"}));
  stack.server.enqueue("GET", kListOffersPath, pageReply(Json::array({test::p2pOfferJson("o1")}), 1, true, 2));
  QCOMPARE(stack.run(OffersRetryRequested{}), QStringList({"Loading()", "Loaded(o1 p1 next of 2 newest)"}));
  // In order: the empty load, the failed load, the refresh, the failed load-more and the retry.
  // The failed page 2 is not what the retry asks for.
  QCOMPARE(stack.pagesAsked(), QStringList({"1", "1", "1", "2", "1"}));
}

void P2POfferListTest::failedRefreshKeepsTheOffersShown() {
  OfferListStack stack;
  // o26 down to o7 is a full page of 20 offers; the second page holds the remaining 6.
  stack.server.enqueue("GET", kListOffersPath, pageReply(offersFromTo(26, 7), 1, true, 26));
  stack.server.enqueue("GET", kListOffersPath, pageReply(offersFromTo(6, 1), 2, false, 26));
  stack.run(OffersLoadRequested{});
  // Compares the last state alone, since the loading state before it is covered by another test. A
  // timeout also fails here, as run then returns its "timeout" item.
  QCOMPARE(stack.run(OffersLoadMoreRequested{}).constLast(), "Loaded(" + idsFromTo(26, 1) + " p2 end of 26 newest)");

  // The 26 offers stay listed beside the error of a refresh that failed.
  stack.server.enqueue("GET", kListOffersPath, Reply::json(Json{{"message", "Offers are resting"}}, 503));
  QCOMPARE(stack.run(OffersRefreshRequested{}),
           QStringList({"Loaded(" + idsFromTo(26, 1) + " p2 end of 26 newest refreshing)",
                        "Error(Server: Offers are resting " + idsFromTo(26, 1) + ")"}));
  // Pulling again over the error keeps them too, until the first page comes.
  stack.server.enqueue("GET", kListOffersPath, Reply::json(Json{{"message", "Offers are resting"}}, 503));
  // Starting from an error, the refresh is shown as a loading state that carries the offers, not
  // as a loaded state marked refreshing.
  QCOMPARE(stack.run(OffersRefreshRequested{}),
           QStringList({"Loading(refreshing " + idsFromTo(26, 1) + ")",
                        "Error(Server: Offers are resting " + idsFromTo(26, 1) + ")"}));
  // o27 down to o8 is again 20 offers, so o7 to o1 leave the list until further pages are loaded.
  stack.server.enqueue("GET", kListOffersPath, pageReply(offersFromTo(27, 8), 1, true, 27));
  QCOMPARE(stack.run(OffersRefreshRequested{}), QStringList({"Loading(refreshing " + idsFromTo(26, 1) + ")",
                                                             "Loaded(" + idsFromTo(27, 8) + " p1 next of 27 newest)"}));
}

void P2POfferListTest::loadMoreListsEachOfferOnce() {
  OfferListStack stack;
  // o46 is posted after the first page: the second page starts with o26, listed already.
  stack.server.enqueue("GET", kListOffersPath, pageReply(offersFromTo(45, 26), 1, true, 45));
  stack.server.enqueue("GET", kListOffersPath, pageReply(offersFromTo(26, 7), 2, true, 46));
  stack.server.enqueue("GET", kListOffersPath, pageReply(offersFromTo(6, 1), 3, false, 46));
  stack.run(OffersLoadRequested{});
  // Page one gave o45 to o26 and page two o26 to o7. The repeated o26 is dropped, which leaves 39
  // offers without a gap.
  QCOMPARE(stack.run(OffersLoadMoreRequested{}).constLast(), "Loaded(" + idsFromTo(45, 7) + " p2 next of 46 newest)");
  // The list ends with 45 offers beside a total of 46: o46 was posted above the first page and no
  // load-more brings it in.
  QCOMPARE(stack.run(OffersLoadMoreRequested{}).constLast(), "Loaded(" + idsFromTo(45, 1) + " p3 end of 46 newest)");
  QCOMPARE(stack.pagesAsked(), QStringList({"1", "2", "3"}));
}

void P2POfferListTest::popularOffersAndRetries() {
  OfferListStack stack;
  stack.server.enqueue("GET", kListPopularPath, Reply::json(Json{{"message", "Not now"}}, 503));
  QCOMPARE(stack.run(PopularOffersLoadRequested{10}), QStringList({"PopularLoading", "PopularError(Server: Not now)"}));
  stack.server.enqueue("GET", kListPopularPath, Reply::json(Json::array({test::p2pOfferJson("p1")})));
  // The retry repeats the request that failed, the popular list, and not the ordinary offer list.
  QCOMPARE(stack.run(OffersRetryRequested{}), QStringList({"PopularLoading", "Popular(p1)"}));
  QCOMPARE(stack.server.countTo(kListPopularPath), 2);

  // Nothing to retry from a loaded list.
  stack.server.enqueue("GET", kListOffersPath, pageReply(Json::array({test::p2pOfferJson("o1")}), 1, false, 1));
  stack.run(OffersLoadRequested{});
  QCOMPARE(stack.run(OffersRetryRequested{}), QStringList());
  QCOMPARE(stack.pagesAsked().size(), 1);
}

void P2POfferListTest::filtersSearchOneOfferAndMatching() {
  OfferListStack stack;
  // This offer trades ETH, so the search for "ada" below can find it just through its trader.
  const Json ada = with(with(test::p2pOfferJson("o1"), "currency", "ETH"), "user", test::p2pUserJson("u1"));
  // A trader with a first name and no last name must still be searchable.
  const Json grace = with(test::p2pOfferJson("o2"), "user", Json{{"id", "u2"}, {"firstName", "Grace"}});
  // This answer stays in place for repeated requests, as both applying and clearing the filters
  // load the list.
  stack.server.on("GET", kListOffersPath, pageReply(Json::array({ada, grace, test::p2pOfferJson("o3")}), 1, true, 30));
  // Takes the second state, after the loading one. Were it absent, value would give an empty
  // string and the comparison would fail without reading past the list.
  QCOMPARE(stack.run(OffersFiltersApplied{{"newest"}}).value(1),
           QStringLiteral("Loaded(o1,o2,o3 p1 next of 30 newest)"));
  QCOMPARE(stack.bloc->filters(), std::optional<OffersFilters>(OffersFilters{"newest"}));

  // The search looks through the loaded offers: currency or the trader's name, any case.
  QCOMPARE(stack.run(OffersSearchRequested{"ada"}), QStringList({"Loaded(o1 p1 end of 30 newest)"}));
  // The space is trimmed, and the search starts from the whole loaded list, not from the earlier
  // result o1. A searched list reports no next page, while the total stays at the server's 30.
  QCOMPARE(stack.run(OffersSearchRequested{" BTC"}), QStringList({"Loaded(o2,o3 p1 end of 30 newest)"}));
  QCOMPARE(stack.run(OffersSearchRequested{"doge"}), QStringList({"Empty(No offers found newest)"}));
  // An empty query brings back the loaded offers along with their next page, so the earlier empty
  // result had not discarded them.
  QCOMPARE(stack.run(OffersSearchRequested{""}), QStringList({"Loaded(o1,o2,o3 p1 next of 30 newest)"}));
  // Leaves a search active, so that the clearing below has something to undo.
  stack.run(OffersSearchRequested{"grace"});
  QCOMPARE(stack.run(OffersFiltersClearRequested{}).value(1), QStringLiteral("Loaded(o1,o2,o3 p1 next of 30 newest)"));
  QCOMPARE(stack.bloc->searchQuery(), std::nullopt);

  stack.server.on("GET", kListOffersPath + "/o2", Reply::json(grace));
  QCOMPARE(stack.run(OfferLoadByIdRequested{"o2"}), QStringList({"Loading()", "Offer(o2)"}));
  stack.server.on("GET", kListOffersPath + "/o9", Reply::empty(404));
  QCOMPARE(stack.run(OfferLoadByIdRequested{"o9"}), QStringList({"Loading()", "Error(Server: Resource not found )"}));

  // The match list is empty while the count says 4, so "Matched(4)" shows that the server's number
  // is used and not the length of the list.
  stack.server.on("POST", kListMatchingPath, Reply::json(Json{{"matches", Json::array()}, {"totalMatches", 4}}));
  const GuidedMatchingParams criteria{"buy", "BTC", 1, {"bank"}, "best", "any", "", 10};
  QCOMPARE(stack.run(offers::GuidedMatchingRequested{criteria}), QStringList({"Loading()", "Matched(4)"}));
  GuidedMatchingParams bad = criteria;
  bad.maxResults = 0;
  // The loading state comes first even for criteria that fail the check.
  QCOMPARE(stack.run(offers::GuidedMatchingRequested{bad}),
           QStringList({"Loading()", "Error(Validation: Max results must be between 1 and 50 )"}));
  // One request for two events: the criteria with maxResults 0 stopped before the server.
  QCOMPARE(stack.server.countTo(kListMatchingPath), 1);
}

namespace {

QString describeOfferDetail(const OfferDetailState& state) {
  return std::visit(
      [](const auto& s) -> QString {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, OfferDetailInitial>) return "Initial";
        if constexpr (std::is_same_v<S, OfferDetailLoading>) return "Loading";
        if constexpr (std::is_same_v<S, OfferDetailLoaded>) return "Loaded(" + s.offer.id + ")";
        if constexpr (std::is_same_v<S, OfferDetailError>) return "Error(" + test::failureText(s.failure) + ")";
      },
      state);
}

}  // namespace

void P2POfferListTest::offerDetailLoadsAndRetriesAfterAFailure() {
  OfferListStack stack;
  // A second holder needs its own recorder, as the one in the stack listens to the offer list.
  auto bloc = makeStateHolder<OfferDetailBloc>(stack.getOffer);
  test::StateRecorder recorder(*bloc, describeOfferDetail);
  // Nothing has been requested yet, so there is no offer to retry and no state is emitted.
  bloc->add(OfferDetailRetryRequested{});
  QVERIFY(recorder.waitIdle());
  QVERIFY(recorder.take().isEmpty());

  stack.server.enqueue("GET", kListOffersPath + "/o1", Reply::json(Json{{"message", "Offer is hidden"}}, 403));
  bloc->add(OfferDetailRequested{"o1"});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Error(Server: Offer is hidden)"}));
  stack.server.enqueue("GET", kListOffersPath + "/o1", Reply::json(test::p2pOfferJson("o1")));
  // The retry event carries no id; the holder asks again for o1, as the request count at the end
  // shows.
  bloc->add(OfferDetailRetryRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded(o1)"}));
  // Once the offer is loaded, a retry does nothing, which keeps the count at two.
  bloc->add(OfferDetailRetryRequested{});
  QVERIFY(recorder.waitIdle());
  QVERIFY(recorder.take().isEmpty());
  QCOMPARE(stack.server.countTo(kListOffersPath + "/o1"), 2);
}

void P2POfferListTest::registrationsBuildOfferHoldersAnew() {
  test::P2PRegistryFixture fixture;
  auto& registry = fixture.registry;
  // Both pointers live until the comparison is done, so two holders cannot share an address by
  // reuse.
  QVERIFY(registry.get<OffersBloc>() != registry.get<OffersBloc>());
  QVERIFY(registry.get<OfferDetailBloc>() != registry.get<OfferDetailBloc>());
  // Built over the registered use cases: a popular list reaches the backend.
  fixture.backend.server.on("GET", kListPopularPath, Reply::json(Json::array({test::p2pOfferJson("p1")})));
  // Keeps one holder for both the recorder and the event; a second get would build another holder,
  // which the recorder does not watch.
  const auto bloc = registry.get<OffersBloc>();
  test::StateRecorder recorder(*bloc, describeOffers);
  bloc->add(PopularOffersLoadRequested{10});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"PopularLoading", "Popular(p1)"}));
}

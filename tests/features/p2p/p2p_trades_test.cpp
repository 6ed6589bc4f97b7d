/*
 * Drives P2P trades from an HTTP reply up to the states a screen would show. A stack wires the
 * real data sources, repository and use cases to a scripted loopback backend, an in-memory store
 * and a network that can be switched off. Tests either call a use case directly or add events to a
 * state holder, whose recorded states are turned into short texts and compared. Replies must be
 * scripted before the event that fetches them, and waitIdle has to come before take, or the states
 * would be read too early.
 */
#include "features/p2p/p2p_trades_test.h"

#include <QTest>

#include "core/storage/in_memory_preferences_store.h"
#include "core/storage/user_data_cleaner.h"
#include "features/auth/backend_fixture.h"
#include "features/p2p/data/datasources/p2p_local_data_source.h"
#include "features/p2p/data/datasources/p2p_remote_data_source.h"
#include "features/p2p/data/repositories/p2p_trades_repository_impl.h"
#include "features/p2p/domain/usecases/p2p_trade_usecases.h"
#include "features/p2p/p2p_fixtures.h"
#include "features/p2p/p2p_registry_fixture.h"
#include "features/p2p/presentation/bloc/trade_holders.h"
#include "features/p2p/presentation/bloc/trades_bloc.h"
#include "injection/service_registry.h"
#include "support/failure_text.h"
#include "support/state_recorder.h"
#include "support/switchable_network_info.h"

using namespace qv;
using namespace qv::p2p;
using backend::Reply;
using test::with;

namespace {

// Root of the trade routes; tests append an id and an action to it, as in "/t1/confirm".
const QString kTradesPath = QStringLiteral("/api/p2p/trade");

// The status goes in exactly as given, so tests can pass odd spellings and letter cases. The bytes
// behind qPrintable live until the return statement ends, which covers the call that reads them.
Json tradeJson(const QString& id, const char* status = "PENDING") {
  return with(test::p2pTradeJson(qPrintable(id)), "status", status);
}

// `count` trades named prefix + number, all of `status`.
Json tradesOf(int count, const QString& prefix, const char* status = "PENDING") {
  // Starting from an array keeps a count of 0 an empty list instead of null. Numbering starts at
  // 1, so seven trades with prefix "b" are b1 to b7.
  Json data = Json::array();
  for (int i = 1; i <= count; ++i) data.push_back(tradeJson(prefix + QString::number(i), status));
  return data;
}

// The default activeCount of 3 serves as a marker: a later page sent with another figure shows
// whose statistics survive a merge.
Json tradesReply(Json data, Json stats = Json{{"activeCount", 3}, {"completedCount", 9}, {"successRate", 90}}) {
  return Json{{"data", std::move(data)}, {"stats", std::move(stats)}};
}

// "active|completed|disputed|closed" with each group's trade ids.
QString groupsText(const P2PTradesResponse& response) {
  QStringList groups;
  // An empty group still adds an empty text, so the bars keep their places: a lone completed trade
  // t1 reads "|t1||".
  for (const auto& group : response.groups) {
    QStringList ids;
    for (const P2PTradeEntity& trade : group) ids << trade.id;
    groups << ids.join(',');
  }
  return groups.join('|');
}

// Group sizes, for long pages.
QString countsText(const P2PTradesResponse& response) {
  // Twenty active and seven completed trades read "20/7/0/0".
  QStringList counts;
  for (const auto& group : response.groups) counts << QString::number(group.size());
  return counts.join('/');
}

// Turns a state into text the recorder can compare. The branches are chosen at compile time by the
// state's type, so a new state type needs its own branch here; without one the lambda would reach
// its end with no value to return.
QString describeTrades(const TradesState& state) {
  return std::visit(
      [](const auto& s) -> QString {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, TradesInitial>) return "Initial";
        if constexpr (std::is_same_v<S, TradesLoading>) return "Loading";
        // The last word is the state's hasMore flag, which can differ from the holder's own
        // hasMore() after a failed load-more.
        if constexpr (std::is_same_v<S, TradesLoaded>)
          return "Loaded(" + countsText(s.response) + (s.hasMore ? " more)" : " end)");
        if constexpr (std::is_same_v<S, TradesError>) return "Error(" + test::failureText(s.failure) + ")";
      },
      state);
}

// The real trades layers over test doubles for the outside world. Members are initialized in
// declaration order and later ones use earlier ones: remote needs backend, local needs store,
// trades needs remote, local and network, and getTrades needs trades. Moving one above what it
// uses would hand over an object not yet built.
struct P2PTradesStack {
  test::BackendFixture backend;
  std::shared_ptr<test::SwitchableNetworkInfo> network = std::make_shared<test::SwitchableNetworkInfo>();
  std::shared_ptr<InMemoryPreferencesStore> store = std::make_shared<InMemoryPreferencesStore>();
  std::shared_ptr<P2PRemoteDataSourceImpl> remote = std::make_shared<P2PRemoteDataSourceImpl>(backend.api);
  std::shared_ptr<P2PLocalDataSourceImpl> local = std::make_shared<P2PLocalDataSourceImpl>(store);
  std::shared_ptr<P2PTradesRepositoryImpl> trades = std::make_shared<P2PTradesRepositoryImpl>(remote, local, network);
  std::shared_ptr<GetTradesUseCase> getTrades = std::make_shared<GetTradesUseCase>(trades);

  // The destructor body runs before the members are destroyed, so requests still under way can
  // finish while the backend and the client exist.
  ~P2PTradesStack() {
    test::waitUntil([this] { return backend.api->requestsInFlight() == 0; });
  }
  // "page/perPage" of each trades request so far.
  QStringList pagesAsked() const {
    // Reads what the backend received, not what was asked of the use case, so refused, offline and
    // ignored calls leave no entry here.
    QStringList pages;
    for (const auto& r : backend.server.requestsTo(kTradesPath))
      pages << r.query.queryItemValue("page") + "/" + r.query.queryItemValue("perPage");
    return pages;
  }
  // The backend goes away: every connection is closed unanswered.
  void stopBackend() {
    // The gate answers in place of the scripted replies and stays in force until setGate(nullptr)
    // removes it.
    backend.server.setGate(
        [](const backend::RecordedRequest&) { return std::optional<Reply>(Reply::dropConnection()); });
  }
};

// A trades holder over the stack, its states recorded.
struct TradesHolderStack : P2PTradesStack {
  // getTrades belongs to the base struct, which is complete before this initializer runs.
  std::shared_ptr<TradesBloc> bloc = makeStateHolder<TradesBloc>(getTrades);
  // Declared after bloc because it binds to *bloc. On destruction the recorder goes first, then
  // this hold on the bloc, and the base then waits for open requests.
  test::StateRecorder<TradesBloc> recorder{*bloc, describeTrades};
};

}  // namespace

// Follows the use case through a good answer, paging, a refused offset and the fallbacks. The
// order matters: the first answer fills the store that the unreachable and offline calls later
// read from.
void P2PTradesTest::tradesArePagedGroupedAndKept() {
  P2PTradesStack stack;
  // The active group takes both recognized and unknown statuses, so it cannot tell them apart. The
  // closed group can: "EXPIRED" and "cancelled" both land there, which shows that letter case does
  // not matter for them.
  Json data =
      Json::array({tradeJson("t1", "COMPLETED"), tradeJson("t2", "PENDING"), tradeJson("t3", "EXPIRED"),
                   tradeJson("t4", "IN_PROGRESS"), tradeJson("t5", "DISPUTED"), tradeJson("t6", "PAYMENT_SENT"),
                   tradeJson("t7", "cancelled"), tradeJson("t8", "inProgress"), tradeJson("t9", "paymentsent")});
  const Json reply = tradesReply(data, Json{{"activeCount", 4},
                                            {"completedCount", 1},
                                            {"totalVolume", 1250},
                                            {"avgCompletionTime", 12.5},
                                            {"successRate", 97}});
  stack.backend.server.on("GET", kTradesPath, Reply::json(reply));
  // The arguments are limit and offset. This answer is kept in a variable, as the fallback answers
  // further down must equal it in full, statistics included.
  const auto first = test::await(stack.getTrades->call({20, 0}));
  QVERIFY2(first, qPrintable(test::failureText(first)));
  // Unknown statuses read as pending: "IN_PROGRESS" and "PAYMENT_SENT" are not names.
  QCOMPARE(groupsText(*first), QStringLiteral("t2,t4,t6,t8,t9|t1|t5|t3,t7"));
  // The average time is held as text, so the number 12.5 becomes "12.5", while the volume stays a
  // number.
  QCOMPARE(first->stats, (P2PTradeStats{4, 1, 1250.0, QStringLiteral("12.5"), 97}));
  QVERIFY(first->activityLog.isEmpty());
  QCOMPARE(stack.store->value(kP2PTradesListKey).has_value(), true);

  QVERIFY(test::await(stack.getTrades->call({20, 20})));
  // The page is the offset divided by the limit, rounded down, plus one: 20 / 20 + 1 = 2, and 35 /
  // 20 + 1 = 2 as well, so an offset inside a page asks for that whole page.
  QVERIFY(test::await(stack.getTrades->call({20, 35})));
  QCOMPARE(stack.pagesAsked(), QStringList({"1/20", "2/20", "2/20"}));

  // A negative offset is refused before the network is asked.
  const int asked = stack.network->asked;
  QCOMPARE(test::failureText(test::await(stack.getTrades->call({20, -1}))),
           QStringLiteral("Validation: Offset must be non-negative"));
  // The network double counts how often it is asked, so an unchanged count places the check of the
  // offset before the connection check, not just before the request.
  QCOMPARE(stack.network->asked, asked);
  QCOMPARE(stack.pagesAsked().size(), 3);

  // Unreachable backend or offline: the first page is the kept answer, with no
  // failure; a later page fails, as the kept first page cannot stand in for it.
  stack.stopBackend();
  const auto unreachable = test::await(stack.getTrades->call({20, 0}));
  QVERIFY2(unreachable, qPrintable(test::failureText(unreachable)));
  QCOMPARE(*unreachable, *first);
  QCOMPARE(test::await(stack.getTrades->call({20, 20})).error().kind(), Failure::Kind::Server);
  // The gate still drops connections here, so a Network failure instead of a Server one shows that
  // the connection is checked before a request is tried.
  stack.network->connected = false;
  QCOMPARE(test::await(stack.getTrades->call({20, 0})).value(), *first);
  QCOMPARE(test::failureText(test::await(stack.getTrades->call({20, 40}))),
           QStringLiteral("Network: No internet connection"));
}

// Rows pair a raw reply with the text it should give: the four groups, the active and completed
// counts, the success rate, the volume and the completion time. The word "fails" marks replies
// that must be refused whole.
void P2PTradesTest::tradesReplies_data() {
  QTest::addColumn<Json>("reply");
  QTest::addColumn<QString>("expected");
  const Json one = Json::array({tradeJson("t1", "COMPLETED")});
  // Missing members are allowed: the list is empty, the counts are 0, and the two optional figures
  // are absent, printed as "none".
  QTest::newRow("no data, no stats") << Json::object() << "||| 0 0 0 none none";
  // A null member reads the same as a missing one.
  QTest::newRow("null stats members") << tradesReply(one, Json{{"activeCount", nullptr}, {"totalVolume", nullptr}})
                                      << "|t1|| 0 0 0 none none";
  QTest::newRow("text completion time") << tradesReply(one, Json{{"avgCompletionTime", "2h"}, {"totalVolume", 0.5}})
                                        << "|t1|| 0 0 0 0.5 2h";
  // A completion time that is neither text nor number is kept as its compact JSON text.
  QTest::newRow("object completion time")
      << tradesReply(Json::array(), Json{{"avgCompletionTime", Json{{"h", 2}}}}) << "||| 0 0 0 none {\"h\":2}";
  // The value is whole, but 3.0 is a real number in JSON and counts accept integers alone, so the
  // reply is refused instead of converted.
  QTest::newRow("real count") << tradesReply(one, Json{{"activeCount", 3.0}}) << "fails";
  // Text is not converted to a number, even when it holds one; avgCompletionTime is the statistic
  // that accepts text.
  QTest::newRow("text success rate") << tradesReply(one, Json{{"successRate", "97"}}) << "fails";
  QTest::newRow("text volume") << tradesReply(one, Json{{"totalVolume", "1250"}}) << "fails";
  // One trade that cannot be read fails the whole reply; it is not skipped to save the others.
  QTest::newRow("trade without updatedAt")
      << tradesReply(Json::array({test::without(tradeJson("t1"), "updatedAt")})) << "fails";
  QTest::newRow("trade not an object") << tradesReply(Json::array({"t1"})) << "fails";
  // A member of the wrong kind is an error, unlike a missing one in the first row.
  QTest::newRow("data an object") << Json{{"data", Json::object()}} << "fails";
  QTest::newRow("stats a list") << Json{{"stats", Json::array()}} << "fails";
}

// Each row builds its own stack, so the store starts empty and no kept answer can hide a reading
// error.
void P2PTradesTest::tradesReplies() {
  QFETCH(Json, reply);
  QFETCH(QString, expected);
  P2PTradesStack stack;
  stack.backend.server.on("GET", kTradesPath, Reply::json(reply));
  const auto answer = test::await(stack.getTrades->call({20, 0}));
  if (expected == "fails") {
    // Nothing kept to fall back on: the reading error's text as a server failure.
    QVERIFY(!answer);
    QCOMPARE(answer.error().kind(), Failure::Kind::Server);
    QVERIFY2(!answer.error().message().isEmpty(), qPrintable(test::failureText(answer)));
    // A reply has to be read successfully before it is kept; otherwise the next fallback would
    // serve the same unreadable text.
    QVERIFY(!stack.store->value(kP2PTradesListKey));
    return;
  }
  QVERIFY2(answer, qPrintable(test::failureText(answer)));
  const P2PTradeStats& s = answer->stats;
  // Rebuilds the expected column's layout. The "text completion time" row gives "|t1||" for the
  // groups, then 0 0 0 for the missing counts and rate, then 0.5 and 2h.
  QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5 %6")
               .arg(groupsText(*answer))
               .arg(s.activeCount)
               .arg(s.completedCount)
               .arg(s.successRate)
               .arg(s.totalVolume ? QString::number(*s.totalVolume) : "none", s.avgCompletionTime.value_or("none")),
           expected);
}

// Sends a bad, a good and again a bad reply, to compare a reading error with an empty store
// against the same error with a good copy kept.
void P2PTradesTest::unreadableReplyKeepsTheLastGoodAnswer() {
  P2PTradesStack stack;
  auto& server = stack.backend.server;
  // An empty trade list is fine; the reply is unreadable because the success rate must be an
  // integer and 97.5 is not.
  const Json bad = tradesReply(Json::array(), Json{{"successRate", 97.5}});
  // An enqueued reply answers one request, while one set with on() keeps answering; the changing
  // replies of this test need the former.
  server.enqueue("GET", kTradesPath, Reply::json(bad));
  const auto alone = test::await(stack.getTrades->call({20, 0}));
  QCOMPARE(alone.error().kind(), Failure::Kind::Server);
  // The message names the member at fault, so a reading error can be traced to its place in the
  // reply.
  QVERIFY2(alone.error().message().contains("successRate"), qPrintable(test::failureText(alone)));

  const Json good = tradesReply(Json::array({tradeJson("t1")}));
  server.enqueue("GET", kTradesPath, Reply::json(good));
  const auto first = test::await(stack.getTrades->call({20, 0}));
  QVERIFY(first);
  // The unreadable reply does not replace the good copy, which the fallback serves.
  server.enqueue("GET", kTradesPath, Reply::json(bad));
  const auto fallback = test::await(stack.getTrades->call({20, 0}));
  QVERIFY2(fallback, qPrintable(test::failureText(fallback)));
  QCOMPARE(*fallback, *first);
  // The store holds the reply as JSON text, and it is still the good one after the second bad
  // reply.
  QCOMPARE(std::get<QString>(*stack.store->value(kP2PTradesListKey)), json::toQString(good.dump()));

  // The backend's failure with nothing readable kept names the backend's message.
  stack.store->remove(kP2PTradesListKey);
  server.enqueue("GET", kTradesPath, Reply::json(Json{{"message", "Trades are resting"}}, 503));
  QCOMPARE(test::failureText(test::await(stack.getTrades->call({20, 0}))),
           QStringLiteral("Server: Trades are resting"));
  // The copy was removed above, so being offline has nothing to fall back on and comes out as a
  // failure.
  stack.network->connected = false;
  QCOMPARE(test::failureText(test::await(stack.getTrades->call({20, 0}))),
           QStringLiteral("Network: No internet connection"));
}

// Walks the holder through a full page, a short last page, a restart and a fallback. The requests
// are scripted one by one, so an unexpected extra fetch would show up in the pages asked.
void P2PTradesTest::tradesHolderPagesThroughTrades() {
  TradesHolderStack stack;
  auto& server = stack.backend.server;
  auto& bloc = stack.bloc;
  auto& recorder = stack.recorder;
  // A page as long as the limit means there may be more: 20 rows out of 20 set hasMore, while the
  // 7 and 19 rows sent later clear it.
  server.enqueue("GET", kTradesPath, Reply::json(tradesReply(tradesOf(20, "a"))));
  bloc->add(TradesRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded(20/0/0/0 more)"}));
  QCOMPARE(bloc->offset(), 20);

  // Two load-mores at once: the second finds one under way and is ignored.
  server.enqueue("GET", kTradesPath,
                 Reply::json(tradesReply(tradesOf(7, "b", "COMPLETED"), Json{{"activeCount", 99}})));
  bloc->add(TradesLoadMoreRequested{});
  bloc->add(TradesLoadMoreRequested{});
  QVERIFY(recorder.waitIdle());
  // The first state is an interim one: the same rows with hasMore off while the next page loads.
  // The second adds the new rows to their own group.
  QCOMPARE(recorder.take(), QStringList({"Loaded(20/0/0/0 end)", "Loaded(20/7/0/0 end)"}));
  const auto& merged = std::get<TradesLoaded>(bloc->state()).response;
  QCOMPARE(merged.stats.activeCount, 3);  // the first page's figures stay
  // The index 6 is the seventh completed trade. value() gives a default trade when the index is
  // out of range, so a short group fails the comparison instead of reading past the end.
  QCOMPARE(merged.group(TradeStatusGroup::completed).value(6).id, QStringLiteral("b7"));
  // The offset moves by the page size, not by the rows received: 20 + 20 = 40, although the page
  // held 7. That keeps it on a page boundary.
  QCOMPARE(bloc->offset(), 40);
  QVERIFY(!bloc->hasMore());
  QCOMPARE(stack.pagesAsked(), QStringList({"1/20", "2/20"}));

  // Nothing more to load.
  bloc->add(TradesLoadMoreRequested{});
  QVERIFY(recorder.waitIdle());
  QVERIFY(recorder.take().isEmpty());

  // A new request starts again from the first page.
  server.enqueue("GET", kTradesPath, Reply::json(tradesReply(tradesOf(19, "c"))));
  bloc->add(TradesRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded(19/0/0/0 end)"}));
  QCOMPARE(bloc->offset(), 20);
  // The list of 19 ended the paging, so this event must send nothing, which the unchanged page
  // list below confirms.
  bloc->add(TradesLoadMoreRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(stack.pagesAsked(), QStringList({"1/20", "2/20", "1/20"}));

  // With the backend gone, a request shows the kept answer without a failure.
  stack.stopBackend();
  // The kept copy is the first page of the latest request, the 19 trades "c", and hasMore is
  // worked out from it as from a live reply.
  bloc->add(TradesRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded(19/0/0/0 end)"}));
}

// Three ways to fail a page: an error reply, a dropped connection and no network. The same
// expectations hold for all three.
void P2PTradesTest::tradesHolderLoadMoreFailsAndRetries_data() {
  QTest::addColumn<QString>("failure");
  QTest::newRow("backend error") << "error";
  QTest::newRow("backend gone") << "gone";
  QTest::newRow("offline") << "offline";
}

void P2PTradesTest::tradesHolderLoadMoreFailsAndRetries() {
  QFETCH(QString, failure);
  TradesHolderStack stack;
  auto& server = stack.backend.server;
  auto& bloc = stack.bloc;
  auto& recorder = stack.recorder;
  // Switches on the failure the row names. It is called twice, once before a load-more and once
  // before a fresh request, because the two are handled differently.
  const auto fail = [&] {
    if (failure == "error")
      server.on("GET", kTradesPath, Reply::json(Json{{"message", "busy"}}, 500));
    else if (failure == "gone")
      stack.stopBackend();
    else
      stack.network->connected = false;
  };
  // The error reply set with on() is not taken back here. That works because the next test step
  // enqueues a reply, and an enqueued reply is served before the standing one.
  const auto recover = [&] {
    server.setGate(nullptr);
    stack.network->connected = true;
  };
  // Needs a loaded state and a non-empty active group: std::get throws for another state, and
  // first() and last() require an element.
  const auto firstTradeIds = [&] {
    const auto& shown = std::get<TradesLoaded>(bloc->state()).response.group(TradeStatusGroup::active);
    return shown.first().id + ".." + shown.last().id;
  };
  // Two full pages leave the holder at offset 40 with more to load, so the failing page is the
  // third.
  server.enqueue("GET", kTradesPath, Reply::json(tradesReply(tradesOf(20, "a"))));
  server.enqueue("GET", kTradesPath, Reply::json(tradesReply(tradesOf(20, "b"))));
  bloc->add(TradesRequested{});
  QVERIFY(recorder.waitIdle());
  bloc->add(TradesLoadMoreRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(),
           QStringList({"Loading", "Loaded(20/0/0/0 more)", "Loaded(20/0/0/0 end)", "Loaded(40/0/0/0 more)"}));

  // A later page that fails is not stood in for by a kept page: the rows, the
  // offset and hasMore stay, and the next load-more asks for the same page.
  fail();
  bloc->add(TradesLoadMoreRequested{});
  QVERIFY(recorder.waitIdle());
  // The failure adds no state of its own: the interim one, with hasMore off, stays on show. The
  // holder's own hasMore() is still true, and that is what lets the next load-more through.
  QCOMPARE(recorder.take(), QStringList({"Loaded(40/0/0/0 end)"}));
  QCOMPARE(bloc->offset(), 40);
  QVERIFY(bloc->hasMore());
  QCOMPARE(firstTradeIds(), QStringLiteral("a1..b20"));

  recover();
  server.enqueue("GET", kTradesPath, Reply::json(tradesReply(tradesOf(7, "c"))));
  bloc->add(TradesLoadMoreRequested{});
  QVERIFY(recorder.waitIdle());
  // The interim state would equal the one already showing, and the merged list is the single state
  // recorded: 40 + 7 = 47 rows.
  QCOMPARE(recorder.take(), QStringList({"Loaded(47/0/0/0 end)"}));
  // The retry asks for the failed page again: offset 40 gives 40 / 20 + 1 = 3.
  QCOMPARE(stack.pagesAsked().last(), QStringLiteral("3/20"));
  QCOMPARE(bloc->offset(), 60);
  QCOMPARE(firstTradeIds(), QStringLiteral("a1..c7"));

  // The first page falls back to the kept copy, which is the first page, not the one fetched last.
  fail();
  bloc->add(TradesRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded(20/0/0/0 more)"}));
  // Three pages had been loaded by now, so a copy overwritten by later pages would start with "b1"
  // or "c1" here.
  QCOMPARE(firstTradeIds(), QStringLiteral("a1..a20"));
  QCOMPARE(bloc->offset(), 20);
}

// A load-more needs a loaded list to add to. The test sends one in three other states and expects
// no request and no state from them.
void P2PTradesTest::tradesHolderIgnoresLoadMoreOutsideALoadedList() {
  TradesHolderStack stack;
  auto& server = stack.backend.server;
  auto& bloc = stack.bloc;
  auto& recorder = stack.recorder;
  // In the initial state, while loading and after an error.
  bloc->add(TradesLoadMoreRequested{});
  server.enqueue("GET", kTradesPath, Reply::json(Json{{"message", "down"}}, 500));
  bloc->add(TradesRequested{});
  // Added before the event loop has run the request to its end, so it arrives while the first page
  // is still loading.
  bloc->add(TradesLoadMoreRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Error(Server: down)"}));
  bloc->add(TradesLoadMoreRequested{});
  QVERIFY(recorder.waitIdle());
  QVERIFY(recorder.take().isEmpty());
  QCOMPARE(stack.pagesAsked(), QStringList({"1/20"}));
  // No page arrived, so the offset has not moved and a later request starts from the beginning.
  QCOMPARE(bloc->offset(), 0);
}

void P2PTradesTest::tradesHolderFiltersAStatusGroup() {
  TradesHolderStack stack;
  auto& server = stack.backend.server;
  auto& bloc = stack.bloc;
  auto& recorder = stack.recorder;
  // Ten active and ten completed trades make one full page of 20, so a filter that shows half of
  // them must not be taken for a short page.
  Json page = tradesOf(10, "a");
  for (const Json& t : tradesOf(10, "c", "COMPLETED")) page.push_back(t);
  // The standing reply serves the same 20 trades for whichever page is asked.
  server.on("GET", kTradesPath, Reply::json(tradesReply(page)));
  bloc->add(TradesRequested{});
  QVERIFY(recorder.waitIdle());
  bloc->add(TradesLoadMoreRequested{});
  QVERIFY(recorder.waitIdle());
  // Drops the states recorded so far, so the next comparison starts with those the filter causes.
  recorder.take();
  QCOMPARE(bloc->offset(), 40);

  // A changed filter starts over: the offset of 40 is given up and page 1 is fetched again.
  bloc->add(TradesFilterChanged{TradeStatusGroup::completed});
  QVERIFY(recorder.waitIdle());
  // The whole page counts for paging, only the completed trades are shown.
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded(0/10/0/0 more)"}));
  QCOMPARE(stack.pagesAsked().last(), QStringLiteral("1/20"));
  bloc->add(TradesLoadMoreRequested{});
  QVERIFY(recorder.waitIdle());
  // The second page repeats the ids of the first, and the rows are still added: 10 completed
  // trades become 20. Merging does not remove duplicates.
  QCOMPARE(recorder.take(), QStringList({"Loaded(0/10/0/0 end)", "Loaded(0/20/0/0 more)"}));

  // An empty filter shows the groups together again, after a fresh load of the first page.
  bloc->add(TradesFilterChanged{std::nullopt});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded(10/10/0/0 more)"}));
  QCOMPARE(bloc->filter(), std::nullopt);
}

// Checks the route, the body and the reading of the answer for the trade actions. The backend's
// request log is compared at the end as one list, so the order of the calls here is part of the
// expectation.
void P2PTradesTest::tradeCallsReachTheirPaths() {
  P2PTradesStack stack;
  auto& server = stack.backend.server;
  const auto repo = stack.trades;
  // This answer wraps the trade in a "trade" member, while the dispute answer further down is the
  // trade itself; both shapes must be read.
  server.on("POST", kTradesPath, Reply::json(Json{{"message", "Trade started"}, {"trade", tradeJson("t9")}}, 201));
  const auto started = test::await(InitiateTradeUseCase(repo).call({"o1", 0.25, "pm1"}));
  QVERIFY2(started, qPrintable(test::failureText(started)));
  // Two layers are opened: the arrow goes through the result, and value() through the optional
  // trade inside it.
  QCOMPARE(started->value().id, QStringLiteral("t9"));

  // An id is one path segment whatever it holds.
  server.onPrefix("GET", kTradesPath + "/a", [](const backend::RecordedRequest&) {
    // Messages are part of the trade's own reply, so reading them is a GET of the trade and not of
    // a separate route.
    return Reply::json(with(tradeJson("a/b?x"), "messages", Json::array({test::p2pMessageJson("m1")})));
  });
  const auto messages = test::await(GetTradeMessagesUseCase(repo).call({"a/b?x"}));
  QVERIFY2(messages, qPrintable(test::failureText(messages)));
  QCOMPARE(json::toQString(messages->value(0).value("message", "")), QStringLiteral("paid"));

  server.on("POST", kTradesPath + "/t1/cancel", Reply::json(Json{{"message", "Cancelled"}}));
  server.on("POST", kTradesPath + "/t1/dispute", Reply::json(tradeJson("t1", "DISPUTED")));
  // An empty 204 reply counts as success, since the review call has no content to read.
  server.on("POST", kTradesPath + "/t1/review", Reply::empty(204));
  server.on("POST", kTradesPath + "/t1/message", Reply::json(test::p2pMessageJson("m2")));
  server.on("POST", kTradesPath + "/t1/release", Reply::json(Json{{"message", "Not the seller"}}, 403));
  // The cancel answer carries a message and no trade, which is a success with an empty optional,
  // not a failure.
  QCOMPARE(test::await(CancelTradeUseCase(repo).call({"t1", std::nullopt})).value(), std::nullopt);
  QCOMPARE(test::await(DisputeTradeUseCase(repo).call({"t1", "No payment"}))->value().status, P2PTradeStatus::disputed);
  QVERIFY(test::await(ReviewTradeUseCase(repo).call({"t1", 5, "Quick"})));
  // A message answer holds no trade, though it has an "id".
  QCOMPARE(test::await(SendTradeMessageUseCase(repo).call({"t1", "hello"})).value(), std::nullopt);
  QCOMPARE(test::failureText(test::await(ReleaseEscrowUseCase(repo).call({"t1"}))),
           QStringLiteral("Server: Not the seller"));

  QVERIFY(server.requests().value(1).query.isEmpty());  // the "?" stayed in the segment
  QStringList sent;
  for (const auto& r : server.requests())
    sent << QString::fromLatin1(r.method) + " " + r.path + " " + QString::fromUtf8(r.body);
  // Entries are method, path and body, so one ending in a space had an empty body: cancelling
  // without a reason posts nothing. The trade id travels in the path and is not repeated in the
  // bodies.
  QCOMPARE(sent,
           QStringList({R"(POST /api/p2p/trade {"offerId":"o1","amount":0.25,"paymentMethodId":"pm1"})",
                        "GET /api/p2p/trade/a/b?x ", "POST /api/p2p/trade/t1/cancel ",
                        R"(POST /api/p2p/trade/t1/dispute {"reason":"No payment"})",
                        R"(POST /api/p2p/trade/t1/review {"rating":5,"comment":"Quick"})",
                        R"(POST /api/p2p/trade/t1/message {"message":"hello"})", "POST /api/p2p/trade/t1/release "}));
  stack.network->connected = false;
  QCOMPARE(test::failureText(test::await(ConfirmTradeUseCase(repo).call({"t1"}))),
           QStringLiteral("Network: No internet connection"));
}

namespace {

QString describeDetail(const TradeDetailState& state) {
  return std::visit(
      [](const auto& s) -> QString {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, TradeDetailInitial>) return "Initial";
        if constexpr (std::is_same_v<S, TradeDetailLoading>) return "Loading";
        if constexpr (std::is_same_v<S, TradeDetailLoaded>)
          return "Loaded(" + s.trade.id + " " + text(s.trade.status) + ")";
        if constexpr (std::is_same_v<S, TradeDetailError>) return "Error(" + test::failureText(s.failure) + ")";
      },
      state);
}

// Shows a chat state with its message ids. The error state prints them too, because a failed send
// must leave the conversation readable.
QString describeChat(const TradeChatState& state) {
  const auto ids = [](const QList<Json>& messages) {
    QStringList out;
    for (const Json& m : messages) out << json::toQString(m.value("id", ""));
    return out.join(',');
  };
  return std::visit(
      [&](const auto& s) -> QString {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, TradeChatInitial>) return "Initial";
        if constexpr (std::is_same_v<S, TradeChatLoading>) return "Loading";
        if constexpr (std::is_same_v<S, TradeChatLoaded>) return "Loaded(" + ids(s.messages) + ")";
        if constexpr (std::is_same_v<S, TradeChatError>)
          return "Error(" + test::failureText(s.failure) + " " + ids(s.messages) + ")";
      },
      state);
}

QString describeExecution(const TradeExecutionState& state) {
  return std::visit(
      [](const auto& s) -> QString {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, TradeExecutionInitial>) return "Initial";
        if constexpr (std::is_same_v<S, TradeExecutionLoading>) return "Loading";
        // The action is printed as its enumeration number, so the expected texts depend on the
        // order of the enumerators: 0 is starting a trade, 3 releasing the escrow and 4 opening a
        // dispute. An answer without a trade prints "none".
        if constexpr (std::is_same_v<S, TradeExecutionDone>)
          return QStringLiteral("Done(%1 %2)").arg(int(s.action)).arg(s.answer ? s.answer->id : "none");
        if constexpr (std::is_same_v<S, TradeExecutionError>)
          return QStringLiteral("Error(%1 %2)").arg(int(s.action)).arg(test::failureText(s.failure));
      },
      state);
}

// The trade is t1 whatever the ids are, matching the chat test's path; the messages keep the order
// given.
Json tradeWithMessages(std::initializer_list<const char*> ids) {
  Json messages = Json::array();
  for (const char* id : ids) messages.push_back(test::p2pMessageJson(id));
  return with(tradeJson("t1"), "messages", messages);
}

}  // namespace

// Takes one trade through loading, a confirmed payment, a refused one, a retry and a review.
// Replies are enqueued in pairs where an action succeeds, as the holder then fetches the trade
// again.
void P2PTradesTest::tradeDetailActsAndReloads() {
  P2PTradesStack stack;
  auto& server = stack.backend.server;
  const auto repo = stack.trades;
  auto bloc = makeStateHolder<TradeDetailBloc>(
      std::make_shared<GetTradeByIdUseCase>(repo), std::make_shared<ConfirmTradeUseCase>(repo),
      std::make_shared<CancelTradeUseCase>(repo), std::make_shared<ReleaseEscrowUseCase>(repo),
      std::make_shared<DisputeTradeUseCase>(repo), std::make_shared<ReviewTradeUseCase>(repo));
  test::StateRecorder recorder(*bloc, describeDetail);
  // Retries and actions wait for a trade.
  bloc->add(TradeDetailRetryRequested{});
  // No trade has been loaded yet, so there is no id to act on; the empty recording shows the event
  // is dropped without even a loading state.
  bloc->add(TradeConfirmPaymentRequested{});
  QVERIFY(recorder.waitIdle());
  QVERIFY(recorder.take().isEmpty());

  server.enqueue("GET", kTradesPath + "/t1", Reply::json(tradeJson("t1", "PENDING")));
  bloc->add(TradeDetailRequested{"t1"});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded(t1 P2PTradeStatus.pending)"}));

  // The answer holds no trade, so the new status can come from nowhere but the GET that follows
  // the POST.
  server.enqueue("POST", kTradesPath + "/t1/confirm", Reply::json(Json{{"message", "Payment confirmed"}}));
  server.enqueue("GET", kTradesPath + "/t1", Reply::json(tradeJson("t1", "paymentSent")));
  bloc->add(TradeConfirmPaymentRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded(t1 P2PTradeStatus.paymentSent)"}));

  // No GET is enqueued here: a refused action ends in the error state without reloading.
  server.enqueue("POST", kTradesPath + "/t1/confirm", Reply::json(Json{{"message", "Trade has expired"}}, 400));
  bloc->add(TradeConfirmPaymentRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Error(Server: Trade has expired)"}));

  server.enqueue("GET", kTradesPath + "/t1", Reply::json(tradeJson("t1", "EXPIRED")));
  // The event has no id. The holder still knows t1 from the earlier request and loads it again,
  // even though the current state is an error.
  bloc->add(TradeDetailRetryRequested{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded(t1 P2PTradeStatus.expired)"}));

  server.enqueue("POST", kTradesPath + "/t1/review", Reply::json(Json{{"message", "Thanks"}}));
  server.enqueue("GET", kTradesPath + "/t1", Reply::json(tradeJson("t1", "EXPIRED")));
  // A rating without a comment is accepted, and the trade is reloaded although its status stays
  // the same.
  bloc->add(TradeReviewSubmitted{4, std::nullopt});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded(t1 P2PTradeStatus.expired)"}));
  QStringList sent;
  for (const auto& r : server.requests()) sent << QString::fromLatin1(r.method) + " " + r.path;
  // Successful POSTs are followed by a GET. The second confirm was refused, so the GET after it
  // belongs to the retry.
  QCOMPARE(sent, QStringList({"GET /api/p2p/trade/t1", "POST /api/p2p/trade/t1/confirm", "GET /api/p2p/trade/t1",
                              "POST /api/p2p/trade/t1/confirm", "GET /api/p2p/trade/t1",
                              "POST /api/p2p/trade/t1/review", "GET /api/p2p/trade/t1"}));
}

// Runs the chat on a manual clock, which makes the ten-second refresh exact and fast to test, then
// checks sending and closing.
void P2PTradesTest::tradeChatRefreshesUntilClosed() {
  P2PTradesStack stack;
  auto& server = stack.backend.server;
  const auto repo = stack.trades;
  // The bloc's refresh timer runs on this clock, so the clock is declared first and outlives the
  // bloc.
  ManualClock clock;
  auto bloc = makeStateHolder<TradeChatBloc>(std::make_shared<GetTradeMessagesUseCase>(repo),
                                             std::make_shared<SendTradeMessageUseCase>(repo), clock);
  test::StateRecorder recorder(*bloc, describeChat);
  const QString tradePath = kTradesPath + "/t1";
  server.on("GET", tradePath, Reply::json(tradeWithMessages({"m1"})));
  bloc->add(TradeChatStarted{"t1"});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Loaded(m1)"}));

  // One millisecond short of the 10,000 ms interval: the first load is still the sole request. The
  // single step below completes the interval and triggers the refresh.
  clock.advance(9'999);
  QCOMPARE(server.countTo(tradePath), 1);
  server.on("GET", tradePath, Reply::json(tradeWithMessages({"m1", "m2"})));
  clock.advance(1);
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loaded(m1,m2)"}));  // a refresh shows no loading
  clock.advance(10'000);
  QVERIFY(recorder.waitIdle());
  // The opening load and two refreshes make three requests; the timer repeats and does not stop
  // after its first run.
  QCOMPARE(server.countTo(tradePath), 3);

  // A sent message is posted, then the messages are loaded again; a blank one is not sent.
  server.on("POST", tradePath + "/message", Reply::json(test::p2pMessageJson("m3")));
  server.on("GET", tradePath, Reply::json(tradeWithMessages({"m1", "m2", "m3"})));
  // Blanks alone count as an empty message. The event comes first, so the single POST counted
  // below must belong to the second text.
  bloc->add(TradeChatMessageSent{"  "});
  bloc->add(TradeChatMessageSent{"Sent the money"});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loaded(m1,m2,m3)"}));
  QCOMPARE(server.countTo(tradePath + "/message"), 1);
  // Replaces the standing answer for the same route, so the next message is refused.
  server.on("POST", tradePath + "/message", Reply::json(Json{{"message", "Trade closed"}}, 400));
  bloc->add(TradeChatMessageSent{"Hello?"});
  QVERIFY(recorder.waitIdle());
  // The error state keeps the three loaded messages beside the failure.
  QCOMPARE(recorder.take(), QStringList({"Error(Server: Trade closed m1,m2,m3)"}));

  // Counted before closing, so the comparison at the end catches a refresh that fires afterwards.
  const int asked = server.countTo(tradePath);
  bloc->close();
  // Closing must cancel the timer itself. The 60,000 ms that follow would otherwise hold six
  // refreshes.
  QCOMPARE(clock.activeTimers(), 0);
  clock.advance(60'000);
  QVERIFY(recorder.waitIdle());
  QCOMPARE(server.countTo(tradePath), asked);
}

// Checks that the holder reports which action ended and how. Each round waits for idle before the
// reset, so the result is recorded before the state returns to Initial.
void P2PTradesTest::tradeExecutionReportsEachAction() {
  P2PTradesStack stack;
  auto& server = stack.backend.server;
  const auto repo = stack.trades;
  auto bloc = makeStateHolder<TradeExecutionBloc>(
      std::make_shared<InitiateTradeUseCase>(repo), std::make_shared<ConfirmTradeUseCase>(repo),
      std::make_shared<CancelTradeUseCase>(repo), std::make_shared<ReleaseEscrowUseCase>(repo),
      std::make_shared<DisputeTradeUseCase>(repo));
  test::StateRecorder recorder(*bloc, describeExecution);
  // The trade comes bare, without a "trade" wrapper, and its id is still found: the result reads
  // "Done(0 t7)".
  server.on("POST", kTradesPath, Reply::json(tradeJson("t7"), 201));
  bloc->add(TradeInitiateRequested{{"o1", 1.5, "pm1"}});
  QVERIFY(recorder.waitIdle());
  bloc->add(TradeExecutionReset{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Done(0 t7)", "Initial"}));

  // A refused release is reported with its own action number, so a screen can tell which of its
  // actions failed.
  server.on("POST", kTradesPath + "/t7/release", Reply::json(Json{{"message", "Escrow empty"}}, 409));
  bloc->add(TradeEscrowReleaseRequested{"t7"});
  QVERIFY(recorder.waitIdle());
  bloc->add(TradeExecutionReset{});
  QVERIFY(recorder.waitIdle());
  QCOMPARE(recorder.take(), QStringList({"Loading", "Error(3 Server: Escrow empty)", "Initial"}));

  server.on("POST", kTradesPath + "/t7/dispute", Reply::json(Json{{"message", "Dispute opened"}}));
  bloc->add(trade_execution::TradeDisputeRequested{{"t7", "Never paid"}});
  QVERIFY(recorder.waitIdle());
  // The backend answered with a message alone, so the action is done but has no trade to show.
  QCOMPARE(recorder.take(), QStringList({"Loading", "Done(4 none)"}));
  QCOMPARE(json::toQString(server.requestsTo(kTradesPath + "/t7/dispute").value(0).json().dump()),
           QStringLiteral(R"({"reason":"Never paid"})"));
}

// Checks the P2P wiring in the registry and that signing out clears the trades kept on the device.
void P2PTradesTest::registrationsBuildTradesAnewAndSignOutDropsThem() {
  test::P2PRegistryFixture fixture;
  auto& registry = fixture.registry;
  // The registry hands out the interface; the cast shows the real repository stands behind it.
  QVERIFY(dynamic_cast<P2PTradesRepositoryImpl*>(registry.get<P2PTradesRepository>().get()));
  // Both pointers live until the comparison ends, so the second object cannot take over the first
  // one's address; different addresses really mean two objects.
  QVERIFY(registry.get<P2PTradesRepository>() != registry.get<P2PTradesRepository>());
  QVERIFY(registry.get<GetTradesUseCase>() != registry.get<GetTradesUseCase>());
  QVERIFY(registry.get<InitiateTradeUseCase>() && registry.get<GetTradeByIdUseCase>());
  QVERIFY(registry.get<ConfirmTradeUseCase>() && registry.get<CancelTradeUseCase>());
  QVERIFY(registry.get<DisputeTradeUseCase>() && registry.get<ReleaseEscrowUseCase>());
  QVERIFY(registry.get<ReviewTradeUseCase>() && registry.get<GetTradeMessagesUseCase>());
  QVERIFY(registry.get<SendTradeMessageUseCase>());
  QVERIFY(registry.get<TradesBloc>() != registry.get<TradesBloc>());
  QVERIFY(registry.get<TradeDetailBloc>() && registry.get<TradeChatBloc>() && registry.get<TradeExecutionBloc>());

  // The kept trades name the counterparties: sign-out removes them and their stamp.
  const auto& preferences = fixture.preferences;
  // Written straight to the store, with no trade fetched first, as the cleaner works on keys and
  // not on what they hold.
  preferences->setValue(kP2PTradesListKey, QStringLiteral("{}"));
  preferences->setValue(QStringLiteral("p2p_timestamp_trades_list"), qint64(1));
  // The registry returns the fixture's own cleaner, which was built over the same preferences
  // object checked below.
  test::await(registry.get<UserDataCleaner>()->run());
  QVERIFY(!preferences->value(kP2PTradesListKey));
  QVERIFY(!preferences->value(QStringLiteral("p2p_timestamp_trades_list")));
}

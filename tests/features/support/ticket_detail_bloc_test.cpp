/*
 * Drives a TicketDetailBloc against a loopback backend that answers HTTP requests and pushes
 * socket frames, and compares the states it passes through as short strings. A test builds a
 * ThreadHarness, scripts the server's answers, loads ticket t1, then adds events or pushes frames
 * and reads the recorder. Reading the recorder's states leaves them in place, while take() hands
 * them over and empties it, so an expected list starts at the last take(). Pushes are sent after
 * waitForSubscription(), because a frame needs a listener to reach.
 */
#include "features/support/ticket_detail_bloc_test.h"

#include <QTest>

#include "features/support/presentation/bloc/ticket_detail_bloc.h"
#include "features/support/support_fixtures.h"
#include "features/support/support_repository_fixture.h"
#include "support/state_recorder.h"

using namespace qv;
using backend::Reply;

namespace {

// The thread is fetched and replies are posted on this one path, so request counts for it mix GET
// and POST: load, reply and refetch make three.
const QString kThreadTicketPath = QStringLiteral("/api/user/support/ticket/t1");
const QString kThreadSocketPath = QStringLiteral("/api/user/support/ticket");

// "Loading", "Error(text)" or "Loaded(subject: ids[ sending][ error=text])".
QString describeThread(const TicketDetailState& state) {
  if (std::holds_alternative<TicketDetailInitial>(state)) return QStringLiteral("Initial");
  if (std::holds_alternative<TicketDetailLoading>(state)) return QStringLiteral("Loading");
  if (const auto* e = std::get_if<TicketDetailError>(&state)) return "Error(" + e->message + ")";
  // The checks above leave Loaded as the remaining alternative; a state type added to the variant
  // needs its own branch before this, or std::get throws.
  const auto& loaded = std::get<TicketDetailLoaded>(state);
  QStringList ids;
  // A message without an id prints as "-", so it still counts in the list: m1 followed by one
  // without an id reads "m1,-".
  for (const auto& m : loaded.ticket.messages) ids << m.id.value_or(QStringLiteral("-"));
  QString text = "Loaded(" + loaded.ticket.subject + ": " + ids.join(',');
  if (loaded.isSending) text += QStringLiteral(" sending");
  if (loaded.error) text += " error=" + *loaded.error;
  return text + ")";
}

// Takes the fixture ticket and replaces its status and messages, one message per id in the given
// order. The subject stays the fixture's, which is why the expected strings read "Withdrawal
// stuck".
Json threadTicket(std::initializer_list<const char*> messageIds, const char* status = "OPEN") {
  Json ticket = test::supportTicketJson("t1");
  ticket["status"] = status;
  ticket["messages"] = Json::array();
  for (const char* id : messageIds) ticket["messages"].push_back(test::supportMessageJson(id));
  return ticket;
}

// The POST answer carries a thread with m1 and m2. Tests whose GET answers differ from it show
// that the thread on screen after a reply comes from the refetch and not from this body.
Json replyAnswer() {
  return Json{{"message", "ok"}, {"data", threadTicket({"m1", "m2"})}};
}

// Owns the server side, the bloc and its recorder for one test. The backend is declared first so
// that it is built before the bloc that uses it and destroyed after it.
struct ThreadHarness {
  test::BackendFixture backend;
  std::shared_ptr<TicketDetailBloc> bloc;
  std::unique_ptr<test::StateRecorder<TicketDetailBloc>> recorder;

  // The recorder is attached before an event is added, so it sees the load from its first change.
  // The Initial state is no change and does not appear in the lists.
  ThreadHarness() {
    bloc = makeStateHolder<TicketDetailBloc>(test::loopbackSupportRepository(backend), backend.clock);
    recorder = std::make_unique<test::StateRecorder<TicketDetailBloc>>(*bloc, describeThread);
  }
  // The recorder was built on a reference to the bloc, so it goes first. The wait then lets
  // requests still in flight run out, for up to five seconds, while the backend they belong to is
  // alive.
  ~ThreadHarness() {
    recorder.reset();
    bloc.reset();
    QTRY_COMPARE_WITH_TIMEOUT(backend.api->requestsInFlight(), 0, 5000);
  }

  // Runs one load to its end and returns the states it produced. Taking them empties the recorder,
  // so what a test reads afterwards belongs to its own later steps.
  QStringList loadAndSettle() {
    bloc->add(LoadTicketRequested{"t1"});
    recorder->waitIdle();
    return recorder->take();
  }
  bool waitForSubscription() { return backend.server.waitForFrames(1, 5000, kThreadSocketPath); }
  void push(const Json& frame) { backend.server.push(kThreadSocketPath, frame); }
  // Throws std::bad_variant_access unless the current state is Loaded, so call it after a load
  // that succeeded.
  const TicketDetailLoaded& loaded() const { return std::get<TicketDetailLoaded>(bloc->state()); }
};

// The id of an optimistic message is "temp_" followed by the clock's milliseconds. The fixture
// clock stands at 1700000000000, the same instant the first test expects as the message's time,
// which makes the id predictable.
const QString kTemp = QStringLiteral("temp_1700000000000");

}  // namespace

void TicketDetailBlocTest::replyShowsOptimisticMessageThenFetchedThread() {
  ThreadHarness h;
  // An enqueued answer serves one request, and the one given to on() serves those after it. The
  // load therefore gets m1 and the refetch after the reply gets m1,m2.
  h.backend.server.enqueue("GET", kThreadTicketPath, Reply::json(threadTicket({"m1"})));
  h.backend.server.on("GET", kThreadTicketPath, Reply::json(threadTicket({"m1", "m2"})));
  h.backend.server.on("POST", kThreadTicketPath, Reply::json(replyAnswer()));
  QCOMPARE(h.loadAndSettle(), QStringList({"Loading", "Loaded(Withdrawal stuck: m1)"}));

  // There is no wait between this call and the next check, so the optimistic state has to be
  // emitted before add() returns.
  h.bloc->add(SendReplyRequested{"Any news?"});
  // The message is on screen before the request leaves.
  QCOMPARE(h.recorder->states, QStringList({"Loaded(Withdrawal stuck: m1," + kTemp + " sending)"}));
  // Copied, because the refetched thread replaces this message once the reply is through.
  const SupportMessageEntity optimistic = h.loaded().ticket.messages.last();
  QCOMPARE(optimistic.type, "client");
  QCOMPARE(optimistic.text, "Any news?");
  QCOMPARE(optimistic.userId, "u1");
  // Both sides format the instant in local time without an offset, so the comparison holds in any
  // time zone of the test machine.
  QCOMPARE(optimistic.time, QDateTime::fromMSecsSinceEpoch(1'700'000'000'000).toString("yyyy-MM-ddTHH:mm:ss.zzz"));
  h.recorder->waitIdle();
  QCOMPARE(h.recorder->take(),
           QStringList({"Loaded(Withdrawal stuck: m1," + kTemp + " sending)", "Loaded(Withdrawal stuck: m1,m2)"}));

  // Index 0 is the load and index 1 the POST; the refetch comes third, which gives the count of 3
  // below.
  const Json body = h.backend.server.requestsTo(kThreadTicketPath).at(1).json();
  QCOMPARE(json::text(json::find(body, "type")), "client");
  QCOMPARE(json::text(json::find(body, "userId")), "u1");
  QCOMPARE(json::text(json::find(body, "text")), "Any news?");
  QCOMPARE(h.backend.server.countTo(kThreadTicketPath), 3);
}

// The rows name three situations in which a reply must be dropped: the load has not been answered
// yet (400 ms delay), it ended in an error, or the ticket is closed.
void TicketDetailBlocTest::replySendsNothingOutsideAnOpenLoadedThread_data() {
  QTest::addColumn<int>("answerDelayMs");
  QTest::addColumn<int>("answerStatus");
  QTest::addColumn<QString>("ticketStatus");
  QTest::newRow("while loading") << 400 << 200 << "OPEN";
  QTest::newRow("after a failed load") << 0 << 404 << "OPEN";
  QTest::newRow("closed ticket") << 0 << 200 << "CLOSED";
}

void TicketDetailBlocTest::replySendsNothingOutsideAnOpenLoadedThread() {
  QFETCH(int, answerDelayMs);
  QFETCH(int, answerStatus);
  QFETCH(QString, ticketStatus);
  ThreadHarness h;
  // A status of 200 answers with a ticket in the row's status; the 404 row gets an error body
  // instead.
  const Json answer = answerStatus == 200 ? threadTicket({"m1"}, qPrintable(ticketStatus)) : Json{{"message", "Gone"}};
  h.backend.server.on("GET", kThreadTicketPath, Reply::json(answer, answerStatus).after(answerDelayMs));
  h.backend.server.on("POST", kThreadTicketPath, Reply::json(replyAnswer()));
  h.bloc->add(LoadTicketRequested{"t1"});
  // The delayed row must send its reply during Loading, so it does not wait here. It also skips
  // the before and after comparison, since its state still changes when the load is answered.
  const bool settleFirst = answerDelayMs == 0;
  if (settleFirst) QVERIFY(h.recorder->waitIdle());
  const TicketDetailState before = h.bloc->state();

  h.bloc->add(SendReplyRequested{"hello"});
  if (settleFirst) QCOMPARE(h.bloc->state(), before);
  QVERIFY(h.recorder->waitIdle());
  // Gives a POST sent by mistake time to reach the server before the requests are counted. The one
  // request expected is the load.
  QTest::qWait(50);
  QCOMPARE(h.backend.server.requestsTo(kThreadTicketPath).size(), 1);
}

void TicketDetailBlocTest::failedReplyOrRefetchKeepsOptimisticMessage_data() {
  QTest::addColumn<bool>("replyFails");
  QTest::newRow("reply refused") << true;
  QTest::newRow("reply accepted, refetch fails") << false;
}

// Both rows must end in the same state: the optimistic message stays, sending is off and the error
// shows the text of the failed answer. In the second row the POST succeeds with m1,m2 in its body,
// yet m2 does not appear, because the refetch is what failed.
void TicketDetailBlocTest::failedReplyOrRefetchKeepsOptimisticMessage() {
  QFETCH(bool, replyFails);
  ThreadHarness h;
  // The first GET serves the load; later ones fail with 500, which is what the refetch meets in
  // the row where the reply is accepted.
  h.backend.server.enqueue("GET", kThreadTicketPath, Reply::json(threadTicket({"m1"})));
  h.backend.server.on("GET", kThreadTicketPath, Reply::json(Json{{"message", "Ticket unavailable"}}, 500));
  h.backend.server.on(
      "POST", kThreadTicketPath,
      replyFails ? Reply::json(Json{{"message", "Ticket unavailable"}}, 500) : Reply::json(replyAnswer()));
  h.loadAndSettle();

  h.bloc->add(SendReplyRequested{"hello"});
  QVERIFY(h.recorder->waitIdle());
  QCOMPARE(h.recorder->take(), QStringList({"Loaded(Withdrawal stuck: m1," + kTemp + " sending)",
                                            "Loaded(Withdrawal stuck: m1," + kTemp + " error=Ticket unavailable)"}));
}

void TicketDetailBlocTest::failedLoadShowsTheMessage() {
  ThreadHarness h;
  h.backend.server.on("GET", kThreadTicketPath, Reply::json(Json{{"message", "Ticket not found"}}, 404));
  QCOMPARE(h.loadAndSettle(), QStringList({"Loading", "Error(Ticket not found)"}));
  // A load that failed leaves no socket subscription behind.
  QVERIFY(!h.bloc->hasTicketSubscription());
}

void TicketDetailBlocTest::incomingRecordKeepsSendingAndClearsError() {
  ThreadHarness h;
  h.backend.server.on("GET", kThreadTicketPath, Reply::json(threadTicket({"m1"})));
  // The first reply is refused to put an error on screen. The second is answered after 400 ms,
  // which leaves time for a push to arrive while it is being sent.
  h.backend.server.enqueue("POST", kThreadTicketPath, Reply::json(Json{{"message", "Busy"}}, 500));
  h.backend.server.on("POST", kThreadTicketPath, Reply::json(replyAnswer()).after(400));
  h.loadAndSettle();
  QVERIFY(h.waitForSubscription());

  // An error on screen goes with the next pushed record.
  h.bloc->add(SendReplyRequested{"first"});
  QVERIFY(h.recorder->waitIdle());
  QVERIFY(h.loaded().error.has_value());
  // A whole ticket in "data" replaces the thread, so the optimistic message of the refused reply
  // goes together with the error.
  h.push(Json{{"method", "update"}, {"data", threadTicket({"m1", "m9"})}});
  QVERIFY(QTest::qWaitFor([&] { return !h.loaded().error.has_value(); }, 5000));
  QCOMPARE(describeThread(h.bloc->state()), "Loaded(Withdrawal stuck: m1,m9)");

  // A record arriving while a reply is under way keeps the spinner.
  h.bloc->add(SendReplyRequested{"second"});
  QVERIFY(h.loaded().isSending);
  h.push(Json{{"method", "update"}, {"data", threadTicket({"m1", "m7"})}});
  // The pushed thread has taken the place of the optimistic message while the POST is still
  // unanswered, and sending must survive that replacement.
  QVERIFY(QTest::qWaitFor([&] { return h.loaded().ticket.messages.last().id == QStringLiteral("m7"); }, 5000));
  QVERIFY(h.loaded().isSending);
  QVERIFY(h.recorder->waitIdle());
  // The GET still answers with m1 alone, so the refetch after the second reply drops m7 again: the
  // last fetched thread wins over earlier pushes.
  QCOMPARE(describeThread(h.bloc->state()), "Loaded(Withdrawal stuck: m1)");
}

void TicketDetailBlocTest::pushesReplaceOrMergeTheThread() {
  ThreadHarness h;
  h.backend.server.on("GET", kThreadTicketPath, Reply::json(threadTicket({"m1"})));
  h.loadAndSettle();
  QVERIFY(h.waitForSubscription());

  // This frame names its ticket in ticketId and nests a single message under data. A whole-ticket
  // frame puts the ticket directly in data, and the two shapes are merged or replace the thread
  // accordingly.
  auto messageOnly = [](const char* id) {
    return Json{{"method", "reply"}, {"ticketId", "t1"}, {"data", {{"message", test::supportMessageJson(id, "new")}}}};
  };
  // A message-only push adds its message; subject, status and earlier messages stay.
  h.push(messageOnly("m2"));
  QVERIFY(QTest::qWaitFor([&] { return h.loaded().ticket.messages.size() == 2; }, 5000));
  QCOMPARE(describeThread(h.bloc->state()), "Loaded(Withdrawal stuck: m1,m2)");
  QCOMPARE(h.loaded().ticket.status, TicketStatus::open);
  QCOMPARE(h.loaded().ticket.importance, TicketImportance::high);

  // The same message pushed again is shown once; a whole ticket replaces everything.
  h.push(messageOnly("m2"));
  Json whole = threadTicket({"m5"}, "CLOSED");
  whole["subject"] = "Resolved";
  h.push(Json{{"method", "update"}, {"data", whole}});
  QVERIFY(QTest::qWaitFor([&] { return h.loaded().ticket.subject == QStringLiteral("Resolved"); }, 5000));
  QCOMPARE(h.recorder->take(), QStringList({"Loaded(Withdrawal stuck: m1,m2)", "Loaded(Resolved: m5)"}));
  QCOMPARE(h.loaded().ticket.status, TicketStatus::closed);
}

void TicketDetailBlocTest::secondLoadListensOnce() {
  ThreadHarness h;
  h.backend.server.on("GET", kThreadTicketPath, Reply::json(threadTicket({"m1"})));
  // Two loads on the same bloc: the second must reuse the subscription of the first and not add
  // another.
  h.loadAndSettle();
  h.loadAndSettle();
  QVERIFY(h.waitForSubscription());
  // Leaves time for a second subscription frame to arrive before the frames are counted.
  QTest::qWait(50);
  QCOMPARE(h.backend.server.framesReceived(kThreadSocketPath), 1);

  // A message without an id cannot be recognised as a repeat, so two listeners would add it twice
  // and the thread would read "m1,-,-".
  h.push(Json{{"method", "reply"}, {"ticketId", "t1"}, {"data", {{"message", test::supportMessageJson(nullptr)}}}});
  QVERIFY(QTest::qWaitFor([&] { return h.loaded().ticket.messages.size() == 2; }, 5000));
  QTest::qWait(50);
  // One subscription: the message without an id arrived once.
  QCOMPARE(h.recorder->take(), QStringList({"Loaded(Withdrawal stuck: m1,-)"}));
}

void TicketDetailBlocTest::closingLeavesNoSubscription() {
  ThreadHarness h;
  h.backend.server.on("GET", kThreadTicketPath, Reply::json(threadTicket({"m1"})));
  h.loadAndSettle();
  QVERIFY(h.bloc->hasTicketSubscription());
  QVERIFY(h.waitForSubscription());

  // After close() the subscription is gone and a pushed ticket must change nothing. The recorder
  // was emptied by loadAndSettle(), so the empty list below covers the time since the load,
  // including the close itself.
  h.bloc->close();
  QVERIFY(!h.bloc->hasTicketSubscription());
  h.push(Json{{"method", "update"}, {"data", threadTicket({"m1", "m2"})}});
  QTest::qWait(100);
  QCOMPARE(h.recorder->states, QStringList());
  QCOMPARE(h.bloc->runningHandlers(), 0);
}

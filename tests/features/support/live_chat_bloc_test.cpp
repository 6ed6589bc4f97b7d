/*
 * Runs the live chat state holder against a loopback backend with scripted replies and compares
 * the states it emits as short strings. A test sets the replies for the chat path, adds events,
 * waits until the recorder is idle and takes the strings recorded since the last take. Taking also
 * empties the record, so each comparison covers just the latest step. The choice of canned reply
 * is tested apart from this, as a static function without a backend.
 */
#include "features/support/live_chat_bloc_test.h"

#include <QTest>

#include "features/support/presentation/bloc/live_chat_bloc.h"
#include "features/support/support_fixtures.h"
#include "features/support/support_repository_fixture.h"
#include "support/state_recorder.h"

using namespace qv;
using backend::Reply;

namespace {

const QString kChatPath = QStringLiteral("/api/user/support/chat");

const QString kTradingReply = QStringLiteral(
    "I see you have a question about trading. Our trading experts will help you with orders, market analysis, and "
    "trading strategies.");
const QString kWalletReply = QStringLiteral(
    "I understand you need help with your wallet. Our team will assist you with deposits, withdrawals, and balance "
    "inquiries.");
const QString kAccountReply = QStringLiteral(
    "Got it! You need help with your account. We'll help you with verification, profile settings, and account "
    "security.");
const QString kTechnicalReply = QStringLiteral(
    "I see you're experiencing a technical issue. Our technical support team will help you resolve this quickly.");
const QString kSecurityReply = QStringLiteral(
    "Security is important! Our team will help you with login issues, password resets, and account security.");
const QString kDefaultReply = QStringLiteral(
    "Thank you for contacting support! I've received your message and an agent will be with you shortly to provide "
    "personalized assistance.");

// "Loading", "Ended", "Error(text)" or "Active(STATUS: id:text, ...[ error=text])"
// with local ids shortened to their prefix.
QString describeChat(const LiveChatState& state) {
  if (std::holds_alternative<LiveChatInitial>(state)) return QStringLiteral("Initial");
  if (std::holds_alternative<LiveChatLoading>(state)) return QStringLiteral("Loading");
  if (std::holds_alternative<LiveChatEnded>(state)) return QStringLiteral("Ended");
  if (const auto* e = std::get_if<LiveChatError>(&state)) return "Error(" + e->message + ")";
  const auto& active = std::get<LiveChatSessionActive>(state);
  QStringList shown;
  for (const auto& m : active.messages) {
    // A message without an id shows as "-", so a missing id stands out in a failed comparison.
    QString id = m.id.value_or("-");
    // Cut to the prefix, so the expected strings don't depend on the clock value inside a local
    // id.
    if (id.startsWith("temp_")) id = "temp";
    if (id.startsWith("system_")) id = "system";
    // Twelve characters tell the messages apart. "Where is my withdrawal?" becomes "Where is my ",
    // with the space at the end that the expected strings also have.
    shown << id + ":" + m.text.left(12);
  }
  QString text = "Active(" + active.chatStatus() + ": " + shown.join(", ");
  if (active.error) text += " error=" + *active.error;
  return text + ")";
}

// Turns the shared ticket fixture into a live session. The id chat-1 set here is the one that the
// bodies of send and end requests are compared with.
Json chatSession(const char* status, Json messages = Json::array()) {
  Json session = test::supportTicketJson("chat-1");
  session["type"] = "LIVE";
  session["status"] = status;
  session["messages"] = std::move(messages);
  return session;
}

// Holds the backend, the holder under test and its recorder. The backend is declared first because
// the holder is built on it, and members are destroyed in reverse order.
struct ChatHarness {
  test::BackendFixture backend;
  std::shared_ptr<LiveChatBloc> bloc;
  std::unique_ptr<test::StateRecorder<LiveChatBloc>> recorder;

  ChatHarness() {
    bloc = makeStateHolder<LiveChatBloc>(std::make_shared<LiveChatUseCase>(test::loopbackSupportRepository(backend)),
                                         backend.clock);
    recorder = std::make_unique<test::StateRecorder<LiveChatBloc>>(*bloc, describeChat);
  }
  // The recorder refers to the holder, so it goes first. Requests that outlive the holder must
  // then finish in this body, while the backend member still exists.
  ~ChatHarness() {
    recorder.reset();
    bloc.reset();
    QTRY_COMPARE_WITH_TIMEOUT(backend.api->requestsInFlight(), 0, 5000);
  }

  // Brings the chat into a session and discards the states up to there, so the next take holds
  // only what the test's own events caused. The replies set here are standing ones; a test can
  // queue another ahead of them.
  void startWith(const char* status, Json messages = Json::array()) {
    backend.server.on("GET", kChatPath, Reply::json(chatSession(status, std::move(messages))));
    backend.server.on("POST", kChatPath, Reply::json(Json{{"message", "sent"}}));
    backend.server.on("DELETE", kChatPath, Reply::json(Json{{"message", "ended"}}));
    bloc->add(InitializeLiveChatRequested{});
    recorder->waitIdle();
    recorder->take();
  }
  // The clock moves before each send, so two messages sent in a row don't get their id and time
  // from the same clock value.
  QStringList sendAndSettle(const QString& text) {
    backend.clock.advance(1);
    bloc->add(SendMessageRequested{text});
    recorder->waitIdle();
    return recorder->take();
  }
  // Only for use during a session: std::get throws when the state holds another alternative. Don't
  // keep the reference across an event that changes the state.
  const LiveChatSessionActive& active() const { return std::get<LiveChatSessionActive>(bloc->state()); }
};

}  // namespace

void LiveChatBlocTest::cannedReply_data() {
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("reply");  // empty: none
  // The default reply needs more than 10 characters. This text has exactly 10 and gets none, while
  // the 11 of the next row are enough.
  QTest::newRow("10 characters, no keyword") << "hello ther"
                                             << "";
  QTest::newRow("11 characters, no keyword") << "hello there" << kDefaultReply;
  QTest::newRow("empty") << ""
                         << "";
  QTest::newRow("spaces are counted") << "           " << kDefaultReply;
  // Both "account" and "password" are keywords; the account topic is tried first and wins.
  QTest::newRow("account before security") << "my account password" << kAccountReply;
  // The order of the topics decides, not the order of the words: "deposit" comes first in the
  // text, but trading is tried before wallet.
  QTest::newRow("order beats deposit") << "deposit for my order" << kTradingReply;
  QTest::newRow("capitals match") << "BUY" << kTradingReply;
  QTest::newRow("2FA in capitals") << "2FA" << kSecurityReply;
  QTest::newRow("kyc alone") << "kyc" << kAccountReply;
  // Six characters are too few for the default reply, so this answer can only come from a keyword
  // found inside the word.
  QTest::newRow("inside a word") << "seller" << kTradingReply;
  QTest::newRow("not working") << "app not working" << kTechnicalReply;
  // The keyword includes its space, so this text matches nothing, and with 10 characters it is
  // also too short for the default reply.
  QTest::newRow("notworking without space") << "notworking"
                                            << "";
  QTest::newRow("notworking, long") << "it is notworking" << kDefaultReply;
  QTest::newRow("withdrawal") << "Where is my withdrawal?" << kWalletReply;
}

void LiveChatBlocTest::cannedReply() {
  QFETCH(QString, message);
  QFETCH(QString, reply);
  // "No reply" is nullopt rather than an empty string, so the empty cell is converted before
  // comparing.
  const std::optional<QString> expected = reply.isEmpty() ? std::nullopt : std::optional<QString>(reply);
  QCOMPARE(LiveChatUseCase::getContextualAutomatedMessage(message), expected);
}

void LiveChatBlocTest::waitingSessionGetsTheCannedReplyAfterTheMessage() {
  ChatHarness h;
  h.backend.server.on("GET", kChatPath, Reply::json(chatSession("PENDING")));
  h.backend.server.on("POST", kChatPath, Reply::json(Json{{"message", "sent"}}));
  h.bloc->add(InitializeLiveChatRequested{});
  QVERIFY(h.recorder->waitIdle());
  QCOMPARE(h.recorder->take(), QStringList({"Loading", "Active(WAITING: )"}));
  QVERIFY(!h.active().isAgentConnected);

  // One send gives two states: the user's message appears at once, and the canned reply is added
  // after the backend has accepted the message.
  QCOMPARE(
      h.sendAndSettle("Where is my withdrawal?"),
      QStringList({"Active(WAITING: temp:Where is my )", "Active(WAITING: temp:Where is my , system:I understand)"}));
  const SupportMessageEntity& mine = h.active().messages[0];
  QCOMPARE(mine.type, "client");
  QCOMPARE(mine.userId, "u1");
  const SupportMessageEntity& canned = h.active().messages[1];
  QCOMPARE(canned.text, kWalletReply);
  QCOMPARE(canned.type, "agent");
  QCOMPARE(canned.userId, "system");
  QVERIFY(canned.id->startsWith("system_"));

  const Json body = h.backend.server.requestsTo(kChatPath).last().json();
  // The whole object is compared, so an additional field, such as the local temp_ id, would fail
  // here.
  QVERIFY(body == (Json{{"sessionId", "chat-1"}, {"content", "Where is my withdrawal?"}, {"sender", "user"}}));
  // Short text without a keyword: no reply.
  QCOMPARE(h.sendAndSettle("hi").last(), "Active(WAITING: temp:Where is my , system:I understand, temp:hi)");
}

void LiveChatBlocTest::cannedReplyOnlyWhileWaiting_data() {
  QTest::addColumn<QString>("status");
  QTest::addColumn<QString>("chatStatus");
  QTest::addColumn<bool>("agentConnected");
  QTest::newRow("open") << "OPEN"
                        << "CONNECTED" << true;
  QTest::newRow("replied") << "REPLIED"
                           << "CONNECTED" << true;
  // A closed session still takes a message and posts it; it only gets no canned reply.
  QTest::newRow("closed, still sends") << "CLOSED"
                                       << "ENDED" << false;
}

void LiveChatBlocTest::cannedReplyOnlyWhileWaiting() {
  QFETCH(QString, status);
  QFETCH(QString, chatStatus);
  QFETCH(bool, agentConnected);
  ChatHarness h;
  h.startWith(qPrintable(status));
  QCOMPARE(h.active().isAgentConnected, agentConnected);
  QCOMPARE(h.active().chatStatus(), chatStatus);
  // The text contains "withdrawal", which brings the wallet reply in a waiting session. A single
  // state here proves that no reply was added.
  QCOMPARE(h.sendAndSettle("Where is my withdrawal?"), QStringList({"Active(" + chatStatus + ": temp:Where is my )"}));
  QCOMPARE(h.backend.server.requestsTo(kChatPath).last().method, "POST");
}

void LiveChatBlocTest::resumeReadsTheTicketAndDatesIdlessMessages() {
  ChatHarness h;
  // nullptr makes a message without an id. The holder gives such messages a plain number as id,
  // without the temp_ or system_ prefix of local ones.
  Json messages = Json::array({test::supportMessageJson(nullptr, "a"), test::supportMessageJson("m2", "b"),
                               test::supportMessageJson(nullptr, "c")});
  h.backend.server.on("GET", "/api/user/support/ticket/chat-1", Reply::json(chatSession("PENDING", messages)));
  h.bloc->add(ResumeLiveChatRequested{"chat-1"});
  QVERIFY(h.recorder->waitIdle());
  QCOMPARE(h.recorder->take(), QStringList({"Loading", "Active(WAITING: 1700000000000:a, m2:b, 1700000000000:c)"}));
  // Resuming reads the ticket by its id and must not touch the chat path, which is the one used to
  // start a chat.
  QCOMPARE(h.backend.server.countTo(kChatPath), 0);
}

void LiveChatBlocTest::failedSendKeepsMessageUntilNextGoodSend() {
  ChatHarness h;
  h.startWith("OPEN");
  // A queued reply is used once, ahead of the standing one, so only the first POST fails.
  h.backend.server.enqueue("POST", kChatPath, Reply::json(Json{{"message", "Chat unavailable"}}, 500));
  QCOMPARE(h.sendAndSettle("first"),
           QStringList({"Active(CONNECTED: temp:first)", "Active(CONNECTED: temp:first error=Chat unavailable)"}));
  // The second send gives one state: adding the message also clears the old error, and the good
  // answer then changes nothing more.
  QCOMPARE(h.sendAndSettle("second"), QStringList({"Active(CONNECTED: temp:first, temp:second)"}));
}

void LiveChatBlocTest::overlappingSendsKeepBothMessagesInOrder() {
  ChatHarness h;
  h.startWith("PENDING");
  // The first POST is held for 400 ms while the second is answered right away, so the answers
  // arrive in reverse order.
  h.backend.server.enqueue("POST", kChatPath, Reply::json(Json{{"message", "sent"}}).after(400));
  h.bloc->add(SendMessageRequested{"buy gold now"});
  // Without this wait the second send could reach the server first and use up the delayed reply.
  QVERIFY(h.backend.server.waitForRequests(2));  // the session and the first send
  h.backend.clock.advance(1);
  h.bloc->add(SendMessageRequested{"my wallet too"});
  QVERIFY(h.recorder->waitIdle());
  // The reply to "buy gold now" arrives last but is placed right behind its own message, not at
  // the end of the list. Each canned reply therefore stays with the message it answers, however
  // the requests overlap.
  QCOMPARE(h.recorder->take(),
           QStringList({"Active(WAITING: temp:buy gold now)", "Active(WAITING: temp:buy gold now, temp:my wallet to)",
                        "Active(WAITING: temp:buy gold now, temp:my wallet to, system:I understand)",
                        "Active(WAITING: temp:buy gold now, system:I see you ha, temp:my wallet to, "
                        "system:I understand)"}));
}

void LiveChatBlocTest::sendAndEndDoNothingOutsideASession_data() {
  QTest::addColumn<QString>("phase");
  QTest::newRow("loading") << "loading";
  QTest::newRow("error") << "error";
  QTest::newRow("ended") << "ended";
}

void LiveChatBlocTest::sendAndEndDoNothingOutsideASession() {
  QFETCH(QString, phase);
  ChatHarness h;
  h.backend.server.on("POST", kChatPath, Reply::json(Json{{"message", "sent"}}));
  h.backend.server.on("DELETE", kChatPath, Reply::json(Json{{"message", "ended"}}));
  if (phase == "loading") {
    // The delay keeps the holder in Loading while the two events below are added.
    h.backend.server.on("GET", kChatPath, Reply::json(chatSession("PENDING")).after(300));
    h.bloc->add(InitializeLiveChatRequested{});
  } else if (phase == "error") {
    h.backend.server.on("GET", kChatPath, Reply::json(Json{{"message", "No chat"}}, 500));
    h.bloc->add(InitializeLiveChatRequested{});
    QVERIFY(h.recorder->waitIdle());
    QCOMPARE(h.recorder->states.last(), "Error(No chat)");
  } else {
    h.startWith("PENDING");
    h.bloc->add(EndChatRequested{});
    QVERIFY(h.recorder->waitIdle());
    QCOMPARE(h.recorder->states.last(), "Ended");
  }
  const LiveChatState before = h.bloc->state();
  const int requestsBefore = h.backend.server.countTo(kChatPath);
  h.bloc->add(SendMessageRequested{"hello there friend"});
  h.bloc->add(EndChatRequested{});
  QCOMPARE(h.bloc->state(), before);
  // In the loading phase the delayed GET still turns the state into a session, so only the other
  // phases must end with the state they had.
  if (phase != "loading") {
    QVERIFY(h.recorder->waitIdle());
    QCOMPARE(h.bloc->state(), before);
  }
  QVERIFY(h.recorder->waitIdle());
  // Gives a request that should not have been sent time to reach the server before counting.
  QTest::qWait(50);
  // While loading, the count above was taken before the starting GET had arrived, so exactly that
  // one request is added. The dropped events must add none, not even after the session has opened.
  QCOMPARE(h.backend.server.countTo(kChatPath), requestsBefore + (phase == "loading" ? 1 : 0));
  for (const auto& r : h.backend.server.requestsTo(kChatPath)) QVERIFY(r.method != "POST");
}

void LiveChatBlocTest::endReachesTheBackend() {
  ChatHarness h;
  h.startWith("OPEN");
  h.backend.server.enqueue("DELETE", kChatPath, Reply::json(Json{{"message", "Could not end"}}, 500));
  h.sendAndSettle("hello");
  h.bloc->add(EndChatRequested{});
  QVERIFY(h.recorder->waitIdle());
  // A failed end keeps the session and its messages and only adds the error, so the user can try
  // again. The second attempt gets the standing reply and ends the chat.
  QCOMPARE(h.recorder->take(), QStringList({"Active(CONNECTED: temp:hello error=Could not end)"}));
  h.bloc->add(EndChatRequested{});
  QVERIFY(h.recorder->waitIdle());
  QCOMPARE(h.recorder->take(), QStringList({"Ended"}));
  const auto deletes = h.backend.server.requestsTo(kChatPath);
  QCOMPARE(deletes.last().method, "DELETE");
  QVERIFY(deletes.last().json() == (Json{{"sessionId", "chat-1"}}));
}

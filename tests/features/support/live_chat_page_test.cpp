/*
 * Tests the live chat page the way a user meets it: shown on a page stack in a window, driven by
 * clicks and the Return key, with a loopback backend behind it. A test sets the replies first and
 * then opens the page, because opening already requests the session. It then waits until the
 * expected body, such as the session or the error view, is the current one. Two tables check the
 * header's look and the waiting dots as plain functions, and the last test saves pictures of the
 * main states.
 */
#include "features/support/live_chat_page_test.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "core/widgets/loading_widget.h"
#include "core/widgets/themed_label.h"
#include "features/support/presentation/pages/live_chat_page.h"
#include "features/support/presentation/utils/live_chat_look.h"
#include "features/support/presentation/widgets/chat_header.h"
#include "features/support/presentation/widgets/chat_input_field.h"
#include "features/support/presentation/widgets/chat_message_bubble.h"
#include "features/support/presentation/widgets/chat_message_list.h"
#include "features/support/presentation/widgets/chat_text_box.h"
#include "features/support/presentation/widgets/live_chat_fab.h"
#include "features/support/presentation/widgets/waiting_indicator.h"
#include "features/support/support_fixtures.h"
#include "features/support/support_page_fixture.h"
#include "support/test_support.h"

using namespace qv;
using backend::Reply;

namespace {

const QString kLiveChatPath = QStringLiteral("/api/user/support/chat");
const QString kAppName = QStringLiteral("Quovana Dezivoz");

Json liveSession(const char* status, Json messages = Json::array(), bool withAgent = true) {
  // The agent's name comes from this fixture; the test of the closed ticket expects it as "Ann
  // Agent".
  Json s = test::supportTicketJson("chat-1");
  s["type"] = "LIVE";
  s["status"] = status;
  s["subject"] = "Live chat";
  s["messages"] = std::move(messages);
  if (!withAgent) s["agentName"] = nullptr;
  return s;
}

Json liveMessage(const char* id, const char* type, const char* text, qint64 secondsAgo) {
  Json m = test::supportMessageJson(id, text, type);
  // Dated back from the present, so a bubble shows the same age on every run: 400 seconds are 6
  // whole minutes.
  m["time"] = json::toStd(test::secondsAgoIso(secondsAgo));
  m["userId"] = std::string(type) == "client" ? "u1" : "agent-1";
  return m;
}

LiveChatSessionActive activeSession(TicketStatus status, std::optional<QString> agentName) {
  LiveChatSessionActive a;
  a.session.status = status;
  a.session.agentName = std::move(agentName);
  // The state is built here without the holder, so the flag has to be set by hand. It follows the
  // holder's own rule: open and replied mean connected, pending and closed don't.
  a.isAgentConnected = status == TicketStatus::open || status == TicketStatus::replied;
  return a;
}

struct ChatPage : test::SupportPageWindow {
  // Null until open is called. The page can be deleted when it leaves the stack, so a test that
  // closes it must not use this pointer afterwards.
  LiveChatPage* page = nullptr;

  explicit ChatPage(int width = 700) : SupportPageWindow(width) {}
  // Builds a page without showing it, so the button test can use it as its page factory. Each page
  // gets a holder of its own.
  LiveChatPage* make(std::optional<QString> sessionId = std::nullopt) {
    // Local messages carry the wall clock's time, as the bubbles measure ages on it.
    auto bloc =
        makeStateHolder<LiveChatBloc>(std::make_shared<LiveChatUseCase>(test::loopbackSupportRepository(backend)));
    return new LiveChatPage(std::move(sessionId), std::move(bloc), kAppName);
  }
  void open(std::optional<QString> sessionId = std::nullopt) {
    page = make(std::move(sessionId));
    show(page);
  }
  // Sets standing replies for the three methods on the chat path. Setting one again for the same
  // method replaces it, which is how tests make just the send fail or the end slow; such calls
  // must come after this one.
  void answer(const Json& session) {
    backend.server.on("GET", kLiveChatPath, Reply::json(session));
    backend.server.on("POST", kLiveChatPath, Reply::json(Json{{"message", "sent"}}));
    backend.server.on("DELETE", kLiveChatPath, Reply::json(Json{{"message", "ended"}}));
  }
  // Gives up after five seconds and returns false, so callers wrap it in QVERIFY.
  bool waitBody(QWidget* body) {
    return QTest::qWaitFor([&] { return page->currentBody() == body; }, 5000);
  }
  QStringList bubbleTexts() const {
    QStringList texts;
    for (ChatMessageBubble* b : page->messageList()->bubbles()) texts << b->message().text.left(16);
    return texts;
  }
  // The text is set in one go; only Return goes through real key handling, since that is what
  // triggers the send.
  void typeAndEnter(const QString& text) {
    page->input()->textBox()->setFocus();
    page->input()->textBox()->setText(text);
    QTest::keyClick(page->input()->textBox(), Qt::Key_Return);
  }
  // Bubbles slide into place when they appear. A picture taken before each offset is back at 0
  // would differ from run to run; with no bubbles this returns at once.
  bool waitStill() {
    return QTest::qWaitFor(
        [&] {
          for (ChatMessageBubble* b : page->messageList()->bubbles()) {
            if (b->slideOffset() != 0) return false;
          }
          return true;
        },
        5000);
  }
};

}  // namespace

void LiveChatPageTest::headerLook_data() {
  QTest::addColumn<LiveChatState>("state");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("subtitle");
  QTest::addColumn<QString>("pill");
  QTest::addColumn<bool>("endButton");
  const QString support = kAppName + " Support";
  // The agent's name is already known here, but a waiting session still shows "Connecting..." in
  // its place.
  QTest::newRow("waiting") << LiveChatState(activeSession(TicketStatus::pending, "Ann")) << "Connecting..."
                           << "Please wait for an agent..."
                           << "Waiting" << true;
  QTest::newRow("connected") << LiveChatState(activeSession(TicketStatus::open, "Ann")) << "Ann"
                             << "Online • Ready to help"
                             << "Online" << true;
  QTest::newRow("replied, no agent name")
      << LiveChatState(activeSession(TicketStatus::replied, std::nullopt)) << "Support Agent"
      << "Online • Ready to help"
      << "Online" << true;
  // A closed session keeps the agent's name as title but loses the end button, as there is nothing
  // left to end.
  QTest::newRow("ended session") << LiveChatState(activeSession(TicketStatus::closed, "Ann")) << "Ann" << support
                                 << "Offline" << false;
  QTest::newRow("loading") << LiveChatState(LiveChatLoading{}) << "Support Agent"
                           << "Initializing..."
                           << "Offline" << false;
  QTest::newRow("error") << LiveChatState(LiveChatError{"x"}) << "Support Agent"
                         << "Connection failed"
                         << "Offline" << false;
  QTest::newRow("initial") << LiveChatState(LiveChatInitial{}) << "Support Agent" << support << "Offline" << false;
  QTest::newRow("ended") << LiveChatState(LiveChatEnded{}) << "Support Agent" << support << "Offline" << false;
}

void LiveChatPageTest::headerLook() {
  QFETCH(LiveChatState, state);
  QFETCH(QString, title);
  QFETCH(QString, subtitle);
  QFETCH(QString, pill);
  QFETCH(bool, endButton);
  const ChatHeaderLook look = chatHeaderLook(state, kAppName);
  QCOMPARE(look.title, title);
  QCOMPARE(look.subtitle, subtitle);
  QCOMPARE(look.pillText(), pill);
  QCOMPARE(look.showEndButton, endButton);

  // The same row is then checked on a real header, so a failure shows whether the choice of texts
  // or the widget is at fault.
  ChatHeader header(kAppName, {}, {});
  header.setState(state);
  QCOMPARE(header.height(), ChatHeader::kHeight);
  QCOMPARE(header.title()->text(), title);
  QCOMPARE(header.pill()->text(), pill);
  // The header is never shown, so isVisible would be false in each row. isVisibleTo tells whether
  // the button would appear along with its header.
  QCOMPARE(header.endButton()->isVisibleTo(&header), endButton);
}

void LiveChatPageTest::waitingDots_data() {
  QTest::addColumn<double>("t");
  QTest::addColumn<QList<double>>("opacities");
  // Each dot fades in from 0 to 1 during its own third of the cycle and is fully visible
  // otherwise. At t = 1/2 the second dot is halfway through its third, (1/2 − 1/3) × 3 = 0.5. The
  // end equals the start, so the loop repeats without a jump.
  QTest::newRow("start") << 0.0 << QList<double>{0, 1, 1};
  QTest::newRow("a sixth") << 1.0 / 6 << QList<double>{0.5, 1, 1};
  QTest::newRow("a third") << 1.0 / 3 << QList<double>{1, 0, 1};
  QTest::newRow("half") << 0.5 << QList<double>{1, 0.5, 1};
  QTest::newRow("two thirds") << 2.0 / 3 << QList<double>{1, 1, 0};
  QTest::newRow("end") << 1.0 << QList<double>{0, 1, 1};
}

void LiveChatPageTest::waitingDots() {
  QFETCH(double, t);
  QFETCH(QList<double>, opacities);
  // Sixths and thirds have no exact binary value, so the opacities are compared with a small
  // tolerance.
  for (int i = 0; i < 3; ++i)
    QVERIFY2(qAbs(waitingDotOpacity(t, i) - opacities[i]) < 1e-9, qPrintable(QString::number(i)));
}

void LiveChatPageTest::firstMessageInAWaitingSession() {
  ChatPage p;
  p.answer(liveSession("PENDING"));
  p.open();
  QVERIFY(p.waitBody(p.page->sessionView()));
  QCOMPARE(p.backend.server.requestsTo(kLiveChatPath).first().method, "GET");
  QVERIFY(p.page->waitingCard()->isVisible());
  QVERIFY(p.page->waitingCard()->isAnimating());
  QVERIFY(p.page->emptyView()->isVisible());
  QCOMPARE(p.page->emptyHeading()->text(), "Connecting to an agent...");
  QCOMPARE(p.page->header()->title()->text(), "Connecting...");
  QCOMPARE(p.page->input()->sendButton()->scale(), ChatInputField::kIdleScale);

  // The spaces around the text are trimmed before sending: the bubble and the request body are
  // both expected without them.
  p.typeAndEnter("  I need help with a withdrawal  ");
  // These three checks come straight after Return, without waiting: the box empties, and the
  // waiting card and the empty view give way as soon as the message is added.
  QCOMPARE(p.page->input()->textBox()->text(), "");
  QVERIFY(!p.page->waitingCard()->isVisible());
  QVERIFY(!p.page->emptyView()->isVisible());
  QVERIFY(QTest::qWaitFor([&] { return p.bubbleTexts().size() == 2; }, 5000));
  QCOMPARE(p.bubbleTexts(), QStringList({"I need help with", "I understand you"}));
  const auto bubbles = p.page->messageList()->bubbles();
  QVERIFY(!bubbles[0]->isAgent());
  // A canned reply counts as an agent's message and is marked as a system one as well.
  QVERIFY(bubbles[1]->isAgent() && bubbles[1]->isSystem());
  const Json body = p.backend.server.requestsTo(kLiveChatPath).last().json();
  QCOMPARE(json::text(json::find(body, "content")), "I need help with a withdrawal");
}

void LiveChatPageTest::blankInputSendsNothing() {
  ChatPage p;
  p.answer(liveSession("OPEN"));
  p.open();
  QVERIFY(p.waitBody(p.page->sessionView()));
  p.typeAndEnter("     ");
  QVERIFY(!p.page->input()->hasText());
  QVERIFY(!p.page->input()->sendButton()->isEnabled());
  // Blank text is tried in three ways: with Return, with a click on the disabled button and by
  // calling the send method directly.
  QTest::mouseClick(p.page->input()->sendButton(), Qt::LeftButton);
  p.page->sendMessage();
  QTest::qWait(50);
  // The one request is the GET that opened the session.
  QCOMPARE(p.backend.server.countTo(kLiveChatPath), 1);
  // Unlike a sent message, blank text stays in the box.
  QCOMPARE(p.page->input()->textBox()->text(), "     ");

  // Text switches the button on and grows it to full size.
  p.page->input()->textBox()->setText("hi");
  QVERIFY(p.page->input()->sendButton()->isEnabled());
  QVERIFY(QTest::qWaitFor([&] { return p.page->input()->sendButton()->scale() == 1.0; }, 2000));
}

void LiveChatPageTest::endButtonClosesAtOnceAndTheEndStillGoesOut() {
  ChatPage p;
  p.answer(liveSession("OPEN"));
  // Holds back the answer to the end request, so the page has to close without it.
  p.backend.server.on("DELETE", kLiveChatPath, Reply::json(Json{{"message", "ended"}}).after(200));
  p.open();
  QVERIFY(p.waitBody(p.page->sessionView()));
  // The click leads to the page's deletion. QPointer turns null at that moment, while the plain
  // pointer would be left dangling.
  QPointer<LiveChatPage> page = p.page;
  QVERIFY(p.page->header()->endButton()->isVisible());
  QTest::mouseClick(p.page->header()->endButton(), Qt::LeftButton);
  QCOMPARE(p.stack->depth(), 1);
  QVERIFY(QTest::qWaitFor([&] { return page.isNull(); }, 2000));
  // The two requests are the GET that opened the session and the DELETE. The end must still go out
  // although its page is already leaving.
  QVERIFY(p.backend.server.waitForRequests(2, 5000, kLiveChatPath));
  const auto requests = p.backend.server.requestsTo(kLiveChatPath);
  QCOMPARE(requests.last().method, "DELETE");
  QVERIFY(requests.last().json() == (Json{{"sessionId", "chat-1"}}));
}

void LiveChatPageTest::backLeavesTheSessionRunning() {
  ChatPage p;
  p.answer(liveSession("OPEN"));
  p.open();
  QVERIFY(p.waitBody(p.page->sessionView()));
  QTest::mouseClick(p.page->header()->backButton(), Qt::LeftButton);
  QCOMPARE(p.stack->depth(), 1);
  // Back closes the page just as the end button does, but must not end the chat. The wait gives an
  // unwanted DELETE time to arrive.
  QTest::qWait(100);
  for (const auto& r : p.backend.server.requestsTo(kLiveChatPath)) QVERIFY(r.method != "DELETE");
}

void LiveChatPageTest::failedStartOffersARetryThatGetsOrCreates() {
  ChatPage p;
  p.backend.server.on("GET", "/api/user/support/ticket/chat-9", Reply::json(Json{{"message", "Chat not found"}}, 404));
  p.answer(liveSession("PENDING"));
  p.open(QStringLiteral("chat-9"));
  QVERIFY(p.waitBody(p.page->errorView()));
  QCOMPARE(p.page->errorMessage()->text(), "Chat not found");
  QCOMPARE(p.page->header()->subtitle()->text(), "Connection failed");
  QVERIFY(!p.page->input()->isVisible());
  // A failed resume doesn't start a new chat by itself; the chat path stays unused until the user
  // asks for a retry.
  QCOMPARE(p.backend.server.countTo(kLiveChatPath), 0);

  // The retry gives up the id that failed and requests the chat path instead, so it succeeds
  // although chat-9 is still answered with 404.
  QTest::mouseClick(p.page->retryButton(), Qt::LeftButton);
  QVERIFY(p.waitBody(p.page->sessionView()));
  QCOMPARE(p.backend.server.countTo(kLiveChatPath), 1);
  QVERIFY(p.page->input()->isVisible());
}

void LiveChatPageTest::closedLiveTicketShowsOfflineWithoutEndButton() {
  ChatPage p;
  // Only the ticket path has a reply, because opening with an id reads that ticket.
  p.backend.server.on("GET", "/api/user/support/ticket/chat-1",
                      Reply::json(liveSession("CLOSED", Json::array({liveMessage("m1", "agent", "Bye", 600)}))));
  p.open(QStringLiteral("chat-1"));
  QVERIFY(p.waitBody(p.page->sessionView()));
  ChatHeader* header = p.page->header();
  QCOMPARE(header->title()->text(), "Ann Agent");
  QCOMPARE(header->subtitle()->text(), kAppName + " Support");
  QCOMPARE(header->pill()->text(), "Offline");
  QVERIFY(!header->endButton()->isVisible());
  QVERIFY(p.page->input()->isVisible());
  QVERIFY(!p.page->waitingCard()->isVisible());
}

void LiveChatPageTest::failedSendsShowOneSnackBarEach() {
  ChatPage p;
  p.answer(liveSession("OPEN"));
  p.backend.server.on("POST", kLiveChatPath, Reply::json(Json{{"message", "Chat unavailable"}}, 500));
  p.open();
  QVERIFY(p.waitBody(p.page->sessionView()));
  p.typeAndEnter("first");
  QVERIFY(QTest::qWaitFor([&] { return p.snackCount() == 1; }, 5000));
  p.typeAndEnter("second");
  // Both failures have the same text, yet the second needs a bar of its own. The count must reach
  // 2, not stay at 1 as if nothing had changed.
  QVERIFY(QTest::qWaitFor([&] { return p.snackCount() == 2; }, 5000));
  QCOMPARE(p.snacks.first(), "Chat unavailable");
  // Messages that failed to send stay in the list.
  QCOMPARE(p.bubbleTexts(), QStringList({"first", "second"}));
}

void LiveChatPageTest::fabOpensLiveChat() {
  ChatPage p;
  p.answer(liveSession("PENDING"));
  auto* first = p.stack->first();
  // The page is built only when the button is clicked. The lambda refers to the local fixture, so
  // the button must not be clicked after that is gone.
  auto* fab = new LiveChatFab([&p] { return p.make(); }, first);
  p.window->show();
  QCOMPARE(fab->objectName(), "live_chat_fab");
  QTest::mouseClick(fab, Qt::LeftButton);
  QCOMPARE(p.stack->depth(), 2);
  // The button puts the page on the stack itself and the fixture's own page pointer stays null, so
  // the page is taken from the top of the stack.
  auto* page = qobject_cast<LiveChatPage*>(p.stack->top());
  QVERIFY(page != nullptr);
  QVERIFY(QTest::qWaitFor([&] { return page->currentBody() == page->sessionView(); }, 5000));
  QCOMPARE(p.backend.server.requestsTo(kLiveChatPath).first().method, "GET");
}

void LiveChatPageTest::screens_data() {
  QTest::addColumn<bool>("dark");
  QTest::addColumn<int>("width");
  for (bool dark : {false, true}) {
    for (int width : {700, 1400}) QTest::addRow("%s %d", dark ? "dark" : "light", width) << dark << width;
  }
}

void LiveChatPageTest::screens() {
  QFETCH(bool, dark);
  QFETCH(int, width);
  // The theme is set before the first page is built, so each widget is created under it.
  test::SupportPageWindow::useTheme(dark);
  const QString suffix = test::SupportPageWindow::suffix(dark, width);
  // Each call builds a fresh window and backend, so no picture depends on the one before. QVERIFY
  // returns only from this lambda: after a failed capture the later ones still run, and the test
  // counts as failed.
  const auto capture = [&](const Json& session, QString sent, const QString& name, bool failing = false) {
    ChatPage p(width);
    if (failing) {
      p.backend.server.on("GET", kLiveChatPath, Reply::json(Json{{"message", "Cannot reach Quovana Dezivoz."}}, 503));
    } else {
      p.answer(session);
    }
    p.open();
    // Any body but the loading one will do here, as the failing case ends in the error view and
    // the others in the session.
    QVERIFY(QTest::qWaitFor([&] { return p.page->currentBody() != p.page->loadingView(); }, 5000));
    if (!sent.isEmpty()) {
      p.typeAndEnter(sent);
      // Waits for the message and its canned reply. This needs a waiting session and a text that
      // gets a reply, such as one with "withdrawal"; otherwise the wait runs out.
      QVERIFY(QTest::qWaitFor([&] { return p.bubbleTexts().size() >= 2; }, 5000));
    }
    QVERIFY(p.waitStill());
    QVERIFY(QFileInfo::exists(test::saveScreen(p.window.get(), name + suffix)));
  };
  capture(liveSession("PENDING"), {}, "support_live_chat_waiting");
  capture(liveSession("PENDING"), "How long does a withdrawal take?", "support_live_chat_waiting_answered");
  capture(liveSession("OPEN", Json::array({liveMessage("m1", "client", "Hi, my card deposit failed.", 400),
                                           liveMessage("m2", "agent", "Sorry to hear that. Let me check.", 300)})),
          {}, "support_live_chat_connected");
  // The session argument isn't read in the failing case, so an empty one is enough.
  capture({}, {}, "support_live_chat_error", true);

  ChatPage ended(width);
  ended.answer(liveSession("OPEN"));
  ended.open();
  QVERIFY(ended.waitBody(ended.page->sessionView()));
  // The end event goes straight to the holder because the header's end button would close the
  // page, leaving no ended view to picture.
  ended.page->bloc().add(EndChatRequested{});
  QVERIFY(ended.waitBody(ended.page->endedView()));
  QVERIFY(QFileInfo::exists(test::saveScreen(ended.window.get(), "support_live_chat_ended" + suffix)));
}

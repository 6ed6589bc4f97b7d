/*
 * Checks the ticket thread as a user sees it: bubbles, header, reply bar, closed notice, error
 * text and snack bars. Some tests build a bubble or header alone; the others put the whole page in
 * a window over a loopback backend through ThreadPage. Those script the server's answers, call
 * open(), wait with waitThread() until the loading view is gone, and then type, click or push
 * socket frames and read the widgets back. The last test saves pictures of the page in both themes
 * and two widths.
 */
#include "features/support/ticket_detail_page_test.h"

#include <QPushButton>
#include <QTest>

#include "core/theme/global_theme_extensions.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/loading_widget.h"
#include "core/widgets/themed_label.h"
#include "features/support/presentation/pages/ticket_detail_page.h"
#include "features/support/presentation/widgets/chat_message_bubble.h"
#include "features/support/presentation/widgets/chat_message_list.h"
#include "features/support/presentation/widgets/chat_text_box.h"
#include "features/support/presentation/widgets/ticket_header.h"
#include "features/support/support_fixtures.h"
#include "features/support/support_page_fixture.h"
#include "support/test_support.h"

using namespace qv;
using backend::Reply;

namespace {

const QString kPageTicketPath = QStringLiteral("/api/user/support/ticket/t1");
const QString kPageSocketPath = QStringLiteral("/api/user/support/ticket");

// Times are counted back from now, so a message keeps the same age whenever the tests run. Client
// messages are given user id u1.
Json pageMessage(const char* id, const char* type, const char* text, qint64 secondsAgo) {
  Json m = test::supportMessageJson(id, text, type);
  m["time"] = json::toStd(test::secondsAgoIso(secondsAgo));
  // Wrapped in std::string because comparing two char pointers with == would compare addresses and
  // not text.
  if (std::string(type) == "client") m["userId"] = "u1";
  return m;
}

// Builds a thread of three messages, oldest first, aged 3 days, 2 hours and 25 minutes. The id is
// set to t1 to match kPageTicketPath. Each extra adds an agent note without an id, so extra = 2
// gives five messages.
Json pageTicket(const char* status = "OPEN", int extra = 0) {
  Json t = test::supportTicketJson("t1a2b3c4d5");
  t["id"] = "t1";
  t["status"] = status;
  t["subject"] = "Withdrawal to my bank account has been pending for three days";
  t["messages"] = Json::array(
      {pageMessage("m1", "client", "Hello, my withdrawal of 250 USD has been pending since Monday.", 3 * 86400),
       pageMessage("m2", "agent", "Thanks for reaching out. I can see the request; the bank transfer is queued.", 7200),
       pageMessage("m3", "client", "Is there anything I need to do?", 1500)});
  for (int i = 0; i < extra; ++i) t["messages"].push_back(pageMessage(nullptr, "agent", "A further note.", 60));
  return t;
}

// A window with its own backend that holds one ticket page. The server's answers must be set
// before open(), and the helpers below it use page, which is null until then.
struct ThreadPage : test::SupportPageWindow {
  TicketDetailPage* page = nullptr;

  explicit ThreadPage(int width = 700) : SupportPageWindow(width) {}
  void open(const QString& id = QStringLiteral("t1")) {
    page = new TicketDetailPage(
        id, makeStateHolder<TicketDetailBloc>(test::loopbackSupportRepository(backend), backend.clock));
    show(page);
  }
  // True as soon as the page leaves its loading view, whether for the thread or for the error
  // text, so a test of a failed load can use it too. False after five seconds.
  bool waitThread() {
    return QTest::qWaitFor([this] { return page->currentView() != page->loadingView(); }, 5000);
  }
  // Lists the bubbles in thread order by id. A message without an id becomes "-", and an id such
  // as temp_1700000000000 is cut to "temp" so that expectations do not depend on the clock.
  QStringList bubbleIds() const {
    QStringList ids;
    for (ChatMessageBubble* b : page->thread()->bubbles()) {
      QString id = b->message().id.value_or("-");
      ids << (id.startsWith("temp_") ? QStringLiteral("temp") : id);
    }
    return ids;
  }
  void typeReply(const QString& text) { page->replyBox()->setText(text); }
};

}  // namespace

void TicketDetailPageTest::bubbleLooks() {
  test::SupportPageWindow::useTheme(false);
  QWidget host;
  const GlobalThemeExtensions t(&host);
  // The first flag marks an agent's message and the second a canned reply. The corner with the 4
  // pixel radius is on the sender's side: bottom right for the user, bottom left for the agent.
  // The user's bubble has no border.
  const ChatBubbleLook user = ChatBubbleLook::of(false, false, t);
  QCOMPARE(user.fill, t.colors().primary);
  // QColor stores alpha as an integer, so 0.7 does not come back exactly; hence the tolerance.
  QVERIFY(qAbs(user.time.alphaF() - 0.7) < 0.01);
  QCOMPARE(user.bottomRightRadius, 4.0);
  QCOMPARE(user.bottomLeftRadius, 16.0);
  QVERIFY(!user.border);
  const ChatBubbleLook agent = ChatBubbleLook::of(true, false, t);
  QCOMPARE(agent.fill, t.cardBackground());
  QCOMPARE(agent.bottomLeftRadius, 4.0);
  QVERIFY(agent.border.has_value());
  const ChatBubbleLook canned = ChatBubbleLook::of(true, true, t);
  // A canned reply is filled with the tertiary colour at one tenth opacity, where an ordinary
  // agent message has the card background.
  QColor tint = t.colors().tertiary;
  tint.setAlphaF(0.1);
  QCOMPARE(canned.fill, tint);

  // Only a canned reply shows the assistant line.
  ChatMessageBubble plain(SupportMessageEntity{"a", "agent", "Hi", test::secondsAgoIso(5), "x"}, true, false, 0);
  ChatMessageBubble assistant(SupportMessageEntity{"b", "agent", "Hi", test::secondsAgoIso(5), "system"}, true, true,
                              0);
  // The bubbles are never shown, so isVisible() would be false for their labels. Asking whether a
  // label is hidden, and whether its parent would be visible within the bubble, finds the texts
  // that would appear on screen.
  const auto labels = [](const QWidget& w) {
    QStringList texts;
    for (auto* l : w.findChildren<ThemedLabel*>()) {
      if (!l->isHidden() && l->parentWidget()->isVisibleTo(const_cast<QWidget*>(&w))) texts << l->text();
    }
    return texts;
  };
  QVERIFY(!labels(plain).contains("Assistant"));
  QVERIFY(labels(assistant).contains("Assistant"));
  // The message is five seconds old.
  QCOMPARE(assistant.timeText(), "Just now");
}

// Qt tooltips render a text as markup when it looks like rich text. Beside a plain subject, the
// rows hold tags, an image, an entity with a link, and Qt's own marker tag, which a tooltip set
// without care would interpret.
void TicketDetailPageTest::headerSubjectTooltipIsPlain_data() {
  QTest::addColumn<QString>("subject");
  QTest::newRow("plain") << QStringLiteral("Card deposit failed");
  QTest::newRow("bold tag") << QStringLiteral("<b>URGENT</b> refund");
  QTest::newRow("image") << QStringLiteral("<img src=\"http://evil.example/x.png\"> hi");
  QTest::newRow("entity and link") << QStringLiteral("R&amp;D <a href=\"https://x.example\">click</a>");
  QTest::newRow("qt marker") << QStringLiteral("<qt>styled</qt>");
}

// The subject comes from the backend: its tooltip shows it as typed, never as markup.
void TicketDetailPageTest::headerSubjectTooltipIsPlain() {
  QFETCH(QString, subject);
  SupportTicketEntity ticket;
  ticket.id = "t1";
  ticket.subject = subject;
  TicketHeader header(ticket, {});
  // Compares the text as displayed, so in the entity row the five characters of the ampersand
  // entity must all appear and not a single ampersand.
  QCOMPARE(test::shownToolTip(header.subject()), subject);
}

void TicketDetailPageTest::headerShowsSubjectBadgesAndShortId() {
  SupportTicketEntity ticket;
  ticket.id = "abcdef123";
  ticket.subject = "Card deposit failed";
  ticket.status = TicketStatus::replied;
  ticket.importance = TicketImportance::medium;
  TicketHeader header(ticket, {});
  QCOMPARE(header.height(), TicketHeader::kHeight);
  QCOMPARE(header.subject()->text(), "Card deposit failed");
  QVERIFY(header.subject()->isElided());
  QCOMPARE(header.statusBadge()->text(), "REPLIED");
  QCOMPARE(header.statusBadge()->color(), QColor(0x4C, 0xAF, 0x50));
  QCOMPARE(header.priorityBadge()->text(), "MEDIUM");
  QCOMPARE(header.priorityBadge()->color(), QColor(0xFF, 0x98, 0x00));
  // The short id is "#" and the first six characters: abcdef123 gives #abcdef. An id shorter than
  // that is shown whole, as t1 below.
  QCOMPARE(header.shortId()->text(), "#abcdef");
  ticket.id = "t1";
  // The same header takes a new ticket in place and must refresh its labels.
  header.setTicket(ticket);
  QCOMPARE(header.shortId()->text(), "#t1");
}

void TicketDetailPageTest::replyShowsAtOnceThenTheFetchedThread() {
  ThreadPage p;
  Json fetched = pageTicket();
  fetched["messages"].push_back(pageMessage("m4", "client", "Any news?", 1));
  // The load gets the three messages; the refetch after the reply gets the fourth as well.
  p.backend.server.enqueue("GET", kPageTicketPath, Reply::json(pageTicket()));
  p.backend.server.on("GET", kPageTicketPath, Reply::json(fetched));
  // The 300 ms delay keeps the reply under way long enough to check the optimistic bubble, the
  // disabled button and the spinner.
  p.backend.server.on("POST", kPageTicketPath, Reply::json(Json{{"data", fetched}}).after(300));
  p.open();
  QVERIFY(p.page->currentView() == p.page->loadingView());
  QVERIFY(p.waitThread());
  QCOMPARE(p.bubbleIds(), QStringList({"m1", "m2", "m3"}));

  // The surrounding spaces are trimmed: both the bubble and the request body carry "Any news?".
  p.typeReply("  Any news?  ");
  QTest::mouseClick(p.page->sendButton(), Qt::LeftButton);
  // Read straight after the click without a wait, so the bubble has to appear and the box has to
  // be emptied within the click itself.
  QCOMPARE(p.bubbleIds(), QStringList({"m1", "m2", "m3", "temp"}));
  QCOMPARE(p.page->thread()->bubbles().last()->message().text, "Any news?");
  QCOMPARE(p.page->replyBox()->text(), "");
  QVERIFY(!p.page->sendButton()->isEnabled());
  QVERIFY(p.page->sendSpinner()->isVisible());

  // The fetched thread brings m4, which replaces the temporary bubble and does not stand beside
  // it.
  QVERIFY(QTest::qWaitFor([&] { return p.bubbleIds().last() == "m4"; }, 5000));
  QVERIFY(p.page->sendButton()->isEnabled());
  QVERIFY(!p.page->sendSpinner()->isVisible());
  // Request 0 is the load, request 1 the POST.
  QCOMPARE(json::text(json::find(p.backend.server.requestsTo(kPageTicketPath).at(1).json(), "text")), "Any news?");
}

void TicketDetailPageTest::blankReplySendsNothing() {
  ThreadPage p;
  p.backend.server.on("GET", kPageTicketPath, Reply::json(pageTicket()));
  p.open();
  QVERIFY(p.waitThread());
  p.typeReply("    ");
  QTest::mouseClick(p.page->sendButton(), Qt::LeftButton);
  // Time for a wrongly sent POST to arrive. The count of 1 is the load, and the box keeps its four
  // spaces because nothing was sent.
  QTest::qWait(50);
  QCOMPARE(p.page->replyBox()->text(), "    ");
  QCOMPARE(p.backend.server.countTo(kPageTicketPath), 1);
  QCOMPARE(p.bubbleIds().size(), 3);
}

void TicketDetailPageTest::closedTicketShowsNoticeInsteadOfReplyBox() {
  ThreadPage p;
  p.backend.server.on("GET", kPageTicketPath, Reply::json(pageTicket("CLOSED")));
  p.open();
  QVERIFY(p.waitThread());
  QVERIFY(p.page->closedNotice()->isVisible());
  QCOMPARE(p.page->closedNotice()->text(), "Ticket is closed. You cannot reply to this ticket.");
  // A closed ticket hides the reply bar and shows the notice, but its messages stay readable.
  QVERIFY(!p.page->replyBar()->isVisible());
  QCOMPARE(p.bubbleIds().size(), 3);
}

void TicketDetailPageTest::failedRepliesShowRedSnackBars() {
  ThreadPage p;
  p.backend.server.on("GET", kPageTicketPath, Reply::json(pageTicket()));
  p.backend.server.on("POST", kPageTicketPath, Reply::json(Json{{"message", "Reply rejected"}}, 500));
  p.open();
  QVERIFY(p.waitThread());
  p.typeReply("first");
  p.page->sendReply();
  // The first failure is awaited before the second reply goes out, so that each has its own snack
  // bar. The two texts are equal, and the second must still be announced.
  QVERIFY(QTest::qWaitFor([&] { return p.snackCount() == 1; }, 5000));
  p.typeReply("second");
  p.page->sendReply();
  QVERIFY(QTest::qWaitFor([&] { return p.snackCount() == 2; }, 5000));
  QCOMPARE(p.snacks.first(), "Reply rejected");
  QCOMPARE(SnackBarHost::of(p.window.get())->currentMessage(), std::optional<QString>("Reply rejected"));
  // Both optimistic messages stay in the thread.
  QCOMPARE(p.bubbleIds(), QStringList({"m1", "m2", "m3", "temp", "temp"}));
}

void TicketDetailPageTest::loadFailureShowsOnlyTheMessage() {
  ThreadPage p;
  p.backend.server.on("GET", kPageTicketPath, Reply::json(Json{{"message", "Ticket not found"}}, 404));
  p.open();
  QVERIFY(p.waitThread());
  QVERIFY(p.page->currentView() == p.page->errorLabel());
  QCOMPARE(p.page->errorLabel()->text(), "Ticket not found");
  QCOMPARE(p.page->errorLabel()->textStyle().color, QColor(0xF4, 0x43, 0x36));
  // findChildren also returns hidden widgets, so the send button counts here. A second button
  // would mean that the error view offers an action of its own.
  QVERIFY(p.page->findChildren<QPushButton*>().size() == 1);  // only the thread's send button, hidden
  QVERIFY(!p.page->sendButton()->isVisible());
}

void TicketDetailPageTest::pushesReplaceOrExtendTheThread() {
  ThreadPage p;
  p.backend.server.on("GET", kPageTicketPath, Reply::json(pageTicket()));
  p.open();
  QVERIFY(p.waitThread());
  // The page subscribes on its own; wait for its frame so that the pushes below have a listener.
  QVERIFY(p.backend.server.waitForFrames(1, 5000, kPageSocketPath));

  p.backend.server.push(
      kPageSocketPath,
      Json{{"method", "reply"}, {"ticketId", "t1"}, {"data", {{"message", pageMessage("m9", "agent", "Done.", 1)}}}});
  QVERIFY(QTest::qWaitFor([&] { return p.bubbleIds().size() == 4; }, 5000));
  // The frame carried a message and no ticket, so the header has to keep the subject and status
  // from the load.
  QCOMPARE(p.page->header()->subject()->text(), "Withdrawal to my bank account has been pending for three days");
  QCOMPARE(p.page->header()->statusBadge()->text(), "OPEN");

  // A whole ticket replaces the four messages with m10 and updates the header; its closed status
  // also brings up the notice on a page that was open.
  Json whole = pageTicket("CLOSED");
  whole["subject"] = "Resolved";
  whole["messages"] = Json::array({pageMessage("m10", "agent", "Closing this ticket.", 1)});
  p.backend.server.push(kPageSocketPath, Json{{"method", "update"}, {"data", whole}});
  QVERIFY(QTest::qWaitFor([&] { return p.page->header()->subject()->text() == "Resolved"; }, 5000));
  QCOMPARE(p.bubbleIds(), QStringList({"m10"}));
  QVERIFY(p.page->closedNotice()->isVisible());
}

void TicketDetailPageTest::screens_data() {
  QTest::addColumn<bool>("dark");
  QTest::addColumn<int>("width");
  // Two themes by two widths give four rows, with names such as "dark 700".
  for (bool dark : {false, true}) {
    for (int width : {700, 1400}) {
      QTest::addRow("%s %d", dark ? "dark" : "light", width) << dark << width;
    }
  }
}

void TicketDetailPageTest::screens() {
  QFETCH(bool, dark);
  QFETCH(int, width);
  // Set before the page is built, so that its widgets are created under the theme of the row.
  test::SupportPageWindow::useTheme(dark);
  for (const char* status : {"OPEN", "CLOSED"}) {
    ThreadPage p(width);
    p.backend.server.on("GET", kPageTicketPath, Reply::json(pageTicket(status)));
    p.open();
    QVERIFY(p.waitThread());
    // Bubbles slide into place. Waiting until their offsets are 0 keeps the picture from catching
    // them midway.
    QVERIFY(QTest::qWaitFor(
        [&] {
          for (ChatMessageBubble* b : p.page->thread()->bubbles()) {
            if (b->slideOffset() != 0) return false;
          }
          return true;
        },
        5000));
    const QString name = QStringLiteral("support_thread_") + QString(status).toLower();
    // Checks that the picture was written, not what it shows. With two statuses for each of the
    // four rows, eight pictures are saved.
    QVERIFY(QFileInfo::exists(test::saveScreen(p.window.get(), name + test::SupportPageWindow::suffix(dark, width))));
  }
}

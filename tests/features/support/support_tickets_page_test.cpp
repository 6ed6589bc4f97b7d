/*
 * Drives the support ticket screens against a loopback backend and checks what they show and which
 * requests they send. A screen test builds a DeskPage, gives its server the replies, opens the
 * page, waits until a view is up or nothing is running, and then reads widgets, snack messages and
 * recorded requests. Replies must be set before the page opens, because opening sends the first
 * list request. Search pauses and ticket ages follow a manual clock that the tests move
 * themselves, while waits for answers and sheets run in real time with a limit.
 */
#include "features/support/support_tickets_page_test.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "core/widgets/bottom_sheet.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/content_column.h"
#include "core/widgets/error_widget.h"
#include "core/widgets/line_limited_label.h"
#include "core/widgets/loading_widget.h"
#include "core/widgets/pull_to_refresh.h"
#include "core/widgets/themed_label.h"
#include "features/support/domain/usecases/live_chat_usecase.h"
#include "features/support/presentation/bloc/live_chat_bloc.h"
#include "features/support/presentation/bloc/ticket_detail_bloc.h"
#include "features/support/presentation/pages/create_ticket_page.h"
#include "features/support/presentation/pages/live_chat_page.h"
#include "features/support/presentation/pages/support_tickets_page.h"
#include "features/support/presentation/pages/ticket_detail_page.h"
#include "features/support/presentation/widgets/filter_bottom_sheet.h"
#include "features/support/presentation/widgets/live_chat_fab.h"
#include "features/support/presentation/widgets/support_chip_flow.h"
#include "features/support/presentation/widgets/ticket_card.h"
#include "features/support/presentation/widgets/ticket_header.h"
#include "features/support/support_fixtures.h"
#include "features/support/support_page_fixture.h"
#include "support/screen_checks.h"
#include "support/test_support.h"

using namespace qv;
using backend::Reply;

namespace {

// Listing is a GET and creating a POST on this same path, and a single ticket is read at this path
// plus "/" and its id, so counting requests needs the method as well as the path.
const QString kDeskListPath = QStringLiteral("/api/user/support/ticket");

// Counts back from the test clock rather than the system clock, so ages stay exact however slowly
// the test runs. The time is UTC with milliseconds; a negative number of seconds gives a moment in
// the future.
QString isoBefore(const Clock& clock, qint64 seconds) {
  return QDateTime::fromMSecsSinceEpoch(clock.nowMs() - seconds * 1000, Qt::UTC).toString(Qt::ISODateWithMs);
}

// Filled by position, so the order of the fields is part of the calls below. Callers may stop
// early and get the defaults: {"ticket-1", "Question 1"} is an open TICKET of MEDIUM importance
// with one message, an hour old.
struct DeskTicket {
  QString id;
  QString subject;
  const char* type = "TICKET";
  const char* status = "OPEN";
  const char* importance = "MEDIUM";
  int messages = 1;
  qint64 ageSeconds = 3600;
};

// Starts from the shared ticket fixture and overwrites the fields set here, so whatever else the
// fixture holds stays as it is. The message list is replaced, not added to; zero messages leaves
// an empty array.
Json deskTicketJson(const DeskTicket& d, const Clock& clock) {
  Json t = test::supportTicketJson();
  t["id"] = json::toStd(d.id);
  t["subject"] = json::toStd(d.subject);
  t["type"] = d.type;
  t["status"] = d.status;
  t["importance"] = d.importance;
  t["messages"] = Json::array();
  for (int i = 1; i <= d.messages; ++i) {
    // Odd messages come from the client and even ones from the agent: 3 messages give client,
    // agent, client, so the last one is the client's text.
    const bool agent = i % 2 == 0;
    t["messages"].push_back(test::supportMessageJson(
        nullptr,
        agent ? "Thanks for the details. The transfer was released this morning and should arrive within a day."
              : "I sent a bank transfer on Monday and it still does not show on my trading account.",
        agent ? "agent" : "client"));
  }
  t["updatedAt"] = json::toStd(isoBefore(clock, d.ageSeconds));
  return t;
}

// Four tickets of every kind, as the screens show them.
Json sampleDeskPage(const Clock& clock) {
  // Tests pick rows by position: row 0 is a TICKET with a long id and row 1 the LIVE one, and the
  // subjects and thread replies are matched to this order. A row inserted in front would break
  // them, and a row more changes the counts of 4.
  return Json{
      {"items",
       Json::array({
           deskTicketJson({"c0ffee12-3a4b-4c5d-8e9f-001122334455", "Bank transfer not credited to my live account",
                           "TICKET", "OPEN", "HIGH", 3, 2 * 3600},
                          clock),
           deskTicketJson({"live-7", "Live chat", "LIVE", "PENDING", "LOW", 1, 120}, clock),
           deskTicketJson({"5e1f00aa-77bb-4ccd-9eef-aa55bb66cc77", "How do I change the leverage of a demo account?",
                           "TICKET", "REPLIED", "MEDIUM", 2, 3 * 86400},
                          clock),
           deskTicketJson({"9b7d3c", "Close my old account", "TICKET", "CLOSED", "LOW", 0, 30}, clock),
       })}};
}

// The prefix keeps the ids of one page apart from another's: 3 with "more-" gives more-1 to
// more-3. A count of 20 makes a full page, so a next page can follow; fewer mark the end of the
// list.
Json numberedDeskPage(int count, const Clock& clock, const QString& prefix = QStringLiteral("ticket-")) {
  Json items = Json::array();
  for (int i = 1; i <= count; ++i) {
    items.push_back(deskTicketJson({prefix + QString::number(i), QStringLiteral("Question %1").arg(i)}, clock));
  }
  return Json{{"items", items}};
}

// One window with its backend and ticket page. The factories hold this object's address and the
// page gets the address of its clock, so it must stay where it was built, neither copied nor
// moved, while the page is in use.
struct DeskPage : test::SupportPageWindow {
  SupportTicketsPage* page = nullptr;

  explicit DeskPage(int width = 700, int height = 760) : SupportPageWindow(width, height) {}

  SupportDeskDependencies deps() {
    // Each factory makes its repository over the same backend, so requests of the list, the thread
    // and the chat all land in one server's record. Designated initialisers must keep the order in
    // which the fields are declared.
    return SupportDeskDependencies{
        .ticketsBloc =
            [this] {
              auto repository = test::loopbackSupportRepository(backend);
              return makeStateHolder<SupportTicketsBloc>(std::make_shared<GetSupportTicketsUseCase>(repository),
                                                         std::make_shared<CreateSupportTicketUseCase>(repository));
            },
        .ticketDetailBloc =
            [this] {
              return makeStateHolder<TicketDetailBloc>(test::loopbackSupportRepository(backend), backend.clock);
            },
        .liveChatBloc =
            [this] {
              return makeStateHolder<LiveChatBloc>(
                  std::make_shared<LiveChatUseCase>(test::loopbackSupportRepository(backend)), backend.clock);
            },
        .appName = QStringLiteral("Quovana Dezivoz"),
        .clock = &backend.clock,
    };
  }
  void open() {
    page = new SupportTicketsPage(deps());
    show(page);
  }
  // Handles events until the view is up, or gives up after 5 seconds with false. It passes at once
  // if that view is already showing, so after a second request on the same view it proves nothing
  // by itself; follow it with waitIdle().
  bool waitView(QWidget* view) {
    return QTest::qWaitFor([&] { return page->currentView() == view; }, 5000);
  }
  // Idle means two things at once: no handler of the list bloc is running and no request is on its
  // way. It also holds before work has begun, so a test that expects nothing to be sent must first
  // give the request a chance to start.
  bool waitIdle() {
    return QTest::qWaitFor([&] { return page->bloc().runningHandlers() == 0 && backend.api->requestsInFlight() == 0; },
                           5000);
  }
  // The POST that creates a ticket has the same path, so only GETs count here; otherwise creating
  // one ticket would look like an extra reload.
  QList<backend::RecordedRequest> listRequests() const {
    QList<backend::RecordedRequest> gets;
    for (const auto& r : backend.server.requestsTo(kDeskListPath)) {
      if (r.method == "GET") gets.append(r);
    }
    return gets;
  }
  // "page=1 search=x filter={...}" of list request `index` (the last by default).
  QString query(qsizetype index = -1) const {
    const auto gets = listRequests();
    if (gets.isEmpty()) return {};
    const QUrlQuery& q = gets.at(index < 0 ? gets.size() - 1 : index).query;
    // The parts come in this fixed order whatever their order in the request, and a missing search
    // or filter adds no part at all. Decoding turns the escaped filter back into readable JSON, so
    // tests can compare it as written.
    QStringList parts{"page=" + q.queryItemValue("page")};
    if (q.hasQueryItem("search")) parts << "search=" + q.queryItemValue("search", QUrl::FullyDecoded);
    if (q.hasQueryItem("filter")) parts << "filter=" + q.queryItemValue("filter", QUrl::FullyDecoded);
    return parts.join(' ');
  }
  template <class T>
  T* top() const {
    return qobject_cast<T*>(stack->top());
  }
  FilterBottomSheet* openSheet() {
    QTest::mouseClick(page->filterButton(), Qt::LeftButton);
    // The poll below sets this as soon as the sheet exists, which may be before its entrance has
    // ended; screenshots need a further wait.
    FilterBottomSheet* sheet = nullptr;
    // Null when it never opened; the caller checks.
    (void)QTest::qWaitFor([&] { return (sheet = window->findChild<FilterBottomSheet*>()) != nullptr; }, 2000);
    return sheet;
  }
  // Reads the top right after the click, with no wait, so it counts on the page being pushed while
  // the click is handled. Null if it was not.
  CreateTicketPage* openCreate() {
    QTest::mouseClick(page->createButton(), Qt::LeftButton);
    return top<CreateTicketPage>();
  }
  // The list of page one, then the creation form above it.
  CreateTicketPage* openCreateForm() {
    backend.server.on("GET", kDeskListPath, Reply::json(sampleDeskPage(backend.clock)));
    open();
    return waitView(page->listView()) ? openCreate() : nullptr;
  }
};

// Sends one key at a time, so a test can move the clock between letters. toLatin1() gives 0 for a
// character outside Latin-1, so keep to Latin-1 letters.
void typeKey(QLineEdit* field, QChar c) {
  QTest::keyClick(field, c.toLatin1());
}

}  // namespace

void SupportTicketsPageTest::listsTheTicketsOfPageOne() {
  DeskPage d;
  d.backend.server.on("GET", kDeskListPath, Reply::json(sampleDeskPage(d.backend.clock)));
  d.open();
  // Has to come before the first wait, since the answer replaces the loading view.
  QCOMPARE(d.page->currentView(), d.page->loadingView());
  QVERIFY(d.waitView(d.page->listView()));
  QCOMPARE(d.query(0), QStringLiteral("page=1"));
  QCOMPARE(d.page->cards().size(), 4);
  QStringList subjects;
  for (TicketCard* card : d.page->cards()) subjects << card->subjectLabel()->fullText();
  QCOMPARE(subjects, QStringList({"Bank transfer not credited to my live account", "Live chat",
                                  "How do I change the leverage of a demo account?", "Close my old account"}));
  QVERIFY(!d.page->refreshingRow()->isVisible());
  QVERIFY(d.page->liveChatButton()->isVisible());
}

// The short id is "#" and at most the first 8 characters: c0ffee12-3a4b becomes #c0ffee12, while
// an id of 6 or of exactly 8 shows whole. An empty count stands for a card without a count label.
void SupportTicketsPageTest::cardTexts_data() {
  QTest::addColumn<QString>("id");
  QTest::addColumn<QString>("type");
  QTest::addColumn<int>("messages");
  QTest::addColumn<QString>("shortId");
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("count");
  QTest::newRow("long id, ticket, 3 messages") << "c0ffee12-3a4b"
                                               << "TICKET" << 3 << "#c0ffee12"
                                               << "TICKET"
                                               << "3";
  QTest::newRow("short id shows whole") << "9b7d3c"
                                        << "TICKET" << 1 << "#9b7d3c"
                                        << "TICKET"
                                        << "1";
  QTest::newRow("exactly 8") << "abcdefgh"
                             << "LIVE" << 2 << "#abcdefgh"
                             << "LIVE CHAT"
                             << "2";
  QTest::newRow("no messages: no last line, no count") << "t-1"
                                                       << "TICKET" << 0 << "#t-1"
                                                       << "TICKET"
                                                       << "";
}

void SupportTicketsPageTest::cardTexts() {
  QFETCH(QString, id);
  QFETCH(QString, type);
  QFETCH(int, messages);
  QFETCH(QString, shortId);
  QFETCH(QString, kind);
  QFETCH(QString, count);
  ManualClock clock;
  // The type is mapped back onto a literal because DeskTicket keeps only a pointer to its text.
  const SupportTicketEntity ticket = SupportTicketModel::fromJson(
      deskTicketJson({id, "Subject", type == "LIVE" ? "LIVE" : "TICKET", "REPLIED", "HIGH", messages}, clock));
  TicketCard card(ticket, clock.now(), [] {});
  QCOMPARE(card.shortIdLabel()->text(), shortId);
  QCOMPARE(card.kindBadge()->text(), kind);
  QCOMPARE(card.kindBadge()->color(), kind == "TICKET" ? QColor(0x3B, 0x82, 0xF6) : QColor(0x10, 0xB9, 0x81));
  QCOMPARE(card.look().statusText, QStringLiteral("REPLIED"));
  QCOMPARE(card.look().priorityText, QStringLiteral("HIGH"));
  QCOMPARE(card.countLabel() ? card.countLabel()->text() : QString(), count);
  QCOMPARE(card.lastMessageLabel() != nullptr, messages > 0);
  if (messages > 0) QCOMPARE(card.lastMessageLabel()->fullText(), ticket.messages.last().text);
}

void SupportTicketsPageTest::ageText_data() {
  QTest::addColumn<qint64>("secondsAgo");
  QTest::addColumn<QString>("age");
  QTest::newRow("59 s") << qint64(59) << "Just now";
  QTest::newRow("60 s") << qint64(60) << "1m ago";
  QTest::newRow("3,599 s") << qint64(3599) << "59m ago";
  QTest::newRow("3,600 s") << qint64(3600) << "1h ago";
  QTest::newRow("86,399 s") << qint64(86399) << "23h ago";
  QTest::newRow("86,400 s") << qint64(86400) << "1d ago";
  QTest::newRow("future") << qint64(-7200) << "Just now";
}

void SupportTicketsPageTest::ageText() {
  QFETCH(qint64, secondsAgo);
  QFETCH(QString, age);
  ManualClock clock;
  SupportTicketEntity ticket;
  ticket.updatedAt = clock.now().addSecs(-secondsAgo);
  QCOMPARE(TicketCardLook::of(ticket, clock.now()).age, age);
}

// On the manual clock, b is typed at 0 ms and t at 300, and the wait is 500. At 799 the pause
// after b is long over, but t began it afresh, so nothing has gone out; at 800 (300 + 500) one
// request goes, with both letters.
void SupportTicketsPageTest::searchWaitsForThePauseAfterTheLastEdit() {
  DeskPage d;
  d.backend.server.on("GET", kDeskListPath, Reply::json(sampleDeskPage(d.backend.clock)));
  d.open();
  QVERIFY(d.waitView(d.page->listView()));
  QLineEdit* search = d.page->searchField();
  typeKey(search, 'b');
  d.backend.clock.advance(300);
  typeKey(search, 't');
  d.backend.clock.advance(499);
  QVERIFY(d.waitIdle());
  QCOMPARE(d.listRequests().size(), 1);  // the first load only
  d.backend.clock.advance(1);
  QVERIFY(d.waitView(d.page->listView()));
  QVERIFY(d.waitIdle());
  QCOMPARE(d.listRequests().size(), 2);
  QCOMPARE(d.query(), QStringLiteral("page=1 search=bt"));
  // An edit back to the text of a wait already ended sends only once its own wait ends.
  typeKey(search, 'c');
  // The text goes from bt to btc and back to bt, so the third request repeats the second one's
  // query.
  QTest::keyClick(search, Qt::Key_Backspace);
  d.backend.clock.advance(500);
  QVERIFY(d.waitIdle());
  QCOMPARE(d.listRequests().size(), 3);
  QCOMPARE(d.query(), QStringLiteral("page=1 search=bt"));
}

void SupportTicketsPageTest::clearingTheSearchSendsAtOnce() {
  DeskPage d;
  d.backend.server.on("GET", kDeskListPath, Reply::json(sampleDeskPage(d.backend.clock)));
  d.open();
  QVERIFY(d.waitView(d.page->listView()));
  test::type(d.page->searchField(), QStringLiteral("deposit"));
  QVERIFY(d.page->clearSearchAction()->isVisible());
  // 200 ms is short of the 500 ms pause, so the search for "deposit" is still waiting when the
  // clear comes and must never go out.
  d.backend.clock.advance(200);
  d.page->clearSearchAction()->trigger();
  QCOMPARE(d.page->searchField()->text(), QString());
  QVERIFY(!d.page->clearSearchAction()->isVisible());
  QVERIFY(d.waitIdle());
  QCOMPARE(d.listRequests().size(), 2);
  QCOMPARE(d.query(), QStringLiteral("page=1"));
  // The typing's wait ended with the clear: nothing more goes out.
  d.backend.clock.advance(1000);
  QVERIFY(d.waitIdle());
  QCOMPARE(d.listRequests().size(), 2);
}

// A tap is "status:" or "priority:" and the chip's label, or "Clear". The query is compared as
// text, so the order of the filter's keys counts; the priority travels as "importance", and a
// choice of ALL leaves its key out.
void SupportTicketsPageTest::filterSheetAnswers_data() {
  QTest::addColumn<QStringList>("taps");
  QTest::addColumn<QString>("close");
  QTest::addColumn<QString>("query");  // empty: no request
  QTest::newRow("apply at once") << QStringList{} << "Apply"
                                 << "page=1";
  QTest::newRow("clear then apply") << QStringList{"status:OPEN", "priority:LOW", "Clear"} << "Apply"
                                    << "page=1";
  QTest::newRow("closed and high") << QStringList{"status:CLOSED", "priority:HIGH"} << "Apply"
                                   << R"(page=1 filter={"status":"CLOSED","importance":"HIGH"})";
  QTest::newRow("tapping the chosen chip keeps it") << QStringList{"status:PENDING", "status:PENDING"} << "Apply"
                                                    << R"(page=1 filter={"status":"PENDING"})";
  QTest::newRow("ALL after a choice") << QStringList{"priority:MEDIUM", "priority:ALL"} << "Apply"
                                      << "page=1";
  QTest::newRow("dismissed after taps") << QStringList{"status:CLOSED", "priority:HIGH"} << "Escape"
                                        << "";
}

void SupportTicketsPageTest::filterSheetAnswers() {
  QFETCH(QStringList, taps);
  QFETCH(QString, close);
  QFETCH(QString, query);
  DeskPage d;
  d.backend.server.on("GET", kDeskListPath, Reply::json(sampleDeskPage(d.backend.clock)));
  d.open();
  QVERIFY(d.waitView(d.page->listView()));
  FilterBottomSheet* sheet = d.openSheet();
  QVERIFY(sheet);
  QVERIFY(sheet->statusChip("ALL")->isChosen() && sheet->priorityChip("ALL")->isChosen());
  for (const QString& tap : taps) {
    if (tap == "Clear") {
      QTest::mouseClick(sheet->clearButton(), Qt::LeftButton);
      QVERIFY(sheet->statusChip("ALL")->isChosen() && sheet->priorityChip("ALL")->isChosen());
      continue;
    }
    const QString label = tap.section(':', 1);
    TicketFilterChip* chip = tap.startsWith("status") ? sheet->statusChip(label) : sheet->priorityChip(label);
    QVERIFY2(chip, qPrintable(tap));
    QTest::mouseClick(chip, Qt::LeftButton);
    QVERIFY(chip->isChosen());
  }
  if (close == "Apply") {
    QTest::mouseClick(sheet->applyButton(), Qt::LeftButton);
  } else {
    // A close other than "Apply" ends here; the sheet goes without an answer, so the taps are
    // lost.
    BottomSheet::containing(sheet)->dismiss();
  }
  QVERIFY(QTest::qWaitFor([&] { return d.window->findChild<FilterBottomSheet*>() == nullptr; }, 2000));
  QVERIFY(d.waitIdle());
  // One request is the first load. Apply adds one even when nothing was chosen, and a dismissed
  // sheet adds none.
  QCOMPARE(d.listRequests().size(), query.isEmpty() ? 1 : 2);
  if (!query.isEmpty()) QCOMPARE(d.query(), query);
}

// Requests run 1 for the load, 2 for the search and 3 for the filter. The third has no search part
// although the field goes on showing "bank": the sheet's answer replaces the search instead of
// narrowing it.
void SupportTicketsPageTest::filterFromTheSheetDropsTheSearch() {
  DeskPage d;
  d.backend.server.on("GET", kDeskListPath, Reply::json(sampleDeskPage(d.backend.clock)));
  d.open();
  QVERIFY(d.waitView(d.page->listView()));
  test::type(d.page->searchField(), QStringLiteral("bank"));
  d.backend.clock.advance(500);
  QVERIFY(d.waitIdle());
  QCOMPARE(d.query(), QStringLiteral("page=1 search=bank"));
  FilterBottomSheet* sheet = d.openSheet();
  QVERIFY(sheet);
  // A second opening starts at ALL again, whatever the list is filtered by.
  QTest::mouseClick(sheet->statusChip("REPLIED"), Qt::LeftButton);
  QTest::mouseClick(sheet->applyButton(), Qt::LeftButton);
  // Waits for the request itself, as an idle check could pass before the sheet's answer has set it
  // off.
  QVERIFY(QTest::qWaitFor([&] { return d.listRequests().size() == 3; }, 5000));
  QCOMPARE(d.query(), QStringLiteral(R"(page=1 filter={"status":"REPLIED"})"));
  QCOMPARE(d.page->searchField()->text(), QStringLiteral("bank"));
  sheet = d.openSheet();
  QVERIFY(sheet && sheet->statusChip("ALL")->isChosen());
  BottomSheet::containing(sheet)->dismiss();
}

void SupportTicketsPageTest::scrollingNearTheEndAsksForTheNextPage() {
  DeskPage d(700, 640);
  // Queued replies are used up in order, and the standing reply serves whatever comes after them.
  // Twenty rows are a full page and overflow the low window; a request too many would be answered
  // with "again-" rows and show in the counts.
  d.backend.server.enqueue("GET", kDeskListPath, Reply::json(numberedDeskPage(20, d.backend.clock)));
  // The 200 ms hold page two back, so that the scrolling below happens while it is still on its
  // way.
  d.backend.server.enqueue("GET", kDeskListPath, Reply::json(numberedDeskPage(3, d.backend.clock, "more-")).after(200));
  d.backend.server.on("GET", kDeskListPath, Reply::json(numberedDeskPage(3, d.backend.clock, "again-")));
  d.open();
  QVERIFY(d.waitView(d.page->listView()));
  QScrollBar* bar = d.page->scrollArea()->verticalScrollBar();
  QVERIFY(QTest::qWaitFor([&] { return bar->maximum() > 0; }, 2000));
  // Rounded down to stay under the mark, and rounded up below to reach it: with a maximum of
  // 1,003, 85 % gives 852 and 90 % gives 903, on either side of 902.7.
  bar->setValue(static_cast<int>(bar->maximum() * 0.85));
  QVERIFY(d.waitIdle());
  QCOMPARE(d.listRequests().size(), 1);
  // A few wheel notches past 90 % while the next page is on its way ask for it once.
  bar->setValue(static_cast<int>(std::ceil(bar->maximum() * 0.9)));
  bar->setValue(static_cast<int>(std::ceil(bar->maximum() * 0.95)));
  bar->setValue(bar->maximum());
  QVERIFY(QTest::qWaitFor([&] { return d.page->cards().size() == 23; }, 5000));
  QVERIFY(d.waitIdle());
  QCOMPARE(d.listRequests().size(), 2);
  QCOMPARE(d.query(), QStringLiteral("page=2"));
  QCOMPARE(d.page->cards().last()->ticket().id, QStringLiteral("more-3"));
  // Fewer than 20 came: the end is reached and scrolling asks for nothing more.
  QVERIFY(QTest::qWaitFor([&] { return bar->maximum() > 0; }, 2000));
  bar->setValue(bar->maximum());
  QVERIFY(d.waitIdle());
  QCOMPARE(d.listRequests().size(), 2);
}

// There is no standing reply, so the three answers must be used in this order: empty list, four
// rows, failure. An extra request anywhere would shift the rest.
void SupportTicketsPageTest::listViewsByState() {
  DeskPage d;
  d.backend.server.enqueue("GET", kDeskListPath, Reply::json(Json{{"items", Json::array()}}));
  d.backend.server.enqueue("GET", kDeskListPath, Reply::json(sampleDeskPage(d.backend.clock)));
  d.backend.server.enqueue("GET", kDeskListPath, Reply::json(Json{{"message", "Maintenance"}}, 503));
  d.open();
  QVERIFY(d.waitView(d.page->emptyView()));
  QVERIFY(d.page->emptyCreateButton()->isVisible());

  // Pulling down refreshes; the rows come back.
  d.page->pullToRefresh()->refresh();
  QVERIFY(d.waitView(d.page->listView()));
  QVERIFY(d.waitIdle());
  QCOMPARE(d.page->cards().size(), 4);
  QVERIFY(!d.page->pullToRefresh()->isRefreshing());  // the pull ends at once

  // A failed refresh keeps the rows, with no message.
  d.page->bloc().add(RefreshSupportTicketsRequested{});
  QVERIFY(d.waitIdle());
  // The state is an error, yet the view stays on the rows. The error view is what a failed first
  // load shows, when there are no rows to keep.
  QVERIFY(std::holds_alternative<SupportTicketsError>(d.page->bloc().state()));
  QCOMPARE(d.page->currentView(), d.page->listView());
  QCOMPARE(d.page->cards().size(), 4);
  QCOMPARE(d.snackCount(), 0);
}

void SupportTicketsPageTest::retryAfterAFailedFirstLoadLoadsWithoutFilters() {
  DeskPage d;
  d.backend.server.enqueue("GET", kDeskListPath, Reply::json(Json{{"message", "Maintenance"}}, 503));
  d.backend.server.on("GET", kDeskListPath, Reply::json(sampleDeskPage(d.backend.clock)));
  d.open();
  QVERIFY(d.waitView(d.page->errorView()));
  QVERIFY(!d.page->errorView()->messageLabel()->text().isEmpty());
  QTest::mouseClick(d.page->errorView()->retryButton(), Qt::LeftButton);
  QVERIFY(d.waitView(d.page->listView()));
  QCOMPARE(d.listRequests().size(), 2);
  QCOMPARE(d.query(), QStringLiteral("page=1"));
}

void SupportTicketsPageTest::rowsOpenLiveChatOrTheThread() {
  DeskPage d;
  const Json page = sampleDeskPage(d.backend.clock);
  d.backend.server.on("GET", kDeskListPath, Reply::json(page));
  d.backend.server.on("GET", kDeskListPath + "/live-7", Reply::json(page["items"][1]));
  d.backend.server.on("GET", kDeskListPath + "/c0ffee12-3a4b-4c5d-8e9f-001122334455", Reply::json(page["items"][0]));
  d.open();
  QVERIFY(d.waitView(d.page->listView()));

  // The type picks the page: row 1 is LIVE and opens the chat, row 0 is a TICKET and opens the
  // thread. Each loads its ticket by id from its own path, which the list count does not include.
  QTest::mouseClick(d.page->cards().at(1), Qt::LeftButton);
  auto* chat = d.top<LiveChatPage>();
  QVERIFY(chat);
  QVERIFY(QTest::qWaitFor([&] { return d.backend.server.countTo(kDeskListPath + "/live-7") == 1; }, 5000));
  QVERIFY(d.stack->pop());

  QTest::mouseClick(d.page->cards().at(0), Qt::LeftButton);
  auto* thread = d.top<TicketDetailPage>();
  QVERIFY(thread);
  QVERIFY(QTest::qWaitFor([&] { return thread->currentView() != thread->loadingView(); }, 5000));
  QCOMPARE(d.backend.server.countTo(kDeskListPath + "/c0ffee12-3a4b-4c5d-8e9f-001122334455"), 1);
  QVERIFY(d.stack->pop());
  QVERIFY(d.waitIdle());
  QCOMPARE(d.listRequests().size(), 1);  // nothing refreshes on return
}

void SupportTicketsPageTest::creatingATicketClosesTheFormAndRefreshes() {
  DeskPage d;
  d.backend.server.on("GET", kDeskListPath, Reply::json(sampleDeskPage(d.backend.clock)));
  Json created = deskTicketJson({"new-1", "Withdrawal limit question"}, d.backend.clock);
  d.backend.server.on("POST", kDeskListPath, Reply::json(created));
  d.open();
  QVERIFY(d.waitView(d.page->listView()));
  CreateTicketPage* form = d.openCreate();
  QVERIFY(form);
  // Blanks around the subject and the line break after the message are left out of what is sent.
  test::type(form->subjectField(), QStringLiteral("  Withdrawal limit question "));
  form->priorityBox()->setCurrentIndex(2);
  test::type(form->tagField(), QStringLiteral("limits"));
  QTest::keyClick(form->tagField(), Qt::Key_Return);
  test::type(form->tagField(), QStringLiteral("withdrawal"));
  QTest::mouseClick(form->addTagButton(), Qt::LeftButton);
  form->messageField()->setPlainText(QStringLiteral("What is the daily withdrawal limit?\n"));
  QTest::mouseClick(form->createButton(), Qt::LeftButton);
  // Checked before events are handled again, while the answer cannot have closed the form yet.
  QVERIFY(!form->createButton()->isEnabled());
  QVERIFY(form->spinner()->isVisible());

  QVERIFY(QTest::qWaitFor([&] { return d.stack->top() == d.page; }, 5000));
  // Request 0 is the first list load and request 1 the POST; the reload comes after it.
  const Json sent = d.backend.server.requestsTo(kDeskListPath).at(1).json();
  // Compared as text, so the order of the keys and of the tags matters. Item 2 of the priority box
  // is sent as HIGH.
  QCOMPARE(QString::fromStdString(sent.dump()),
           QStringLiteral(R"({"subject":"Withdrawal limit question","message":"What is the daily withdrawal limit?",)"
                          R"("importance":"HIGH","tags":["limits","withdrawal"]})"));
  // At least two, not exactly two: the test asks for a reload without filters but allows more than
  // one.
  QVERIFY(QTest::qWaitFor([&] { return d.listRequests().size() >= 2; }, 5000));
  QVERIFY(d.waitIdle());
  QCOMPARE(d.query(), QStringLiteral("page=1"));
  QCOMPARE(d.snacks.value(0), QStringLiteral("Ticket created successfully: Withdrawal limit question"));
}

// Lengths are taken after trimming: " Help " counts 4, one short of 5, and three blanks count as
// no message rather than a short one. "Too short" is 9 characters, one short of 10.
void SupportTicketsPageTest::creationFormChecksOnlyOnPress() {
  DeskPage d;
  d.backend.server.on("GET", kDeskListPath, Reply::json(sampleDeskPage(d.backend.clock)));
  d.open();
  CreateTicketPage* form = d.openCreate();
  QVERIFY(form);
  test::type(form->subjectField(), QStringLiteral(" Help "));
  QVERIFY(!form->subjectError()->isVisible());  // nothing while typing
  form->messageField()->setPlainText(QStringLiteral("   "));
  QTest::mouseClick(form->createButton(), Qt::LeftButton);
  QVERIFY(form->subjectError()->isVisible());
  QCOMPARE(form->subjectError()->text(), QStringLiteral("Subject must be at least 5 characters"));
  QCOMPARE(form->messageError()->text(), QStringLiteral("Message is required"));
  // Messages stay until the next press.
  form->subjectField()->setText(QStringLiteral("Help me"));
  QVERIFY(form->subjectError()->isVisible());
  form->messageField()->setPlainText(QStringLiteral("Too short"));
  QTest::mouseClick(form->createButton(), Qt::LeftButton);
  QVERIFY(!form->subjectError()->isVisible());
  QCOMPARE(form->messageError()->text(), QStringLiteral("Message must be at least 10 characters"));
  QVERIFY(form->createButton()->isEnabled());
  QVERIFY(d.waitIdle());
  QCOMPARE(d.backend.server.requestsTo(kDeskListPath).size(), 1);  // nothing posted
}

void SupportTicketsPageTest::creationFormTags() {
  DeskPage d;
  d.backend.server.on("GET", kDeskListPath, Reply::json(Json{{"items", Json::array()}}));
  d.open();
  CreateTicketPage* form = d.openCreate();
  QVERIFY(form);
  // Reads the tags from the chips' accessible names, so this checks what is on screen;
  // form().tags() at the end checks the data behind it.
  const auto shownTags = [&] {
    QStringList tags;
    for (QWidget* chip : form->tagChips()->chips()) tags << chip->accessibleName();
    return tags;
  };
  test::type(form->tagField(), QStringLiteral("   "));
  QTest::keyClick(form->tagField(), Qt::Key_Return);
  QCOMPARE(shownTags(), QStringList());
  form->tagField()->setText(QStringLiteral(" billing "));
  QTest::mouseClick(form->addTagButton(), Qt::LeftButton);
  QCOMPARE(form->tagField()->text(), QString());
  // Tags are compared after trimming and with their case: "billing" repeats " billing " and is
  // refused, while "Billing" is a new tag.
  form->tagField()->setText(QStringLiteral("billing"));
  QTest::mouseClick(form->addTagButton(), Qt::LeftButton);
  QCOMPARE(form->tagField()->text(), QStringLiteral("billing"));  // the duplicate stays in the field
  form->tagField()->setText(QStringLiteral("Billing"));
  QTest::mouseClick(form->addTagButton(), Qt::LeftButton);
  QCOMPARE(shownTags(), QStringList({"billing", "Billing"}));
  QVERIFY(form->tagChips()->isVisible());
  auto* remove = form->tagChips()->chips().first()->findChild<QToolButton*>();
  QVERIFY(remove);
  QTest::mouseClick(remove, Qt::LeftButton);
  QCOMPARE(shownTags(), QStringList({"Billing"}));
  QCOMPARE(form->form().tags(), QStringList({"Billing"}));
}

void SupportTicketsPageTest::failedCreationKeepsTheForm() {
  DeskPage d;
  d.backend.server.on("GET", kDeskListPath, Reply::json(sampleDeskPage(d.backend.clock)));
  Reply slow = Reply::json(Json{{"message", "Too many open tickets"}}, 429);
  // Keeps the answer away long enough for the second submit() below to meet the first one still
  // under way.
  slow.delayMs = 100;
  d.backend.server.on("POST", kDeskListPath, slow);
  d.open();
  CreateTicketPage* form = d.openCreate();
  QVERIFY(form);
  form->subjectField()->setText(QStringLiteral("Swap fees on gold"));
  form->messageField()->setPlainText(QStringLiteral("Why was I charged a swap on XAUUSD?"));
  QTest::mouseClick(form->createButton(), Qt::LeftButton);
  // Called directly, because the button is disabled by now and would not take a click.
  form->submit();  // a second press while one is under way does nothing
  QVERIFY(QTest::qWaitFor([&] { return form->createButton()->isEnabled(); }, 5000));
  // All requests on the path less the GETs leaves the POSTs: just one.
  QCOMPARE(d.backend.server.requestsTo(kDeskListPath).size() - d.listRequests().size(), 1);
  QCOMPARE(d.stack->top(), form);
  QCOMPARE(form->subjectField()->text(), QStringLiteral("Swap fees on gold"));
  QCOMPARE(form->createButton()->text(), QStringLiteral("Create Ticket"));
  QVERIFY(!form->spinner()->isVisible());
  QCOMPARE(d.snacks.size(), 1);
  QVERIFY2(d.snacks.first().startsWith("Error: "), qPrintable(d.snacks.first()));
}

void SupportTicketsPageTest::backFromTheFormRefreshesNothing() {
  DeskPage d;
  d.backend.server.on("GET", kDeskListPath, Reply::json(sampleDeskPage(d.backend.clock)));
  d.open();
  QVERIFY(d.waitView(d.page->listView()));
  CreateTicketPage* form = d.openCreate();
  QVERIFY(form);
  QTest::mouseClick(form->backButton(), Qt::LeftButton);
  QCOMPARE(d.stack->top(), d.page);
  // An idle check alone could pass before an unwanted reload has begun; this gives one 50 ms to
  // start.
  QTest::qWait(50);
  QVERIFY(d.waitIdle());
  QCOMPARE(d.listRequests().size(), 1);
}

void SupportTicketsPageTest::screens_data() {
  QTest::addColumn<bool>("dark");
  QTest::addColumn<int>("width");
  for (bool dark : {false, true}) {
    for (int width : {700, 1400}) {
      QTest::newRow(qPrintable(test::SupportPageWindow::suffix(dark, width))) << dark << width;
    }
  }
}

void SupportTicketsPageTest::screens() {
  QFETCH(bool, dark);
  QFETCH(int, width);
  test::SupportPageWindow::useTheme(dark);
  const QString suffix = test::SupportPageWindow::suffix(dark, width);
  DeskPage d(width, 820);
  // One answer per list view, taken in order: rows at opening, then an empty list and a failure
  // for the two loads asked for below. Dismissing the sheet sends nothing, so it takes no answer
  // from the queue.
  d.backend.server.enqueue("GET", kDeskListPath, Reply::json(sampleDeskPage(d.backend.clock)));
  d.backend.server.enqueue("GET", kDeskListPath, Reply::json(Json{{"items", Json::array()}}));
  d.backend.server.enqueue("GET", kDeskListPath, Reply::json(Json{{"message", "Service unavailable"}}, 503));
  d.open();
  QVERIFY(d.waitView(d.page->listView()));
  test::saveScreen(d.window.get(), "support_tickets_list" + suffix);

  FilterBottomSheet* sheet = d.openSheet();
  QVERIFY(sheet);
  QTest::mouseClick(sheet->statusChip("CLOSED"), Qt::LeftButton);
  QTest::mouseClick(sheet->priorityChip("HIGH"), Qt::LeftButton);
  QTest::qWait(250);  // the sheet's entrance
  test::saveScreen(d.window.get(), "support_tickets_filter_sheet" + suffix);
  BottomSheet::containing(sheet)->dismiss();
  QVERIFY(QTest::qWaitFor([&] { return d.window->findChild<FilterBottomSheet*>() == nullptr; }, 2000));

  d.page->bloc().add(LoadSupportTicketsRequested{});
  QVERIFY(d.waitView(d.page->emptyView()));
  test::saveScreen(d.window.get(), "support_tickets_empty" + suffix);
  d.page->bloc().add(LoadSupportTicketsRequested{});
  QVERIFY(d.waitView(d.page->errorView()));
  test::saveScreen(d.window.get(), "support_tickets_error" + suffix);

  CreateTicketPage* form = d.openCreate();
  QVERIFY(form);
  // "Help" (4 of 5 characters) and "Declined" below (8 of 10) both fall short, so the press shows
  // both messages and sends nothing.
  form->subjectField()->setText(QStringLiteral("Help"));
  form->priorityBox()->setCurrentIndex(1);
  form->tagField()->setText(QStringLiteral("deposit"));
  form->addTag();
  form->tagField()->setText(QStringLiteral("card"));
  form->addTag();
  form->messageField()->setPlainText(QStringLiteral("Declined"));
  QTest::mouseClick(form->createButton(), Qt::LeftButton);
  test::saveScreen(d.window.get(), "support_create_ticket_errors" + suffix);
  QVERIFY(d.waitIdle());
}

void SupportTicketsPageTest::createFormKeepsItsColumn_data() {
  test::addDesktopScreenRows();
}

// The form keeps the content width of the other forms in wide windows, each field
// holds a whole line, and "Create Ticket" stays where it is while tags are added
// (even when they wrap onto a second line), so the pointer finds it where it was.
void SupportTicketsPageTest::createFormKeepsItsColumn() {
  QFETCH(QSize, window);
  QFETCH(bool, dark);
  test::SupportPageWindow::useTheme(dark);
  DeskPage d(window.width(), window.height());
  CreateTicketPage* form = d.openCreateForm();
  QVERIFY(form);
  QCoreApplication::processEvents();
  for (QWidget* field : std::initializer_list<QWidget*>{form->subjectField(), form->priorityBox(), form->messageField(),
                                                        form->createButton()}) {
    QVERIFY2(field->width() <= kContentMaxWidth,
             qPrintable(QStringLiteral("%1 is %2 px wide").arg(field->objectName()).arg(field->width())));
  }
  QCOMPARE(form->createButton()->height(), CreateTicketPage::kButtonHeight);
  const QStringList clipped = test::clippedLineFields(form);
  QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
  // The button's place in window coordinates, so a shift of any parent in between shows as well.
  const auto buttonAt = [&] {
    return QRect(form->createButton()->mapTo(d.window.get(), QPoint(0, 0)), form->createButton()->size());
  };
  const QRect before = buttonAt();
  QVERIFY(d.window->rect().contains(before));
  form->subjectField()->setText(QStringLiteral("Card deposit not credited"));
  for (const QString tag : {"deposit", "card", "visa", "pending", "urgent", "account", "funding", "refund", "statement",
                            "verification", "payout", "gateway"}) {
    test::type(form->tagField(), tag);
    QTest::mouseClick(form->addTagButton(), Qt::LeftButton);
    // The new chip's layout must be done before the comparison, or a late move of the button would
    // go unseen.
    QCoreApplication::processEvents();
    QCOMPARE(buttonAt(), before);
  }
  QCOMPARE(form->form().tags().size(), 12);
  // One line of chips is about one chip high; two lines are two chips plus the gap between them,
  // hence strictly more than double.
  QVERIFY(form->tagChips()->height() > 2 * form->tagChips()->chips().first()->height());  // two lines of chips
  form->messageField()->setPlainText(QStringLiteral("My card deposit of $250 has been pending since this morning."));
  test::saveScreen(d.window.get(), test::desktopScreenName(QStringLiteral("support_create_ticket"), window, dark));
}

void SupportTicketsPageTest::priorityDropDownShowsItsArrowAndColours_data() {
  test::addDesktopScreenRows();
}

// The priority is a drop-down at a glance (its arrow), and in its open list the
// row under the keys is highlighted whole, its icon included, with the label
// still in its priority's colour.
void SupportTicketsPageTest::priorityDropDownShowsItsArrowAndColours() {
  QFETCH(QSize, window);
  QFETCH(bool, dark);
  test::SupportPageWindow::useTheme(dark);
  DeskPage d(window.width(), window.height());
  CreateTicketPage* form = d.openCreateForm();
  QVERIFY(form);
  d.window->activateWindow();
  // An inactive window may be painted with another highlight colour and may not take the keys, so
  // the test goes on only once the window is active.
  QVERIFY(QTest::qWaitForWindowActive(d.window.get()));
  const QStringList plain = test::dropDownsWithoutArrow(form);
  QVERIFY2(plain.isEmpty(), qPrintable(plain.join(QStringLiteral("; "))));
  test::saveScreen(d.window.get(),
                   test::desktopScreenName(QStringLiteral("support_create_ticket_priority"), window, dark));

  QComboBox* priority = form->priorityBox();
  QTest::mouseClick(priority, Qt::LeftButton);
  QAbstractItemView* list = priority->view();
  QVERIFY(test::waitUntil([&] { return list->isVisible(); }));
  // Two steps down from the first row reach row 2, which is HIGH.
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Down);
  const QModelIndex high = priority->model()->index(2, 0);
  QCOMPARE(list->currentIndex(), high);
  QCoreApplication::processEvents();
  test::saveScreen(list->window(),
                   test::desktopScreenName(QStringLiteral("support_create_ticket_priority_list"), window, dark));
  // Picture and row are both taken while the list is still open. The rectangles below serve as
  // pixel positions in this picture, which holds at a device pixel ratio of 1.
  const QImage rows = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect row = list->visualRect(high);
  priority->hidePopup();
  // Behind the icon (the row's first 40 px) lies the same highlight as behind the label's right.
  const QRect iconPart(row.left() + 1, row.top() + 1, 40, row.height() - 2);
  // Both strips leave out one pixel row at top and bottom. In a row from x = 0 to 299 the icon
  // strip covers 1 to 40 and this one 239 to 297, near the right edge.
  const QRect farPart(row.right() - 60, row.top() + 1, 59, row.height() - 2);
  const QColor highlight = test::dominantColor(rows, farPart);
  const QColor behindIcon = test::dominantColor(rows, iconPart);
  QVERIFY2(behindIcon == highlight,
           qPrintable(QStringLiteral("behind the icon %1, the highlight %2").arg(behindIcon.name(), highlight.name())));
  // Without this, a list that highlights nothing would pass the check above, as both strips would
  // have the same plain background.
  QVERIFY(test::contrastRatio(highlight, test::dominantColor(rows, list->visualRect(priority->model()->index(0, 0)))) >
          1.05);
  // The label is inked in red, the colour of HIGH.
  const QRect labelPart(row.left() + 40, row.top(), row.width() / 2, row.height());
  // Starts at the background, with a contrast of 1, and keeps the pixel that stands out most. That
  // picks the full colour of the strokes rather than the blended pixels at their edges.
  QColor ink = highlight;
  for (int y = labelPart.top(); y <= labelPart.bottom(); ++y) {
    for (int x = labelPart.left(); x <= labelPart.right(); ++x) {
      const QColor pixel = QColor::fromRgb(rows.pixel(x, y));
      if (test::contrastRatio(pixel, highlight) > test::contrastRatio(ink, highlight)) ink = pixel;
    }
  }
  const QColor red = ticketImportanceColor(TicketImportance::high);
  // Contrast only compares brightness, so a green as bright as the red would pass it; the hue,
  // within 12 degrees, settles the colour.
  QVERIFY2(test::contrastRatio(ink, red) < 1.2 && std::abs(ink.hue() - red.hue()) < 12,
           qPrintable(QStringLiteral("HIGH inked in %1, its colour %2").arg(ink.name(), red.name())));
}

void SupportTicketsPageTest::searchFieldKeepsItsLine_data() {
  test::addDesktopScreenRows();
}

// The search box holds a whole line of its text, descenders (g, j, p) and all,
// empty with its hint and with a search typed, beside the list and the empty view.
void SupportTicketsPageTest::searchFieldKeepsItsLine() {
  QFETCH(QSize, window);
  QFETCH(bool, dark);
  test::SupportPageWindow::useTheme(dark);
  DeskPage d(window.width(), window.height());
  // Page one has rows and the search gets the standing empty reply, so one window meets both
  // views.
  d.backend.server.enqueue("GET", kDeskListPath, Reply::json(sampleDeskPage(d.backend.clock)));
  d.backend.server.on("GET", kDeskListPath, Reply::json(Json{{"items", Json::array()}}));
  d.open();
  QVERIFY(d.waitView(d.page->listView()));
  QStringList clipped = test::clippedLineFields(d.page);
  QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
  test::saveScreen(d.window.get(), test::desktopScreenName(QStringLiteral("support_tickets_search"), window, dark));

  // The text has g, p, y and j, whose tails are the first to be cut off in a field that is too
  // low.
  test::type(d.page->searchField(), QStringLiteral("pending gateway deposit, jpy"));
  d.backend.clock.advance(500);
  QVERIFY(d.waitView(d.page->emptyView()));
  QCOMPARE(d.query(), QStringLiteral("page=1 search=pending gateway deposit, jpy"));
  clipped = test::clippedLineFields(d.page);
  QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
  test::saveScreen(d.window.get(),
                   test::desktopScreenName(QStringLiteral("support_tickets_search_typed"), window, dark));
  QVERIFY(d.waitIdle());
}

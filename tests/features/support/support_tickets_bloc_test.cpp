/*
 * Drives the ticket list bloc over a loopback HTTP backend and checks two things: the states it
 * emits, written as short strings, and the list requests it sends. A test first scripts the
 * server: enqueue() gives replies that are used once, in order, and on() gives the reply for
 * requests after those. It then adds events through the harness, waits until the chain of events
 * has ended and compares. Many expectations rest on a page size of 20, where a shorter page marks
 * the end of the list. The last two tests check the form for a new ticket and need neither server
 * nor bloc.
 */
#include "features/support/support_tickets_bloc_test.h"

#include <QTest>

#include "features/support/presentation/bloc/support_tickets_bloc.h"
#include "features/support/presentation/models/create_ticket_form.h"
#include "features/support/support_fixtures.h"
#include "features/support/support_repository_fixture.h"
#include "support/state_recorder.h"

// Lets QTest::addColumn and QFETCH carry this event in a data table. The macro has to stand
// outside any namespace and before the first such use.
Q_DECLARE_METATYPE(qv::FilterSupportTicketsRequested)

using namespace qv;
using backend::Reply;

namespace {

// Listing and creating share this path and differ only in the method, so code that counts list
// requests must filter by GET.
const QString kTicketListPath = QStringLiteral("/api/user/support/ticket");

// "Loading", "Created(subject)", "Error(text; n)" or
// "Loaded(n[ max][ refreshing][ search=..][ status=..][ importance=..])".
QString describeTickets(const SupportTicketsState& state) {
  if (std::holds_alternative<SupportTicketsInitial>(state)) return QStringLiteral("Initial");
  if (std::holds_alternative<SupportTicketsLoading>(state)) return QStringLiteral("Loading");
  if (const auto* c = std::get_if<SupportTicketCreated>(&state)) return "Created(" + c->ticket.subject + ")";
  if (const auto* e = std::get_if<SupportTicketsError>(&state)) {
    return QStringLiteral("Error(%1; %2)").arg(e->message).arg(e->tickets.size());
  }
  // The remaining case. Should the state gain another alternative, std::get throws here instead of
  // describing it wrongly.
  const auto& l = std::get<SupportTicketsLoaded>(state);
  QString text = QStringLiteral("Loaded(%1").arg(l.tickets.size());
  if (l.hasReachedMax) text += QStringLiteral(" max");
  if (l.isRefreshing) text += QStringLiteral(" refreshing");
  if (l.search) text += " search=" + *l.search;
  if (l.status) text += " status=" + ticketStatusWireName(*l.status);
  if (l.importance) text += " importance=" + ticketImportanceWireName(*l.importance);
  return text + ")";
}

// `count` tickets "<prefix>1".. as the list endpoint answers them.
Json ticketPage(int count, const QString& prefix = QStringLiteral("t")) {
  // Starts as an array so that a count of 0 answers "items": [] and not null. Only the ids differ
  // between tickets: ticketPage(2, "n") gives n1 and n2.
  Json items = Json::array();
  for (int i = 1; i <= count; ++i) {
    Json t = test::supportTicketJson();
    t["id"] = json::toStd(prefix + QString::number(i));
    items.push_back(t);
  }
  return Json{{"items", items}};
}

// Tests that use this check the kind of state and its ticket count, not the error text.
Reply serverError() {
  return Reply::json(Json{{"message", "Database unavailable"}}, 500);
}

// One backend, one bloc on it and a recorder of the bloc's states. The backend is declared first,
// so it outlives the other two.
struct TicketListHarness {
  test::BackendFixture backend;
  std::shared_ptr<SupportTicketsBloc> bloc;
  std::unique_ptr<test::StateRecorder<SupportTicketsBloc>> recorder;

  TicketListHarness() {
    auto repository = test::loopbackSupportRepository(backend);
    bloc = makeStateHolder<SupportTicketsBloc>(std::make_shared<GetSupportTicketsUseCase>(repository),
                                               std::make_shared<CreateSupportTicketUseCase>(repository));
    // Attached before any event is added, so a test sees the states from its first event on.
    recorder = std::make_unique<test::StateRecorder<SupportTicketsBloc>>(*bloc, describeTickets);
  }
  // The recorder refers to the bloc and so goes first. The wait then lets open requests finish
  // while the backend is still there to answer them.
  ~TicketListHarness() {
    recorder.reset();
    bloc.reset();
    QTRY_COMPARE_WITH_TIMEOUT(backend.api->requestsInFlight(), 0, 5000);
  }

  // Returns the states recorded since the last call, so a test compares only what its latest
  // events caused.
  QStringList settle() {
    // A handler may add the next event just as it ends: wait for the whole chain.
    recorder->waitIdle();
    QTest::qWait(20);
    recorder->waitIdle();
    return recorder->take();
  }
  // Returns only when the event's whole chain is over. Events that must overlap go straight to
  // bloc->add() instead.
  QStringList run(SupportTicketsEvent event) {
    bloc->add(std::move(event));
    return settle();
  }
  // Leaves out the POST of a create, which goes to the same path.
  QList<backend::RecordedRequest> listRequests() const {
    QList<backend::RecordedRequest> gets;
    for (const auto& r : backend.server.requestsTo(kTicketListPath)) {
      if (r.method == "GET") gets.append(r);
    }
    return gets;
  }
  // "page=2 search=x filter={...}" of the last list request.
  QString lastQuery() const {
    const auto gets = listRequests();
    if (gets.isEmpty()) return {};
    const QUrlQuery& q = gets.last().query;
    // The page is written even when the request has none, which then shows as a bare "page=".
    // Search and filter appear only if sent, so a dropped filter can be told from an empty one.
    QStringList parts{"page=" + q.queryItemValue("page")};
    // Full decoding turns escaped delimiters back as well: a%26b reads as a&b, which the default
    // decoding may leave escaped.
    if (q.hasQueryItem("search")) parts << "search=" + q.queryItemValue("search", QUrl::FullyDecoded);
    if (q.hasQueryItem("filter")) parts << "filter=" + q.queryItemValue("filter", QUrl::FullyDecoded);
    return parts.join(' ');
  }
};

}  // namespace

void SupportTicketsBlocTest::fullPageThenEmptyPageReachesTheEnd() {
  TicketListHarness h;
  h.backend.server.enqueue("GET", kTicketListPath, Reply::json(ticketPage(20)));
  h.backend.server.enqueue("GET", kTicketListPath, Reply::json(ticketPage(0)));
  // Exactly 20 rows do not tell whether more follow, so the end mark is still missing.
  QCOMPARE(h.run(LoadSupportTicketsRequested{}), QStringList({"Loading", "Loaded(20)"}));
  QCOMPARE(h.bloc->currentPage(), 1);

  h.bloc->loadMoreTickets();
  // The empty page keeps the 20 rows and sets the end mark, without a Loading state in between. It
  // still counts as a page, so currentPage becomes 2.
  QCOMPARE(h.settle(), QStringList({"Loaded(20 max)"}));
  QCOMPARE(h.lastQuery(), QStringLiteral("page=2"));
  QCOMPARE(h.bloc->currentPage(), 2);
  QCOMPARE(std::get<SupportTicketsLoaded>(h.bloc->state()).tickets.first().id, QStringLiteral("t1"));
}

// The expected number includes the first load. A page of 19 is short, so loading more sends
// nothing and the count stays 1; a page of 20 allows one more request, which makes 2.
void SupportTicketsBlocTest::loadMoreOnlyWhileLoadedAndNotAtTheEnd_data() {
  QTest::addColumn<QString>("setup");
  QTest::addColumn<int>("expectedRequests");
  QTest::newRow("initial") << "none" << 0;
  QTest::newRow("failed first load") << "error" << 1;
  QTest::newRow("short first page") << "short" << 1;
  QTest::newRow("full first page") << "full" << 2;
}

void SupportTicketsBlocTest::loadMoreOnlyWhileLoadedAndNotAtTheEnd() {
  QFETCH(QString, setup);
  QFETCH(int, expectedRequests);
  TicketListHarness h;
  if (setup == "error") h.backend.server.enqueue("GET", kTicketListPath, serverError());
  if (setup == "short") h.backend.server.enqueue("GET", kTicketListPath, Reply::json(ticketPage(19)));
  if (setup == "full") h.backend.server.enqueue("GET", kTicketListPath, Reply::json(ticketPage(20)));
  // Answers whatever comes after the queued reply, so a request that should not be sent would
  // succeed and show up in the count.
  h.backend.server.on("GET", kTicketListPath, Reply::json(ticketPage(3, "more")));
  if (setup != "none") h.run(LoadSupportTicketsRequested{});

  h.bloc->loadMoreTickets();
  h.settle();
  QCOMPARE(h.listRequests().size(), expectedRequests);
}

void SupportTicketsBlocTest::failuresKeepTheTicketsShownBefore() {
  TicketListHarness h;
  h.backend.server.enqueue("GET", kTicketListPath, serverError());
  const QStringList firstLoad = h.run(LoadSupportTicketsRequested{});
  // With nothing shown before, the error carries no tickets.
  QCOMPARE(firstLoad.size(), 2);
  QCOMPARE(firstLoad.first(), QStringLiteral("Loading"));
  QVERIFY2(firstLoad.last().startsWith("Error(") && firstLoad.last().endsWith("; 0)"), qPrintable(firstLoad.last()));

  h.backend.server.enqueue("GET", kTicketListPath, Reply::json(ticketPage(4)));
  h.backend.server.enqueue("GET", kTicketListPath, serverError());
  QCOMPARE(h.run(LoadSupportTicketsRequested{}), QStringList({"Loading", "Loaded(4 max)"}));
  // A failed refresh keeps the four rows.
  const QStringList refresh = h.run(RefreshSupportTicketsRequested{});
  // The refresh first marks the shown list and then passes through Loading, so the rows have to
  // survive that state to reach the error.
  QCOMPARE(refresh.mid(0, 2), QStringList({"Loaded(4 max refreshing)", "Loading"}));
  QVERIFY2(refresh.last().endsWith("; 4)"), qPrintable(refresh.last()));
  // Refers into the bloc's current state, so no event may be added until the checks below are
  // done.
  const auto& error = std::get<SupportTicketsError>(h.bloc->state());
  QCOMPARE(error.tickets.size(), 4);
  QCOMPARE(error.tickets.last().id, QStringLiteral("t4"));
}

void SupportTicketsBlocTest::refreshReloadsPageOneWithTheListsFilters() {
  TicketListHarness h;
  h.backend.server.on("GET", kTicketListPath, Reply::json(ticketPage(2)));
  // Sets the filters the refresh must reuse; the refresh event itself carries none.
  h.run(FilterSupportTicketsRequested{"card", TicketStatus::open, std::nullopt});
  QCOMPARE(h.run(RefreshSupportTicketsRequested{}), QStringList({"Loaded(2 max refreshing search=card status=OPEN)",
                                                                 "Loading", "Loaded(2 max search=card status=OPEN)"}));
  // The search travels as its own parameter, while the status is wrapped in a JSON object under
  // "filter".
  QCOMPARE(h.lastQuery(), QStringLiteral("page=1 search=card filter={\"status\":\"OPEN\"}"));
}

// Each row applies two filter events in turn, and the query and state columns describe only the
// second. An unset field means "no such filter", not "keep the old one".
void SupportTicketsBlocTest::filterReplacesSearchStatusAndPriority_data() {
  QTest::addColumn<FilterSupportTicketsRequested>("first");
  QTest::addColumn<FilterSupportTicketsRequested>("second");
  QTest::addColumn<QString>("query");
  QTest::addColumn<QString>("state");
  QTest::newRow("status only drops the search")
      << FilterSupportTicketsRequested{"deposit", std::nullopt, std::nullopt}
      << FilterSupportTicketsRequested{std::nullopt, TicketStatus::closed, std::nullopt}
      << "page=1 filter={\"status\":\"CLOSED\"}"
      << "Loaded(1 max status=CLOSED)";
  QTest::newRow("search only drops status and priority")
      << FilterSupportTicketsRequested{std::nullopt, TicketStatus::open, TicketImportance::high}
      << FilterSupportTicketsRequested{"bank", std::nullopt, std::nullopt} << "page=1 search=bank"
      << "Loaded(1 max search=bank)";
  QTest::newRow("nothing drops every filter")
      << FilterSupportTicketsRequested{"bank", TicketStatus::replied, TicketImportance::low}
      << FilterSupportTicketsRequested{} << "page=1"
      << "Loaded(1 max)";
  // Sent unescaped, this search would fall apart: "search=a", a second parameter "b=c", and the
  // rest lost as a fragment after the #.
  QTest::newRow("a search with query marks stays whole")
      << FilterSupportTicketsRequested{} << FilterSupportTicketsRequested{"a&b=c #1", std::nullopt, std::nullopt}
      << "page=1 search=a&b=c #1"
      << "Loaded(1 max search=a&b=c #1)";
}

void SupportTicketsBlocTest::filterReplacesSearchStatusAndPriority() {
  QFETCH(FilterSupportTicketsRequested, first);
  QFETCH(FilterSupportTicketsRequested, second);
  QFETCH(QString, query);
  QFETCH(QString, state);
  TicketListHarness h;
  h.backend.server.on("GET", kTicketListPath, Reply::json(ticketPage(1)));
  h.run(first);
  // The states of the first filter were already taken by its own run, so only those of the second
  // are compared.
  QCOMPARE(h.run(second), QStringList({"Loading", state}));
  QCOMPARE(h.lastQuery(), query);
}

void SupportTicketsBlocTest::createAnnouncesTheTicketThenReloadsWithoutFilters() {
  TicketListHarness h;
  h.backend.server.on("GET", kTicketListPath, Reply::json(ticketPage(2)));
  // Starts from a filtered list, so that the plain "page=1" after the create shows that the
  // filters were dropped.
  h.run(FilterSupportTicketsRequested{"old", TicketStatus::pending, std::nullopt});
  Json created = test::supportTicketJson("new1");
  created["subject"] = "Card payment declined";
  h.backend.server.on("POST", kTicketListPath, Reply::json(created));

  const CreateTicketParams params{
      "Card payment declined", "My card was declined twice today.", TicketImportance::high, {"card", "Card"}};
  QCOMPARE(h.run(CreateSupportTicketRequested{params}),
           QStringList({"Created(Card payment declined)", "Loading", "Loaded(2 max)"}));
  QCOMPARE(h.lastQuery(), QStringLiteral("page=1"));
  // Requests to this path are, in order, the filtered list at 0, the create at 1 and the reload at
  // 2.
  const Json body = h.backend.server.requestsTo(kTicketListPath).at(1).json();
  const Json sent{{"subject", "Card payment declined"},
                  {"message", "My card was declined twice today."},
                  {"importance", "HIGH"},
                  {"tags", Json::array({"card", "Card"})}};
  // Comparing the whole text also catches an extra or missing key. Tags that differ only in case
  // are both sent.
  QCOMPARE(body.dump(), sent.dump());
}

void SupportTicketsBlocTest::failedCreateGivesAnErrorWithoutTickets() {
  TicketListHarness h;
  h.backend.server.on("GET", kTicketListPath, Reply::json(ticketPage(3)));
  h.run(LoadSupportTicketsRequested{});
  h.backend.server.on("POST", kTicketListPath, Reply::json(Json{{"message", "Subject too long"}}, 400));
  // Unlike a failed refresh, a failed create gives up the list: three tickets were loaded, yet the
  // error holds none. A page that wants to keep its rows must hold them itself.
  const QStringList states = h.run(CreateSupportTicketRequested{CreateTicketParams{"Hello", "Hello there!", {}, {}}});
  QCOMPARE(states.size(), 1);
  QVERIFY2(states.first().startsWith("Error(") && states.first().endsWith("; 0)"), qPrintable(states.first()));
  QCOMPARE(h.listRequests().size(), 1);  // nothing reloads
}

void SupportTicketsBlocTest::pageAskedTwiceBeforeItsAnswerIsAppendedOnce() {
  TicketListHarness h;
  h.backend.server.enqueue("GET", kTicketListPath, Reply::json(ticketPage(20)));
  h.run(LoadSupportTicketsRequested{});
  Reply slow = Reply::json(ticketPage(5, "p2-"));
  // Keeps page 2 open long enough for the next two requests for it to arrive before its answer.
  slow.delayMs = 150;
  h.backend.server.on("GET", kTicketListPath, slow);

  h.bloc->loadMoreTickets();
  h.bloc->loadMoreTickets();
  h.bloc->add(LoadSupportTicketsRequested{2});
  // Three asks lead to one append: 20 + 5 = 25 rows, and 5 is short of a full page, so the end is
  // reached.
  QCOMPARE(h.settle(), QStringList({"Loaded(25 max)"}));
  QCOMPARE(h.listRequests().size(), 2);  // one request for page 2
  const auto& tickets = std::get<SupportTicketsLoaded>(h.bloc->state()).tickets;
  // Index 20 is the first row after the 20 of page 1, so the new page follows the old rows and
  // does not replace them.
  QCOMPARE(tickets.at(20).id, QStringLiteral("p2-1"));
  QCOMPARE(tickets.last().id, QStringLiteral("p2-5"));
}

// A page asked for the list shown before a refresh answers last: the refreshed
// list keeps its own second page, and a page already added is not added again.
void SupportTicketsBlocTest::lateAnswerForAnEarlierListChangesNothing() {
  TicketListHarness h;
  // Replies are taken in the order of the requests: page 1, the late page 2 of the old list, page
  // 1 of the refresh, then its own page 2. The "again-" rows serve the fifth request and those
  // after it.
  h.backend.server.enqueue("GET", kTicketListPath, Reply::json(ticketPage(20)));
  h.backend.server.enqueue("GET", kTicketListPath, Reply::json(ticketPage(20, "old-")).after(600));
  h.backend.server.enqueue("GET", kTicketListPath, Reply::json(ticketPage(20, "n")));
  h.backend.server.enqueue("GET", kTicketListPath, Reply::json(ticketPage(20, "p2-")));
  h.backend.server.on("GET", kTicketListPath, Reply::json(ticketPage(5, "again-")));
  h.run(LoadSupportTicketsRequested{});

  h.bloc->loadMoreTickets();  // answers after everything below
  // The old request must reach the server before the refresh is added; otherwise the refresh could
  // take the late "old-" reply meant for it.
  QVERIFY(h.backend.server.waitForRequests(2, 5000, kTicketListPath));
  h.bloc->add(RefreshSupportTicketsRequested{});
  // Polls the state because settle() would also wait for the late answer, and the new page 2 has
  // to be asked for before that arrives.
  QTRY_VERIFY_WITH_TIMEOUT(
      h.bloc->currentPage() == 1 &&
          [&] {
            const auto* loaded = std::get_if<SupportTicketsLoaded>(&h.bloc->state());
            return loaded && !loaded->isRefreshing && loaded->tickets.first().id == u"n1";
          }(),
      5000);
  h.bloc->loadMoreTickets();
  // Waits out the new page 2 and the late old one, so the checks below see the list after both
  // answers.
  h.settle();
  QCOMPARE(h.listRequests().size(), 4);
  // Reads the state afresh on each call, so it can be used again after further events.
  const auto shownIds = [&] {
    QStringList ids;
    for (const auto& t : std::get<SupportTicketsLoaded>(h.bloc->state()).tickets) ids.append(t.id);
    return ids;
  };
  // The refreshed page and its own second page make 20 + 20 = 40; the late answer adds nothing.
  QCOMPARE(shownIds().size(), 40);
  QCOMPARE(shownIds().at(20), QStringLiteral("p2-1"));
  QVERIFY(!shownIds().join(',').contains(u"old-"));
  QCOMPARE(h.bloc->currentPage(), 2);

  // Page 2 asked again by itself: its answer changes nothing.
  QCOMPARE(h.run(LoadSupportTicketsRequested{2}), QStringList());
  QCOMPARE(shownIds().size(), 40);
  QCOMPARE(h.bloc->currentPage(), 2);
  // The next page follows.
  h.bloc->loadMoreTickets();
  // Page 3 brings 5 rows, so 40 + 5 = 45 and the end is reached. The repeated page 2 was just as
  // short but did not set the end mark, or this load would not have been sent.
  QCOMPARE(h.settle(), QStringList({"Loaded(45 max)"}));
  QCOMPARE(h.lastQuery(), QStringLiteral("page=3"));
}

// Lengths count after trimming: "  Help  " has 4 characters and fails, " Hello " has 5 and passes.
// An empty error column means the field is valid.
void SupportTicketsBlocTest::createTicketFormRules_data() {
  QTest::addColumn<QString>("subject");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("subjectError");
  QTest::addColumn<QString>("messageError");
  const QString shortSubject = QStringLiteral("Subject must be at least 5 characters");
  const QString shortMessage = QStringLiteral("Message must be at least 10 characters");
  QTest::newRow("4 inside spaces, 9 then spaces") << "  Help  "
                                                  << "123456789   " << shortSubject << shortMessage;
  QTest::newRow("5 and 10 pass") << " Hello "
                                 << " 1234567890"
                                 << ""
                                 << "";
  // Whitespace alone, tabs and line breaks included, counts as missing and not as too short.
  QTest::newRow("spaces only") << "     "
                               << "\t  \n "
                               << "Subject is required"
                               << "Message is required";
  QTest::newRow("empty") << ""
                         << ""
                         << "Subject is required"
                         << "Message is required";
}

void SupportTicketsBlocTest::createTicketFormRules() {
  QFETCH(QString, subject);
  QFETCH(QString, message);
  QFETCH(QString, subjectError);
  QFETCH(QString, messageError);
  CreateTicketForm form;
  // validate() is true only if both fields pass, and it leaves one message per field, or none, for
  // the two getters below.
  QCOMPARE(form.validate(subject, message), subjectError.isEmpty() && messageError.isEmpty());
  QCOMPARE(form.subjectMessage().value_or(QString()), subjectError);
  QCOMPARE(form.messageMessage().value_or(QString()), messageError);
  // In each row of the table both fields pass or both fail, so checking the subject is enough to
  // know that the message is valid too.
  if (subjectError.isEmpty()) {
    const CreateTicketParams params = form.params(subject, message);
    QCOMPARE(params.subject, subject.trimmed());
    QCOMPARE(params.message, message.trimmed());
  }
}

void SupportTicketsBlocTest::tagRules() {
  CreateTicketForm form;
  QVERIFY(!form.addTag(QStringLiteral("   ")));
  QVERIFY(form.addTag(QStringLiteral("  billing ")));
  // The tag before it was stored without its spaces, so this is a duplicate and is refused. Case
  // counts, so "Billing" is accepted as another tag.
  QVERIFY(!form.addTag(QStringLiteral("billing")));
  QVERIFY(form.addTag(QStringLiteral("Billing")));
  QVERIFY(form.addTag(QStringLiteral("urgent")));
  QCOMPARE(form.tags(), QStringList({"billing", "Billing", "urgent"}));
  // Removal matches case as well: "billing" stays, and the others keep the order in which they
  // were added.
  form.removeTag(QStringLiteral("Billing"));
  QCOMPARE(form.tags(), QStringList({"billing", "urgent"}));
  form.setImportance(TicketImportance::medium);
  // Tags and importance come from the form's own state, while subject and message are handed in by
  // the caller.
  const CreateTicketParams params = form.params(QStringLiteral("Subject"), QStringLiteral("A long message"));
  QCOMPARE(params.tags, QStringList({"billing", "urgent"}));
  QCOMPARE(params.importance, TicketImportance::medium);
}

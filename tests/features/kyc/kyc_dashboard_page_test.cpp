/*
 * Drives the KYC dashboard and the application detail page as real widgets and checks what they
 * show and where they lead. KycBoardHarness pushes a KycPage on a page stack over a loopback
 * server: a test sets the replies, calls open(), and then reads or clicks cards, tiles and
 * buttons. KycDetailHarness needs no server, since its page is given a finished application
 * entity. Some tests change the process-wide theme or the default locale, which the cleanup()
 * slots put back. The screens() tests save pictures of the pages.
 */
#include "features/kyc/kyc_dashboard_page_test.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "core/theme/app_theme_host.h"
#include "core/theme/app_themes.h"
#include "core/theme/global_theme_extensions.h"
#include "core/widgets/back_app_bar.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/pull_to_refresh.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/themed_label.h"
#include "features/auth/backend_fixture.h"
#include "features/kyc/data/datasources/kyc_remote_data_source.h"
#include "features/kyc/data/models/kyc_application_model.h"
#include "features/kyc/data/repositories/kyc_repository_impl.h"
#include "features/kyc/domain/usecases/get_kyc_applications_usecase.h"
#include "features/kyc/domain/usecases/get_kyc_levels_usecase.h"
#include "features/kyc/domain/usecases/submit_kyc_application_usecase.h"
#include "features/kyc/kyc_fixtures.h"
#include "features/kyc/kyc_screen_rows.h"
#include "features/kyc/presentation/bloc/kyc_bloc.h"
#include "features/kyc/presentation/pages/kyc_application_detail_page.h"
#include "features/kyc/presentation/pages/kyc_level_application_page.h"
#include "features/kyc/presentation/pages/kyc_page.h"
#include "features/kyc/presentation/utils/kyc_status_presentation.h"
#include "features/kyc/presentation/widgets/kyc_app_bar.h"
#include "features/kyc/presentation/widgets/kyc_level_card.h"
#include "features/kyc/presentation/widgets/kyc_status_card.h"

using namespace qv;
using backend::Reply;

namespace {

const QString kBoardLevelPath = QStringLiteral("/api/user/kyc/level");
const QString kBoardApplicationPath = QStringLiteral("/api/user/kyc/application");

Json boardLevel(const char* id, int number, const char* name, const char* description, Json features) {
  Json level{{"id", id}, {"name", name}, {"level", number}, {"status", "ACTIVE"}, {"features", std::move(features)}};
  // A null description leaves the key out altogether, as for level 3, instead of sending a JSON
  // null.
  if (description) level["description"] = description;
  return level;
}

// Three levels; the second has seven features, of which six are shown.
Json boardLevels() {
  return Json::array({boardLevel("l1", 1, "Basic identity", "Name, date of birth and address",
                                 Json::array({"Deposits up to $2,000", "Forex trading"})),
                      boardLevel("l2", 2, "Document check", "A government ID and a selfie",
                                 Json::array({"Withdrawals", "Higher limits", "Card deposits", "Crypto deposits",
                                              "Priority support", "Copy trading", "Seventh feature"})),
                      boardLevel("l3", 3, "Proof of address", nullptr, Json::array({"Unlimited deposits"}))});
}

Json boardApplication(const std::string& id, const char* levelId, const char* status, const char* date = nullptr) {
  Json a{{"id", id}, {"userId", "u-1"}, {"levelId", levelId}, {"status", status}, {"data", {{"fullName", "Ada"}}}};
  // Without a date the application carries neither createdAt nor updatedAt, which is how tests get
  // an undated one.
  if (date) a["createdAt"] = date;
  return a;
}

// "1A 2P": applications of levels l1 approved and l2 pending (A, P, R, I).
Json boardApplications(const QString& spec) {
  Json list = Json::array();
  // Ids follow the position in the spec, not the level: in "1A 3I" the application of level l3 is
  // "a2".
  int n = 0;
  for (const QString& item : spec.split(' ', Qt::SkipEmptyParts)) {
    // A spec may use only the letters in this table. The applications all get the same creation
    // date, so tests can expect one fixed date text.
    static const QHash<QChar, const char*> statuses{
        {'A', "APPROVED"}, {'P', "PENDING"}, {'R', "REJECTED"}, {'I', "ADDITIONAL_INFO_REQUIRED"}};
    const std::string level = "l" + item.chopped(1).toStdString();
    list.push_back(boardApplication("a" + std::to_string(++n), level.c_str(), statuses.value(item.back()),
                                    "2024-03-05T09:00:00Z"));
  }
  return list;
}

// A window whose page stack holds a stand-in profile page; the dashboard is
// pushed on it with real use cases over the loopback backend.
struct KycBoardHarness {
  test::BackendFixture backend;
  QWidget window;
  // Belongs to window through the layout until the destructor deletes it.
  PageStack* stack;
  KycPage* page = nullptr;
  // A weak pointer to the state holder made for the page. It turns null when the holder is
  // destroyed, which is what the destructor waits for.
  QPointer<KycBloc> bloc;
  // Counts the calls of the bloc factory; opening the page must take exactly one holder.
  int blocLookups = 0;

  explicit KycBoardHarness(QSize size = QSize(700, 1000)) {
    window.resize(size);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    stack = new PageStack(new QLabel(QStringLiteral("profile")));
    column->addWidget(stack);
    window.show();
  }
  ~KycBoardHarness() {
    // The order matters. Deleting the stack takes the page down, and with it the page's hold on
    // the bloc; only then can the wait below see the bloc go and the open requests end, while
    // backend still exists.
    SnackBarHost::of(&window)->removeAll();
    delete stack;
    stack = nullptr;
    // The page's holder goes through deleteLater, which a bare event spin does not run.
    test::waitUntil([this] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return !bloc && backend.api->requestsInFlight() == 0;
    });
  }

  std::shared_ptr<KycRepository> repository() const {
    // Each call builds a new repository on the same backend.api, so requests made through
    // different repositories still reach one server and one request list.
    return std::make_shared<KycRepositoryImpl>(std::make_shared<KycRemoteDataSourceImpl>(backend.api));
  }
  void serve(const Json& levels, const Json& applications) {
    // Calling serve() again replaces the replies for later requests, which is how tests let a
    // reload find something new.
    backend.server.on("GET", kBoardLevelPath, Reply::json(Json{{"data", levels}}));
    backend.server.on("GET", kBoardApplicationPath, Reply::json(Json{{"data", applications}}));
  }
  // Pushes the dashboard and waits until its load has ended.
  void open() {
    page = new KycPage({.bloc =
                            [this] {
                              ++blocLookups;
                              const auto repo = repository();
                              auto made = makeStateHolder<KycBloc>(std::make_shared<GetKycLevelsUseCase>(repo),
                                                                   std::make_shared<GetKycApplicationsUseCase>(repo),
                                                                   std::make_shared<SubmitKycApplicationUseCase>(repo));
                              // The harness keeps only the weak pointer and hands the shared one
                              // to the page, so it does not prolong the holder's life.
                              bloc = made.get();
                              return made;
                            },
                        .repository = [this] { return repository(); }});
    stack->push(page);
    settle();
  }
  void settle() const {
    // Reads page, so it may be called only once open() has set it. The processEvents() after the
    // wait lets events queued by the handlers, such as layout requests, run before a test reads
    // widgets.
    QVERIFY(test::waitUntil([this] { return page->bloc().runningHandlers() == 0; }));
    QCoreApplication::processEvents();
  }
  QStringList paths() const {
    QStringList out;
    for (const auto& r : backend.server.requests()) out << r.path;
    return out;
  }
  // The cast removes the const that this method puts on window, so that it can be passed to
  // SnackBarHost::of().
  std::optional<QString> snack() const { return SnackBarHost::of(const_cast<QWidget*>(&window))->currentMessage(); }
  // Gives the top page of the stack as Page, or null when it is of another type; tests verify the
  // pointer before they use it.
  template <class Page>
  Page* top() const {
    return qobject_cast<Page*>(stack->top());
  }
};

// "View|Start level" and so on, with "(off)" after a disabled button.
QString boardButtons(const KycLevelCard* card) {
  // A card without buttons gives an empty string, which levelButtons_data() uses for a level that
  // is open but has to wait.
  QStringList out;
  for (const QPushButton* b : card->buttons()) out << b->text() + (b->isEnabled() ? "" : "(off)");
  return out.join('|');
}

QStringList boardChipTexts(const KycStatusCard* card) {
  QStringList out;
  for (const KycPill* chip : card->chips()) out << chip->text();
  return out;
}

}  // namespace

// Runs after each test function and each data row, failed ones included. The theme host is one
// instance for the process, so a dark theme left behind would carry over into the tests that
// follow.
void KycDashboardPageTest::cleanup() {
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

void KycDashboardPageTest::loadsLevelsThenApplicationsAndShowsTheDashboard() {
  KycBoardHarness h;
  // One approved and one pending application give an approved, a pending and a locked level card
  // in a single load.
  h.serve(boardLevels(), boardApplications("1A 2P"));
  h.open();
  QCOMPARE(h.blocLookups, 1);
  QCOMPARE(h.paths(), QStringList({kBoardLevelPath, kBoardApplicationPath}));
  QCOMPARE(h.page->view(), KycPage::View::dashboard);

  const KycStatusCard* status = h.page->statusCard();
  QVERIFY(status);
  // The pending application decides the title and the timeline, while the percentage and the level
  // name still come from the approved level 1: 1 / 3 is shown as 33%.
  QCOMPARE(status->title(), QStringLiteral("Review in progress"));
  QCOMPARE(status->subtitle(), QStringLiteral("We are reviewing your latest submission."));
  QCOMPARE(status->doneSteps(), QStringList({"Start", "Review"}));
  QCOMPARE(status->timeline()->accessibleName(), QStringLiteral("Verification submitted and under review"));
  QCOMPARE(boardChipTexts(status), QStringList({"2 applications", "33% complete", "Basic identity"}));
  QCOMPARE(status->chips()[1]->color(), kKycAmber);
  QCOMPARE(h.page->progressText(), QStringLiteral("33%"));
  QCOMPARE(h.page->headings(), QStringList({"Your applications", "Verification levels"}));

  // Tiles keep the order of the served applications: level 1 first, then level 2.
  const auto tiles = h.page->applicationTiles();
  QCOMPARE(tiles.size(), 2);
  QCOMPARE(tiles[0]->title(), QStringLiteral("Basic identity"));
  QCOMPARE(tiles[0]->statusText(), QStringLiteral("Approved"));
  QCOMPARE(tiles[0]->dateText(), QStringLiteral("Mar 5, 2024 • 09:00"));
  QCOMPARE(tiles[1]->accessibleName(), QStringLiteral("Document check, Pending Review"));

  const auto cards = h.page->levelCards();
  QCOMPARE(cards.size(), 3);
  QCOMPARE(boardButtons(cards[0]), QStringLiteral("View"));
  QCOMPARE(cards[0]->badgeText(), QStringLiteral("Approved"));
  QCOMPARE(boardButtons(cards[1]), QStringLiteral("View"));
  QCOMPARE(cards[1]->badgeText(), QStringLiteral("Pending"));
  // The cap cuts the list at its end, so the last chip is the sixth feature, "Copy trading", and
  // the seventh is missing.
  QCOMPARE(cards[1]->featureChips().size(), KycLevelCard::kMaxFeatureChips);
  QCOMPARE(cards[1]->featureChips().last(), QStringLiteral("Copy trading"));
  // A locked level keeps a disabled button that names what has to happen first, instead of showing
  // no button.
  QCOMPARE(boardButtons(cards[2]), QStringLiteral("Complete previous level(off)"));
  QVERIFY(cards[2]->showsLock());
  QCOMPARE(cards[2]->accessibleName(), QStringLiteral("Proof of address, level 3, locked"));
  QVERIFY(!h.page->emptyLevelsCard());
  QVERIFY(h.page->dashboardColumn()->findChild<QWidget*>("benefits"));
}

void KycDashboardPageTest::levelsFailureShowsTheErrorWithoutApplications() {
  KycBoardHarness h;
  h.backend.server.on("GET", kBoardLevelPath, Reply::json(Json{{"message", "KYC is switched off"}}, 503));
  h.backend.server.on("GET", kBoardApplicationPath, Reply::json(Json::array()));
  h.open();
  // The applications endpoint would answer, yet it must not be asked: the load ends with the
  // failed levels.
  QCOMPARE(h.paths(), QStringList{kBoardLevelPath});
  QCOMPARE(h.page->view(), KycPage::View::error);
  const auto& error = std::get<KycError>(h.page->bloc().state());
  QVERIFY2(error.message.contains("KYC is switched off"), qPrintable(error.message));
  // The same message has to appear in the page's error view and in the snack bar.
  QCOMPARE(h.page->viewMessage(), error.message);
  QCOMPARE(h.snack(), std::optional(error.message));

  // "Try Again" loads the whole dashboard again.
  h.backend.server.on("GET", kBoardLevelPath, Reply::json(Json::array()));
  h.page->retryButton()->click();
  QCOMPARE(h.page->view(), KycPage::View::loading);
  QCOMPARE(h.page->viewMessage(), QStringLiteral("Loading verification..."));
  h.settle();
  QCOMPARE(h.page->view(), KycPage::View::dashboard);
  // The list still holds the failed first request, so the retry accounts for the last two paths.
  QCOMPARE(h.paths(), QStringList({kBoardLevelPath, kBoardLevelPath, kBoardApplicationPath}));
}

void KycDashboardPageTest::nothingLoadedShowsTheEmptyDashboard() {
  KycBoardHarness h;
  h.serve(Json::array(), Json::array());
  h.open();
  // With nothing to list, the page still shows a dashboard and not an error: the applications
  // section is left out, and a separate card appears where there are no level cards.
  const KycStatusCard* status = h.page->statusCard();
  QCOMPARE(status->title(), QStringLiteral("Not verified yet"));
  QCOMPARE(status->subtitle(),
           QStringLiteral("Verify your identity to unlock deposits, withdrawals, and higher limits."));
  QCOMPARE(status->doneSteps(), QStringList{"Start"});
  QCOMPARE(status->timeline()->accessibleName(), QStringLiteral("Verification not started"));
  QVERIFY(status->chips().isEmpty());
  QCOMPARE(h.page->progressText(), QStringLiteral("0%"));
  QCOMPARE(h.page->headings(), QStringList{"Verification levels"});
  QVERIFY(h.page->applicationTiles().isEmpty());
  QVERIFY(h.page->levelCards().isEmpty());
  QVERIFY(h.page->emptyLevelsCard());
  QVERIFY(h.page->dashboardColumn()->findChild<QWidget*>("benefits"));
}

void KycDashboardPageTest::applicationCount_data() {
  QTest::addColumn<int>("count");
  QTest::addColumn<int>("tiles");
  QTest::addColumn<QString>("chip");
  QTest::newRow("one") << 1 << 1 << "1 application";
  QTest::newRow("five") << 5 << 5 << "5 applications";
  // The tiles stop at five while the chip goes on counting all seven.
  QTest::newRow("seven: the first five") << 7 << 5 << "7 applications";
}

void KycDashboardPageTest::applicationCount() {
  QFETCH(int, count);
  QFETCH(int, tiles);
  QFETCH(QString, chip);
  KycBoardHarness h;
  Json applications = Json::array();
  for (int i = 1; i <= count; ++i) {
    applications.push_back(boardApplication("a" + std::to_string(i), "l1", "REJECTED"));
  }
  h.serve(boardLevels(), applications);
  h.open();
  // value(0) gives an empty string when the card has no chips, so a missing chip fails as a plain
  // mismatch instead of an access out of range.
  QCOMPARE(boardChipTexts(h.page->statusCard()).value(0), chip);
  const auto shown = h.page->applicationTiles();
  QCOMPARE(shown.size(), tiles);
  QCOMPARE(shown.first()->accessibleName(), QStringLiteral("Basic identity, Rejected"));
  QVERIFY(shown.first()->dateText().isEmpty());  // undated
}

void KycDashboardPageTest::tileOfAnUnknownLevel() {
  KycBoardHarness h;
  Json application = boardApplication("a1", "gone", "PENDING");
  // The application brings a complete level record whose name must not appear, because "gone" is
  // not in the served list. The detail page does use such a nested level, as infoCard() checks.
  application["level"] = Json{{"id", "gone"}, {"name", "Removed level"}, {"level", 9}, {"status", "OFF"}};
  h.serve(boardLevels(), Json::array({application}));
  h.open();
  // Only the levels list names a tile, never the application's own level record.
  QCOMPARE(h.page->applicationTiles().value(0)->title(), QStringLiteral("Verification level"));
}

void KycDashboardPageTest::levelButtons_data() {
  QTest::addColumn<QString>("applications");
  QTest::addColumn<QStringList>("buttons");  // per level 1, 2, 3
  QTest::newRow("nothing yet") << ""
                               << QStringList{"Start level", "Complete previous level(off)",
                                              "Complete previous level(off)"};
  QTest::newRow("level 1 pending: only View")
      << "1P" << QStringList{"View", "Complete previous level(off)", "Complete previous level(off)"};
  QTest::newRow("level 1 approved") << "1A" << QStringList{"View", "Start level", "Complete previous level(off)"};
  // Level 2 is open after the approval of level 1, but the pending application of level 3 holds
  // back every start, so its card has no button. Level 3 stays locked and gets View for its
  // application beside the disabled button.
  QTest::newRow("an open level without applications waits while another is pending")
      << "1A 3P" << QStringList{"View", "", "View|Complete previous level(off)"};
  // After a rejection the level state allows both a start and an update, the flags "1:SAU" of the
  // logic tests. The card then offers Update and leaves out "Start level".
  QTest::newRow("level 1 rejected: View and Update")
      << "1R" << QStringList{"View|Update", "Complete previous level(off)", "Complete previous level(off)"};
  // Level 3 is locked, yet the request for information puts Update in the place of its disabled
  // button. Such a request is not pending, so level 2 can still start.
  QTest::newRow("information asked on a locked level: Update")
      << "1A 3I" << QStringList{"View", "Start level", "View|Update"};
}

void KycDashboardPageTest::levelButtons() {
  QFETCH(QString, applications);
  QFETCH(QStringList, buttons);
  KycBoardHarness h;
  h.serve(boardLevels(), boardApplications(applications));
  h.open();
  const auto cards = h.page->levelCards();
  QCOMPARE(cards.size(), 3);
  QStringList shown;
  for (const KycLevelCard* card : cards) shown << boardButtons(card);
  QCOMPARE(shown, buttons);
  for (const KycLevelCard* card : cards) {
    // A locked card must carry an opacity effect and an open one none at all; comparing with
    // isLocked checks both directions. The lock sign has to follow the same flag.
    const auto* faded = qobject_cast<QGraphicsOpacityEffect*>(card->graphicsEffect());
    QCOMPARE(faded != nullptr, card->state().isLocked);
    if (faded) QCOMPARE(faded->opacity(), 0.55);
    QCOMPARE(card->showsLock(), card->state().isLocked);
  }
}

void KycDashboardPageTest::startLevelOpensTheFormAndTrueReloads() {
  KycBoardHarness h;
  h.serve(boardLevels(), Json::array());
  h.open();
  // Dropping the requests of the first load makes paths() show only what the steps below cause.
  h.backend.server.clearRequests();

  // The back button gives none: nothing reloads.
  h.page->levelCards()[0]->button("Start level")->click();
  auto* form = h.top<KycLevelApplicationPage>();
  QVERIFY(form);
  QCOMPARE(form->form()->level().id, QStringLiteral("l1"));
  QTest::mouseClick(form->backButton(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return h.stack->top() == h.page; }));
  // Gives a reload that must not happen the chance to start before the request list is checked for
  // being empty.
  QCoreApplication::processEvents();
  QCOMPARE(h.page->view(), KycPage::View::dashboard);
  QVERIFY(h.paths().isEmpty());

  // A form closed with true (a submission) loads levels and applications again.
  h.page->levelCards()[0]->button("Start level")->click();
  QVERIFY(h.top<KycLevelApplicationPage>());
  // Served before the form closes, so that the reload finds the pending application a submission
  // would have left.
  h.serve(boardLevels(), boardApplications("1P"));
  h.stack->pop(true);
  // settle() alone could return at once, since the reload need not have started when pop()
  // returns. Waiting for both requests first makes sure there is a load to settle.
  QVERIFY(test::waitUntil([&] { return h.paths().size() == 2; }));
  h.settle();
  QCOMPARE(h.paths(), QStringList({kBoardLevelPath, kBoardApplicationPath}));
  QCOMPARE(h.page->applicationTiles().size(), 1);
  QCOMPARE(h.page->statusCard()->title(), QStringLiteral("Review in progress"));

  // A form closed with false changes nothing either.
  h.serve(boardLevels(), boardApplications("1R"));
  // Reloading straight through the bloc brings level 1 into the rejected state, whose card has the
  // Update button needed below.
  h.page->bloc().add(KycDashboardLoadRequested{});
  h.settle();
  h.backend.server.clearRequests();
  // Cards are looked up again after a load, because a reload builds new ones and pointers to the
  // earlier cards must not be kept.
  h.page->levelCards()[0]->button("Update")->click();
  h.stack->pop(false);
  QCoreApplication::processEvents();
  QVERIFY(h.paths().isEmpty());
}

void KycDashboardPageTest::updateOpensTheSameForm() {
  KycBoardHarness h;
  h.serve(boardLevels(), boardApplications("1A 3I"));
  h.open();
  // Level 3 is still locked, but Update opens its form all the same, and the form must get the
  // level of the clicked card.
  h.page->levelCards()[2]->button("Update")->click();
  auto* form = h.top<KycLevelApplicationPage>();
  QVERIFY(form);
  QCOMPARE(form->form()->level().id, QStringLiteral("l3"));
}

void KycDashboardPageTest::tilesAndViewOpenTheApplication() {
  KycBoardHarness h;
  h.serve(boardLevels(), boardApplications("1A 2P"));
  h.open();
  // Index 1 is the tile of the second application in the spec, a2 of level 2.
  QTest::mouseClick(h.page->applicationTiles()[1], Qt::LeftButton);
  auto* detail = h.top<KycApplicationDetailPage>();
  QVERIFY(detail);
  QCOMPARE(detail->application().id, QStringLiteral("a2"));
  QTest::mouseClick(detail->backButton(), Qt::LeftButton);
  QCOMPARE(h.stack->top(), h.page);

  // View on a level card leads to that level's own application, here a1 for level 1.
  h.page->levelCards()[0]->button("View")->click();
  detail = h.top<KycApplicationDetailPage>();
  QVERIFY(detail);
  QCOMPARE(detail->application().id, QStringLiteral("a1"));
  QCOMPARE(h.backend.server.countTo(kBoardLevelPath), 1);  // the page asks nothing
}

void KycDashboardPageTest::pullingReloads() {
  KycBoardHarness h;
  h.serve(boardLevels(), Json::array());
  h.open();
  h.page->pullToRefresh()->refresh();
  // Expected before the event loop runs: refresh() has to start the load itself.
  QCOMPARE(h.page->view(), KycPage::View::loading);
  h.settle();
  QCOMPARE(h.page->view(), KycPage::View::dashboard);
  QCOMPARE(h.backend.server.countTo(kBoardApplicationPath), 2);
}

void KycDashboardPageTest::contentIsAtMost880Wide() {
  KycBoardHarness h(QSize(1400, 900));
  h.serve(boardLevels(), boardApplications("1A"));
  h.open();
  QCOMPARE(h.page->dashboardColumn()->width(), KycPage::kMaxContentWidth);
  // mapTo() gives the column's left edge in page coordinates. On a page 1400 wide and with a limit
  // of 880, centring puts it at (1400 - 880) / 2 = 260; up to 8 pixels of difference are accepted.
  const int left = h.page->dashboardColumn()->mapTo(h.page, QPoint(0, 0)).x();
  QVERIFY(qAbs(left - (h.page->width() - KycPage::kMaxContentWidth) / 2) <= 8);
}

// A reload rebuilds the cards inside a shown, scrolled column: at once, as a
// screen capture right after the answer sees it, each card has its full height,
// no text lies on another and no button is squeezed.
void KycDashboardPageTest::reloadKeepsTheLayout() {
  AppThemeHost::instance().apply(AppThemes::darkTheme());
  KycBoardHarness h(QSize(1280, 900));
  h.serve(boardLevels(), Json::array());
  h.open();
  QStringList faultsAtRebuild;
  int rebuilds = 0;
  // Qt calls slots in the order of their connection. Connecting after open() therefore lets the
  // page's own earlier slot rebuild the view first, and the measurement sees the column before the
  // event loop can lay it out again. With h.page as context the connection ends with the page.
  QObject::connect(&h.page->bloc(), &StateHolderBase::changed, h.page, [&] {
    // The loading state signals a change as well but shows no dashboard, so it is neither measured
    // nor counted.
    if (h.page->view() != KycPage::View::dashboard) return;
    ++rebuilds;
    faultsAtRebuild << test::layoutFaults(h.page->dashboardColumn());
  });
  // After a submission: the form closes with true and the dashboard loads again.
  h.page->levelCards()[0]->button("Start level")->click();
  QVERIFY(h.top<KycLevelApplicationPage>());
  h.serve(boardLevels(), boardApplications("1P"));
  h.stack->pop(true);
  // The first counted rebuild belongs to the submission and the second to the pull below. Waiting
  // for each count keeps the two loads apart.
  QVERIFY(test::waitUntil([&] { return rebuilds == 1; }));
  QCOMPARE(h.page->applicationTiles().size(), 1);
  h.settle();
  h.page->pullToRefresh()->refresh();
  QVERIFY(test::waitUntil([&] { return rebuilds == 2; }));
  // The faults gathered at the moment of each rebuild must be none; the check after settle() then
  // holds the finished layout to the same rule.
  QVERIFY2(faultsAtRebuild.isEmpty(), qPrintable(faultsAtRebuild.join('\n')));
  h.settle();
  QCOMPARE(test::layoutFaults(h.page->dashboardColumn()), QStringList());
  test::saveScreen(&h.window, "kyc_dashboard_reloaded");
}

void KycDashboardPageTest::screens_data() {
  // The rows are shared with the detail page's screens_data() and supply the columns dark and
  // width.
  test::addKycScreenRows();
}

void KycDashboardPageTest::screens() {
  QFETCH(bool, dark);
  QFETCH(int, width);
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  // Theme and width go into the picture's name, so the rows do not overwrite each other's files.
  const QString suffix = QStringLiteral("_%1_%2").arg(dark ? "dark" : "light").arg(width);
  {
    // Each block has a harness of its own, so one window and its server are gone before the next
    // are built. The picture is loaded back from what saveScreen() returns; a null image means
    // that none could be read.
    KycBoardHarness h(QSize(width, 1100));
    h.serve(Json::array(), Json::array());
    h.open();
    QVERIFY(!QImage(test::saveScreen(&h.window, "kyc_dashboard_empty" + suffix)).isNull());
  }
  {
    KycBoardHarness h(QSize(width, 2000));
    Json applications = boardApplications("1A 2P");
    // Gives the first application an update date besides the creation date that
    // boardApplications() sets for both.
    applications[0]["updatedAt"] = "2024-03-02T10:15:00Z";
    h.serve(boardLevels(), applications);
    h.open();
    QVERIFY(!QImage(test::saveScreen(&h.window, "kyc_dashboard_levels" + suffix)).isNull());
  }
  {
    KycBoardHarness h(QSize(width, 900));
    // No applications reply is registered, because a load whose levels fail does not get that far.
    h.backend.server.on("GET", kBoardLevelPath, Reply::json(Json{{"message", "KYC is switched off"}}, 503));
    h.open();
    QVERIFY(!QImage(test::saveScreen(&h.window, "kyc_dashboard_error" + suffix)).isNull());
  }
}

// ---- The application page and the shared status presentation ----

namespace {

KycApplicationEntity detailApplication(Json changes) {
  Json a{{"id", "app-9"}, {"userId", "u-1"}, {"levelId", "l2"}, {"status", "PENDING"}};
  // Each key in changes replaces the base value as a whole or adds a new one; nested objects are
  // not merged. {"status": "APPROVED"} changes the status and keeps the id, user and level.
  for (auto it = changes.begin(); it != changes.end(); ++it) a[it.key()] = it.value();
  // Building the entity from JSON lets these tests cover the reading of an application along with
  // its display.
  return KycApplicationModel::fromJson(a);
}

// The page pushed on a window's stack.
struct KycDetailHarness {
  QWidget window;
  // Belongs to window through the layout. There is no server whose requests would have to end
  // first, so this harness needs no destructor.
  PageStack* stack;
  KycApplicationDetailPage* page;

  explicit KycDetailHarness(KycApplicationEntity application, QSize size = QSize(700, 1000)) {
    window.resize(size);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    stack = new PageStack(new QLabel(QStringLiteral("dashboard")));
    column->addWidget(stack);
    page = new KycApplicationDetailPage(std::move(application));
    stack->push(page);
    window.show();
    // Lets the show and layout events run, so that visibility and widths are settled when a test
    // reads them.
    QCoreApplication::processEvents();
  }
};

// Covers the kinds of value the page has to print: text, null, integer, fraction, both booleans,
// array, object and empty text. The keys are not in alphabetical order, so rows() can tell a kept
// order from a sorted one.
Json detailMixedData() {
  return json::parse(R"({"fullName": "Ada Lovelace", "middleName": null, "age": 36, "income": 2500.5,
                         "pep": false, "agreed": true, "markets": ["fx", "crypto", 3],
                         "address": {"city": "London", "zip": "N1 9GU"}, "empty": ""})");
}

}  // namespace

void KycApplicationDetailTest::cleanup() {
  AppThemeHost::instance().apply(AppThemes::lightTheme());
  // datesUseTheEnglishPattern() makes German the default; resetting it here also covers a run in
  // which that test stops early at a failed comparison.
  QLocale::setDefault(QLocale::c());
}

void KycApplicationDetailTest::statusPresentation_data() {
  QTest::addColumn<QString>("wire");
  QTest::addColumn<QString>("longLabel");
  QTest::addColumn<QString>("badge");
  QTest::addColumn<QString>("color");  // "error": the theme's error colour
  QTest::newRow("pending") << "PENDING"
                           << "Pending Review"
                           << "Pending"
                           << "#f59e0b";
  QTest::newRow("approved") << "APPROVED"
                            << "Approved"
                            << "Approved"
                            << "#10b981";
  QTest::newRow("rejected") << "REJECTED"
                            << "Rejected"
                            << "Rejected"
                            << "error";
  QTest::newRow("more information") << "ADDITIONAL_INFO_REQUIRED"
                                    << "Additional Information Required"
                                    << "Action needed"
                                    << "#3b82f6";
}

void KycApplicationDetailTest::statusPresentation() {
  QFETCH(QString, wire);
  QFETCH(QString, longLabel);
  QFETCH(QString, badge);
  QFETCH(QString, color);
  // The status is read from its wire text, so each row also checks that mapping.
  const KycApplicationStatus status = KycApplicationStatusExtension::fromString(wire);
  QCOMPARE(kycStatusLongLabel(status), longLabel);
  QCOMPARE(kycStatusBadgeLabel(status), badge);
  // The fixed colours must be the same in both themes. A rejected status takes the theme's error
  // colour instead, so it is compared with the value of the theme at hand.
  for (const AppTheme& theme : {AppThemes::lightTheme(), AppThemes::darkTheme()}) {
    const GlobalThemeExtensions t(theme, 700);
    QCOMPARE(kycStatusColor(status, t).name(), color == "error" ? t.colors().error.name() : color);
  }
}

void KycApplicationDetailTest::percentagesRoundHalfAwayFromZero_data() {
  QTest::addColumn<double>("percent");
  QTest::addColumn<QString>("text");
  QTest::newRow("a third") << 100.0 / 3 << "33";
  QTest::newRow("two thirds") << 200.0 / 3 << "67";
  // Rounding halves to the even neighbour would give 2 here and 50 for the 50.5 of the next row,
  // so these rows tell the two methods apart.
  QTest::newRow("half up from even") << 2.5 << "3";
  QTest::newRow("half up from odd") << 50.5 << "51";
  QTest::newRow("just under a half") << 0.49 << "0";
  QTest::newRow("none") << 0.0 << "0";
  QTest::newRow("all") << 100.0 << "100";
}

void KycApplicationDetailTest::percentagesRoundHalfAwayFromZero() {
  QFETCH(double, percent);
  QFETCH(QString, text);
  QCOMPARE(kycPercentText(percent), text);
}

void KycApplicationDetailTest::datesUseTheEnglishPattern() {
  // The tests run in UTC; the month stays English under another language.
  const QDateTime instant = QDateTime::fromString("2024-03-05T21:07:09+02:00", Qt::ISODate);
  // 21:07:09 at +02:00 is 19:07:09 in UTC, and the text drops the seconds.
  QCOMPARE(kycDateText(instant), QStringLiteral("Mar 5, 2024 • 19:07"));
  // German abbreviates December as "Dez", so the expected "Dec" shows that the text does not
  // follow the default locale.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  QCOMPARE(kycDateText(QDateTime::fromString("2025-12-24T08:30:00Z", Qt::ISODate)),
           QStringLiteral("Dec 24, 2025 • 08:30"));
}

void KycApplicationDetailTest::rows_data() {
  QTest::addColumn<QString>("changes");   // JSON merged into a pending application
  QTest::addColumn<QStringList>("rows");  // "LABEL=value"

  QTest::newRow("no dates, no notes, no data") << "{}" << QStringList{};
  QTest::newRow("created only") << R"({"createdAt": "2024-03-05T09:00:00Z"})"
                                << QStringList{"SUBMITTED=Mar 5, 2024 • 09:00"};
  // Despite the label SUBMITTED, the update date is shown when there is one; the creation date of
  // March 5 does not appear.
  QTest::newRow("updated before created")
      << R"({"createdAt": "2024-03-05T09:00:00Z", "updatedAt": "2024-04-01T17:45:00Z"})"
      << QStringList{"SUBMITTED=Apr 1, 2024 • 17:45"};
  // In the raw string \n and \t are JSON escapes, so after parsing the notes are nothing but white
  // space. They must then give no row at all, not an empty one.
  QTest::newRow("blank notes are hidden") << R"({"adminNotes": "  \n\t "})" << QStringList{};
  QTest::newRow("notes are trimmed") << R"({"adminNotes": "  Please upload a clearer photo.\n"})"
                                     << QStringList{"ADMIN NOTES=Please upload a clearer photo."};
  // Labels are the keys in capitals. Null is shown as a dash and an empty text as nothing, so the
  // two stay distinct; arrays and objects appear as compact JSON. The key order has to survive
  // dump() here and the parsing in rows().
  QTest::newRow("every value kind, in the map's order")
      << QString::fromStdString(Json{{"data", detailMixedData()}}.dump())
      << QStringList{"FULLNAME=Ada Lovelace",
                     "MIDDLENAME=—",
                     "AGE=36",
                     "INCOME=2500.5",
                     "PEP=false",
                     "AGREED=true",
                     R"(MARKETS=["fx","crypto",3])",
                     R"(ADDRESS={"city":"London","zip":"N1 9GU"})",
                     "EMPTY="};
}

void KycApplicationDetailTest::rows() {
  QFETCH(QString, changes);
  QFETCH(QStringList, rows);
  KycDetailHarness h(detailApplication(json::parse(changes.toStdString())));
  QStringList shown;
  // Label and value are joined, so one comparison covers the texts, the number and the order of
  // the rows.
  for (const auto& [label, value] : h.page->rows()) shown << label + "=" + value;
  QCOMPARE(shown, rows);
  // The heading stands even with nothing under it.
  auto* heading = h.page->findChild<QLabel*>("submittedHeading");
  QVERIFY(heading && heading->isVisible());
  QCOMPARE(heading->text(), QStringLiteral("Submitted information"));
}

void KycApplicationDetailTest::infoCard_data() {
  QTest::addColumn<QString>("changes");
  QTest::addColumn<QString>("status");
  QTest::addColumn<QString>("level");
  // The page is given an application and no list of levels, so the name comes from the level
  // nested in it. Without one, as in the next row, a general title is shown.
  QTest::newRow("nested level names it") << R"({"status": "APPROVED", "level": {"id": "l2", "name": "Document check",
                                                 "level": 2, "status": "ACTIVE"}})"
                                         << "Approved"
                                         << "Document check";
  QTest::newRow("no nested level") << R"({"status": "ADDITIONAL_INFO_REQUIRED"})"
                                   << "Additional Information Required"
                                   << "Verification level";
}

void KycApplicationDetailTest::infoCard() {
  QFETCH(QString, changes);
  QFETCH(QString, status);
  QFETCH(QString, level);
  KycDetailHarness h(detailApplication(json::parse(changes.toStdString())));
  QCOMPARE(h.page->statusTitle(), status);
  QCOMPARE(h.page->levelTitle(), level);
  QCOMPARE(h.page->findChild<BackAppBar*>()->title(), QStringLiteral("Application"));
}

void KycApplicationDetailTest::serverTextIsPlain() {
  KycDetailHarness h(detailApplication(json::parse(R"({"adminNotes": "<b>bold</b> <a href='https://x.test'>x</a>",
      "data": {"<i>field</i>": "<img src='https://x.test/p.png'>"}})")));
  // By default QLabel detects rich text by itself, so a label has to be set to plain text for tags
  // to appear as written. The page's own labels are held to this as well.
  for (const QLabel* label : h.page->findChildren<QLabel*>()) QCOMPARE(label->textFormat(), Qt::PlainText);
  // Row 0 holds the admin notes, so the data field is row 1.
  QCOMPARE(h.page->rows().value(1).second, QStringLiteral("<img src='https://x.test/p.png'>"));
}

void KycApplicationDetailTest::contentIsAtMost760Wide() {
  // Empty changes leave the base application as it is. The window is wide enough that the column
  // has to stop at its limit instead of filling the page.
  KycDetailHarness h(detailApplication(Json::object()), QSize(1400, 900));
  QCOMPARE(h.page->contentColumn()->width(), KycApplicationDetailPage::kMaxContentWidth);
}

void KycApplicationDetailTest::screens_data() {
  test::addKycScreenRows();
}

void KycApplicationDetailTest::screens() {
  QFETCH(bool, dark);
  QFETCH(int, width);
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  // Fills the optional parts of the page at once: notes with blanks around them, both dates, a
  // nested level and the mixed data values.
  Json changes{{"status", "ADDITIONAL_INFO_REQUIRED"},
               {"adminNotes", "  The photo of your ID is blurred. Please upload a sharper picture of its front.  "},
               {"createdAt", "2024-03-05T09:00:00Z"},
               {"updatedAt", "2024-03-06T14:20:00Z"},
               {"level", {{"id", "l2"}, {"name", "Document check"}, {"level", 2}, {"status", "ACTIVE"}}},
               {"data", detailMixedData()}};
  KycDetailHarness h(detailApplication(changes), QSize(width, 1300));
  QVERIFY(
      !QImage(test::saveScreen(&h.window,
                               QStringLiteral("kyc_application_detail_%1_%2").arg(dark ? "dark" : "light").arg(width)))
           .isNull());
}

/*
 * Runs the home shell against a scripted backend, a hand-driven clock and a push socket, all held
 * by HomeHarness. A test signs in, starts the forex session where it needs one, opens the window
 * at a given width and waits for ready(); then it acts through clicks, keys, resizes or pushed
 * frames and reads the outcome from the shell, its tab pages and TabActivity. Pages are built on
 * first visit, so a test navigates to a tab before it asks pageFor() for the page. TabActivity,
 * AppUpdateService and ServiceRegistry are shared by the whole process, which is why init() and
 * cleanup() reset state around the tests.
 */
#include "features/home/home_page_test.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QListView>
#include <QSignalSpy>
#include <QTest>

#include "core/errors/exceptions.h"
#include "core/services/app_update_service.h"
#include "core/services/tab_activity.h"
#include "core/utils/frame_coalescer.h"
#include "core/widgets/loading_widget.h"
#include "core/widgets/themed_label.h"
#include "features/forex/chart/presentation/native_candlestick_chart.h"
#include "features/forex/history_fixture.h"
#include "features/forex/presentation/forex_chart_page_harness.h"
#include "features/forex/presentation/models/forex_chart_page_model.h"
#include "features/forex/presentation/models/forex_history_model.h"
#include "features/forex/presentation/models/forex_quotes_model.h"
#include "features/forex/presentation/pages/forex_chart_page.h"
#include "features/forex/presentation/pages/forex_history_page.h"
#include "features/forex/presentation/pages/forex_quotes_page.h"
#include "features/forex/presentation/pages/forex_trade_book_page.h"
#include "features/forex/presentation/widgets/trade/forex_account_switcher.h"
#include "features/home/home_harness.h"
#include "features/home/home_test_types.h"
#include "features/home/presentation/widgets/custom_bottom_nav_bar.h"
#include "features/home/presentation/widgets/home_navigation_rail.h"
#include "features/home/presentation/widgets/home_sidebar.h"
#include "features/home/presentation/widgets/nav_avatar.h"
#include "features/profile/presentation/pages/profile_page.h"

using namespace qv;
using test::HomeHarness;

namespace {

// A signed-in shell `width` wide with the forex session running, settings answered.
struct SignedInShell : HomeHarness {
  // Sign-in and the session come before open(), so the shell finds an account as soon as it is
  // built. ready() must be last: no page exists until the first settings answer, and the tests ask
  // for the quotes page right after construction.
  explicit SignedInShell(int width) {
    signIn();
    fx.startWithAccount();
    open(width);
    ready();
  }
};

// What each trading tab of `home` shows of a user: the trade tab's tiles and
// order rows, the chart's position and order levels, the history's rows and the
// profile tab's account card.
struct TabsShown {
  // The flags are the negated showsNoAccount() of their pages and the counts are plain sums, so a
  // value equal to the defaults means that none of these tabs shows anything of a user.
  bool tradeAccount = false;
  qsizetype tradeRows = 0;
  qsizetype chartLevels = 0;
  qsizetype historyRows = 0;
  bool profileAccount = false;
};

// Navigates to the four tabs that depend on an account, then reads them together at the end, after
// one common settling step. The order matters: pageFor() gives no page for a tab that was not
// visited yet. `withAccount` says whether a history load is to be expected.
TabsShown visitTabs(HomeHarness& h, bool withAccount) {
  TabsShown shown;
  h.home->navigateToTab(QStringLiteral("trade"));
  auto* trade = qobject_cast<ForexTradeBookPage*>(h.home->pageFor(QStringLiteral("trade")));
  // Counting during a refresh could catch the rows of an unfinished answer.
  test::waitUntil([&] { return !trade->model()->view().refreshing; });
  h.home->navigateToTab(QStringLiteral("chart"));
  auto* chart = qobject_cast<ForexChartPage*>(h.home->pageFor(QStringLiteral("chart")));
  h.home->navigateToTab(QStringLiteral("history"));
  auto* history = qobject_cast<ForexHistoryPage*>(h.home->pageFor(QStringLiteral("history")));
  // isLoading() can also be false before the first load has begun, so with an account at least one
  // applied load is required too. Without an account no load may ever be applied, and waiting for
  // one would run into the timeout.
  test::waitUntil(
      [&] { return (!withAccount || history->model()->loadsApplied() > 0) && !history->model()->isLoading(); });
  h.home->navigateToTab(QStringLiteral("profile"));
  auto* profile = qobject_cast<ProfilePage*>(h.home->pageFor(QStringLiteral("profile")));
  // Replies arrive in real time, but updates merged by a FrameCoalescer run on the manual clock.
  // Both have to move on, or the pages would still show the state before the last change.
  h.fx.settle(150);
  h.fx.clock.advance(FrameCoalescer::kFrameMs);
  shown.tradeAccount = !trade->showsNoAccount();
  shown.tradeRows = trade->positionTiles().size() + trade->orderRows().size();
  shown.chartLevels = chart->model()->view().positions.size() + chart->model()->view().orders.size();
  // The three lists are summed so that a single zero proves all of them empty.
  shown.historyRows = history->model()->closedPositions().size() + history->model()->orders().size() +
                      history->model()->ledger().size();
  shown.profileAccount = !profile->showsNoAccount();
  return shown;
}

// An accessor is null while its layout is not in use, so a result of 1 proves that the new
// navigation was built and the previous one dropped. A leftover widget after a resize would give
// 2.
int countNav(HomePage* home) {
  return (home->bottomBar() ? 1 : 0) + (home->rail() ? 1 : 0) + (home->sidebar() ? 1 : 0);
}

}  // namespace

void HomePageTest::init() {
  // The update service keeps its state outside the harness, so a check made by an earlier test
  // would otherwise carry over into this one.
  AppUpdateService::resetForTesting();
}

void HomePageTest::cleanup() {
  // Qt Test calls this after a failed test as well. The registry has to be emptied because
  // registryConstructorUsesTheRegistry registers factories that capture its local harness by
  // reference, and they must not be called once that test has returned.
  AppUpdateService::resetForTesting();
  ServiceRegistry::instance().reset();
}

// The rows sit on both sides of the two limits: 719 and 720 part the bottom bar from the rail,
// 1199 and 1200 the rail from the sidebar.
void HomePageTest::navigationFollowsWidth_data() {
  QTest::addColumn<int>("width");
  QTest::addColumn<HomeNavLayout>("layout");
  // A name here makes the test save a picture of the shell; rows with an empty name check the
  // layout alone.
  QTest::addColumn<QString>("screen");
  QTest::newRow("700") << 700 << HomeNavLayout::bottomBar << "home_shell_700_bottom_bar";
  QTest::newRow("719") << 719 << HomeNavLayout::bottomBar << "";
  QTest::newRow("720") << 720 << HomeNavLayout::rail << "";
  QTest::newRow("1000") << 1000 << HomeNavLayout::rail << "home_shell_1000_rail";
  QTest::newRow("1199") << 1199 << HomeNavLayout::rail << "";
  QTest::newRow("1200") << 1200 << HomeNavLayout::sidebar << "";
  QTest::newRow("1400") << 1400 << HomeNavLayout::sidebar << "home_shell_1400_sidebar";
}

void HomePageTest::navigationFollowsWidth() {
  QFETCH(int, width);
  QFETCH(HomeNavLayout, layout);
  QFETCH(QString, screen);
  SignedInShell h(width);
  HomePage* home = h.home;
  // Guards the table itself: if the shell got another width than the window was asked for, the
  // expected layout would belong to the wrong number.
  QCOMPARE(home->width(), width);
  QCOMPARE(home->navLayout(), layout);
  QCOMPARE(countNav(home), 1);
  switch (layout) {
    case HomeNavLayout::bottomBar:
      QVERIFY(home->bottomBar()->isVisible());
      QCOMPARE(home->bottomBar()->height(), CustomBottomNavBar::kHeight);
      break;
    case HomeNavLayout::rail:
      QVERIFY(home->rail()->isVisible());
      // The rail may grow beyond its minimum, while the bar's height and the sidebar's width are
      // compared with exact constants.
      QVERIFY(home->rail()->width() >= HomeNavigationRail::kMinWidth);
      break;
    case HomeNavLayout::sidebar:
      QCOMPARE(home->sidebar()->width(), HomeSidebar::kWidth);
      QCOMPARE(home->sidebar()->hint(), QStringLiteral("Use Ctrl+1\u20135 to switch sections"));
      // Destinations count from 0 and shortcuts from 1, so index 2 is the third tab and carries
      // Ctrl+3.
      QCOMPARE(home->sidebar()->destination(2)->accessibleName(), QStringLiteral("Trade, Ctrl+3"));
      break;
  }
  // Only the quotes page is built at the start.
  QVERIFY(qobject_cast<ForexQuotesPage*>(home->pageFor("quotes")));
  QVERIFY(!home->pageFor("chart") && !home->pageFor("profile"));
  // The start tab must be readable from TabActivity although nobody has selected anything yet.
  QCOMPARE(TabActivity::currentTab(), QStringLiteral("quotes"));
  if (!screen.isEmpty()) {
    // Leaves time for the avatar request to be answered, so that a missing picture is the final
    // result and not just an early look.
    h.fx.settle(150);
    // The backend has no picture at the avatar address: the initial stays.
    if (home->sidebar()) QVERIFY(!home->sidebar()->avatar()->hasPicture());
    test::saveScreen(&h.window, screen);
  }
}

// Each switch replaces the navigation widget, so the new one has to take the selected index from
// the shell; a fresh widget would otherwise start at tab 0. Tab 2 is selected first to make that
// visible.
void HomePageTest::resizingSwitchesNavigation() {
  SignedInShell h(1400);
  h.home->selectTab(2);
  // Going from 1400 to 719 skips the whole rail range, so the shell has to change from sidebar to
  // bottom bar in one step.
  h.resize(719);
  QCOMPARE(h.home->navLayout(), HomeNavLayout::bottomBar);
  QCOMPARE(countNav(h.home), 1);
  QCOMPARE(h.home->bottomBar()->currentIndex(), 2);
  h.resize(1000);
  QCOMPARE(h.home->navLayout(), HomeNavLayout::rail);
  // The bar has to be gone, not merely hidden behind the rail.
  QVERIFY(!h.home->bottomBar());
  QCOMPARE(h.home->rail()->currentIndex(), 2);
  QVERIFY(h.home->rail()->destination(2)->isChecked());
  // The tab in front and its page survive the switches.
  QCOMPARE(h.home->currentTabId(), QStringLiteral("trade"));
}

// Both answers must end the preparing state: a backend that fails to deliver settings does not
// keep the trader out of the shell.
void HomePageTest::preparingUntilTheFirstSettingsAnswer_data() {
  QTest::addColumn<int>("status");
  QTest::newRow("answer") << 200;
  QTest::newRow("failure") << 500;
}

void HomePageTest::preparingUntilTheFirstSettingsAnswer() {
  QFETCH(int, status);
  HomeHarness h;
  h.signIn();
  backend::Reply reply = status == 200 ? backend::Reply::json({{"settings", Json::array()}})
                                       : backend::Reply::json({{"message", "Down"}}, status);
  // Queued before the shell opens, so that its first settings request meets this reply. The delay
  // keeps the answer away long enough to look at the preparing state.
  h.fx.server.enqueue("GET", test::kSettingsPath, reply.after(300));
  HomePage* home = h.open(1000);
  // A single pass lets the window show itself without waiting for the delayed reply.
  QCoreApplication::processEvents();
  QVERIFY(home->isPreparing());
  auto* loading = home->findChild<LoadingWidget*>();
  QVERIFY(loading && loading->isVisible());
  QCOMPARE(loading->messageLabel()->text(), QStringLiteral("Preparing your workspace"));
  // Pages are held back until the answer, so nothing is built with settings that are not there
  // yet.
  QVERIFY(!home->pageFor("quotes"));
  if (status == 200) test::saveScreen(&h.window, "home_shell_preparing");

  // Has to succeed in the 500 row too; the checks below are the same for both rows.
  QVERIFY(h.ready());
  QVERIFY(home->pageFor("quotes") && home->pageFor("quotes")->isVisible());
  QCOMPARE(countNav(home), 1);
}

void HomePageTest::ctrlDigitsSelectTabs_data() {
  QTest::addColumn<int>("width");
  QTest::newRow("bottom bar") << 700;
  QTest::newRow("rail") << 1000;
  QTest::newRow("sidebar") << 1400;
}

// Runs the same keys in all three layouts, because the shortcuts belong to the shell and not to
// whichever navigation is on screen. Digit n selects index n - 1, so Ctrl+3 gives index 2, the
// trade tab.
void HomePageTest::ctrlDigitsSelectTabs() {
  QFETCH(int, width);
  SignedInShell h(width);
  // Without an active window QApplication::focusWidget() is null and there would be no widget to
  // send the keys to.
  QVERIFY(QTest::qWaitForWindowActive(&h.window));
  // The wide layouts take the focus themselves; the bottom-bar layout needs it given.
  if (width < 720) {
    h.home->setFocus();
  } else {
    QVERIFY(h.home->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == h.home);
  }

  QVERIFY(QApplication::focusWidget());
  // The key goes to the widget that has the focus, which may lie deep inside a page, as it would
  // when a trader types.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_3, Qt::ControlModifier);
  QCOMPARE(h.home->currentTabId(), QStringLiteral("trade"));
  QCOMPARE(TabActivity::currentTab(), QStringLiteral("trade"));
  QVERIFY(h.home->pageFor("trade")->isVisible());

  // There are five tabs, so 6 and 9 point past the end. They must be ignored: the index stays at 2
  // and is not clamped to 4.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_6, Qt::ControlModifier);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_9, Qt::ControlModifier);
  QCOMPARE(h.home->currentIndex(), 2);
  QCOMPARE(TabActivity::currentTab(), QStringLiteral("trade"));

  // The highest valid digit: index 4, whose page is built by this very key press.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_5, Qt::ControlModifier);
  QCOMPARE(h.home->currentTabId(), QStringLiteral("profile"));
  QVERIFY(qobject_cast<ProfilePage*>(h.home->pageFor("profile")));
}

// Covers both forms, the static one that finds the shell from a widget inside it and the member
// one, and the three outcomes of an id: an alias, an unknown name and a widget without a shell.
void HomePageTest::navigateToTabById() {
  SignedInShell h(1000);
  // Attached after the shell has opened, so the publication of the start tab is not counted.
  QSignalSpy published(&TabActivity::instance(), &TabActivity::currentTabChanged);

  // From any page inside the shell.
  HomePage::navigateToTab(h.home->pageFor("quotes"), "wallet");
  QCOMPARE(h.home->currentTabId(), QStringLiteral("profile"));
  QCOMPARE(TabActivity::currentTab(), QStringLiteral("profile"));
  // The alias is resolved before anything is published: one signal, and it already carries the
  // real id.
  QCOMPARE(published.size(), 1);
  QVERIFY(h.home->rail()->destination(4)->isChecked());

  // An id that names no tab leaves both the selection and the count of publications as they were.
  h.home->navigateToTab("settings");
  QCOMPARE(h.home->currentTabId(), QStringLiteral("profile"));
  QCOMPARE(published.size(), 1);

  h.home->navigateToTab("insights");
  QCOMPARE(h.home->currentTabId(), QStringLiteral("history"));
  h.home->navigateToTab("market");
  QCOMPARE(h.home->currentTabId(), QStringLiteral("quotes"));

  // Outside a shell nothing happens.
  QWidget stray;
  HomePage::navigateToTab(&stray, "chart");
  QCOMPARE(h.home->currentTabId(), QStringLiteral("quotes"));
}

// Follows one page through its life: absent, built by the first click, hidden, and shown again as
// the same object. Keeping it preserves the state of the chart between visits.
void HomePageTest::chartPageIsBuiltOnFirstVisitAndKept() {
  SignedInShell h(1000);
  QVERIFY(!h.home->findChild<ForexChartPage*>());
  // Remembered to prove further down that going back gives the same quotes page and not a rebuilt
  // one.
  QWidget* quotes = h.home->pageFor("quotes");

  QTest::mouseClick(h.home->rail()->destination(1), Qt::LeftButton);
  auto* chart = qobject_cast<ForexChartPage*>(h.home->pageFor("chart"));
  QVERIFY(chart);
  QVERIFY(chart->isVisible());
  // The shell switches animations on for the page in front and off for the one it hides, so pages
  // in the background do not animate.
  QCOMPARE(chart->property("animationsEnabled").toBool(), true);
  QCOMPARE(quotes->property("animationsEnabled").toBool(), false);
  QCOMPARE(TabActivity::currentTab(), QStringLiteral("chart"));
  test::saveScreen(&h.window, "home_shell_chart_tab");

  // Clicking the tab in front changes nothing.
  QSignalSpy published(&TabActivity::instance(), &TabActivity::currentTabChanged);
  // Selecting the position already in front is no change, so listeners of TabActivity are not
  // woken.
  QTest::mouseClick(h.home->rail()->destination(1), Qt::LeftButton);
  QCOMPARE(published.size(), 0);

  QTest::mouseClick(h.home->rail()->destination(0), Qt::LeftButton);
  QVERIFY(!chart->isVisible());
  QCOMPARE(chart->property("animationsEnabled").toBool(), false);
  QCOMPARE(h.home->pageFor("quotes"), quotes);
  h.home->navigateToTab("chart");
  QCOMPARE(h.home->pageFor("chart"), chart);
  // Equal pointers show that the page was reused; the count shows that no second one was built
  // beside it.
  QCOMPARE(h.home->findChildren<ForexChartPage*>().size(), 1);
  QVERIFY(!h.home->pageFor("history"));
}

// The three rows keep a missing reason apart from an empty one: without the field the text falls
// back to "disconnected", while an empty string selects the sentence about an administrator.
void HomePageTest::forcedLogoutSignsOut_data() {
  QTest::addColumn<QString>("frame");
  QTest::addColumn<QString>("message");
  QTest::newRow("reason") << R"({"type":"force_logout","reason":"Signed in on another device"})"
                          << "Session ended: Signed in on another device";
  QTest::newRow("no reason") << R"({"type":"force_logout"})"
                             << "Session ended: disconnected";
  QTest::newRow("empty reason") << R"({"type":"force_logout","reason":""})"
                                << "Your session was ended by an administrator.";
}

void HomePageTest::forcedLogoutSignsOut() {
  QFETCH(QString, frame);
  QFETCH(QString, message);
  SignedInShell h(1000);
  // Makes sure that the signed-out state awaited below is caused by the frame.
  QVERIFY(std::holds_alternative<AuthAuthenticated>(h.auth->state()));
  h.fx.push(json::parse(frame.toUtf8()));
  QVERIFY(test::waitUntil([&] { return h.snack() == message; }));
  QVERIFY(test::waitUntil([&] { return std::holds_alternative<AuthUnauthenticated>(h.auth->state()); }));
  // The forced logout takes the normal route through the backend, and does so once: a second
  // request would mean that two listeners had reacted to the frame.
  QCOMPARE(h.fx.server.requestsTo(test::kLogoutPath).size(), 1);
  if (QTest::currentDataTag() == QLatin1String("reason")) test::saveScreen(&h.window, "home_shell_forced_logout");
}

// The socket service outlives the shell, so a frame may arrive after the shell is destroyed. Its
// handler must be gone by then: no message is shown and the user stays signed in.
void HomePageTest::forcedLogoutAfterTheShellWentIsIgnored() {
  SignedInShell h(1000);
  delete h.home;
  // Cleared at once so that nothing reaches the deleted shell through the harness.
  h.home = nullptr;
  // Proves that the frame did arrive. Without the spy, the missing message below could simply mean
  // that it was still on its way.
  QSignalSpy received(h.fx.socket.get(), &ForexWebSocketService::forceLogoutStream);
  h.fx.push(Json{{"type", "force_logout"}, {"reason", "late"}});
  QVERIFY(test::waitUntil([&] { return !received.isEmpty(); }));
  // One more pass gives reactions queued by the signal the chance to run before their absence is
  // checked.
  QCoreApplication::processEvents();
  QVERIFY(!h.snack());
  QVERIFY(std::holds_alternative<AuthAuthenticated>(h.auth->state()));
}

// The display name comes from the profile the backend holds: shown as typed.
void HomePageTest::railAvatarTooltipIsPlain() {
  // The rail stands alone here, with no tabs and an empty callback, since the avatar is all that
  // is needed.
  HomeNavigationRail rail({}, 0, [](int) {});
  const QString name = QStringLiteral("<b>Ada</b> <img src=\"http://evil.example/x.png\">");
  rail.setProfile({.displayName = name});
  // Qt shows a tooltip that looks like HTML as rich text unless told otherwise, which would turn
  // the tags into formatting. The trader must see them as ordinary characters.
  QCOMPARE(test::shownToolTip(rail.avatar()), name);
}

// Walks through the sources of the sidebar's name and picture in order of preference: the loaded
// profile first, then the signed-in user, then the e-mail address.
void HomePageTest::navProfileFollowsProfileAndUser() {
  HomeHarness h;
  // A small picture is encoded to PNG in memory and served by the backend, so the avatar has
  // something real to download and decode.
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  backend::Reply image = backend::Reply::text(png);
  image.contentType = "image/png";
  // Registered before sign-in, so the picture is there whenever the avatar asks for it.
  h.fx.server.on("GET", "/uploads/a.png", image);
  h.signIn();
  // Waiting for the profile before opening ensures that the name checked next comes from it and
  // not from the user as a stopgap.
  QVERIFY(test::waitUntil([&] { return h.profileService->currentProfile().has_value(); }));
  h.open(1400);
  QVERIFY(h.ready());
  HomeSidebar* sidebar = h.home->sidebar();
  QCOMPARE(sidebar->displayName(), QStringLiteral("Ada Lovelace"));
  // The profile holds a path without a host; the shell joins it to the backend's base address.
  QCOMPARE(sidebar->avatar()->avatarUrl().value_or(QString()), h.fx.server.baseUrl() + "/uploads/a.png");
  QCOMPARE(sidebar->avatar()->initial(), QStringLiteral("A"));
  QVERIFY(test::waitUntil([&] { return sidebar->avatar()->hasPicture(); }));
  test::saveScreen(&h.window, "home_shell_sidebar_avatar");

  // Without a profile, the signed-in user; without names, the e-mail's local part.
  h.profileService->reset();
  // Starts from a copy of the current user, so the fields not touched below keep their values.
  UserEntity user = std::get<AuthAuthenticated>(h.auth->state()).user;
  user.firstName.clear();
  user.lastName.clear();
  user.email = QStringLiteral("lin.wu@example.com");
  // A local file is not accepted as an avatar address, so the avatar must fall back to the initial
  // and also drop the picture it downloaded before.
  user.avatar = QStringLiteral("file:///tmp/me.png");
  h.auth->add(AuthUserUpdated{user});
  QVERIFY(test::waitUntil([&] { return sidebar->displayName() == QStringLiteral("lin.wu"); }));
  QCOMPARE(sidebar->avatar()->initial(), QStringLiteral("L"));
  QVERIFY(!sidebar->avatar()->avatarUrl());
  QVERIFY(!sidebar->avatar()->hasPicture());
  test::saveScreen(&h.window, "home_shell_sidebar_initial");

  // The header opens the profile tab.
  QTest::mouseClick(sidebar->header(), Qt::LeftButton);
  QCOMPARE(h.home->currentTabId(), QStringLiteral("profile"));

  // The rail's avatar carries the name as its tooltip.
  h.resize(1000);
  // Read from the rail because the resize replaced the sidebar; the `sidebar` pointer must not be
  // used from here on.
  QCOMPARE(test::shownToolTip(h.home->rail()->avatar()), QStringLiteral("lin.wu"));
}

// The signals are emitted by hand, so the test does not depend on the desktop really switching
// applications. Going inactive must cost no request, coming back must cause at least one.
void HomePageTest::resumeRefreshesTickets() {
  SignedInShell h(1000);
  // Lets the requests of the start finish first, otherwise they would be counted as the effect of
  // the state change.
  h.fx.settle(100);
  const int before = h.fx.server.countTo(test::kPositionsPath);
  emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
  h.fx.settle(100);
  QCOMPARE(h.fx.server.countTo(test::kPositionsPath), before);
  emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
  QVERIFY(h.fx.waitForRequests(test::kPositionsPath, before + 1));
}

void HomePageTest::updateCheckRunsOnceAfterTheFirstFrame() {
  HomeHarness h;
  h.signIn();
  h.open(1000);
  QCOMPARE(h.updatePrompts, 0);  // not before the first frame
  QVERIFY(test::waitUntil([&] { return h.updatePrompts == 1; }));
  // Hiding and showing the window paints a first frame again; the count must stay at 1 because the
  // check belongs to the shell and not to each showing.
  h.window.hide();
  h.window.show();
  QCoreApplication::processEvents();
  QCOMPARE(h.updatePrompts, 1);
}

void HomePageTest::registryConstructorUsesTheRegistry() {
  HomeHarness h;
  h.signIn();
  h.fx.startWithAccount();
  ServiceRegistry& global = ServiceRegistry::instance();
  // Starts from an empty registry, so the page can find nothing but the services registered below.
  global.reset();
  // The factories run when a service is first asked for and read the harness by reference at that
  // moment, so it has to be alive for as long as the registry is used.
  global.registerLazySingleton<AuthBloc>([&] { return h.auth; });
  global.registerLazySingleton<ProfileBloc>([&] { return h.profileBloc; });
  global.registerLazySingleton<ProfileService>([&] { return h.profileService; });
  global.registerLazySingleton<ForexSession>([&] { return test::borrowed(h.fx.session.get()); });
  global.registerLazySingleton<ForexWebSocketService>([&] { return h.fx.socket; });

  // Passes a finished page to open() in place of the one the harness would build, so its
  // dependencies come from the registry alone.
  HomePage* home = h.open(700, new HomePage(homeDependenciesFrom(global)));
  QVERIFY(h.ready());
  QCOMPARE(home->authBloc(), h.auth);
  QCOMPARE(home->profileBloc(), h.profileBloc);
  QVERIFY(home->bottomBar());
  // The update check goes to the manifest next to the backend after the first frame.
  QVERIFY(h.fx.server.waitForRequests(1, 5000, AppUpdateService::kManifestPath));
  // The message shows that the page listens to the socket service it took from the registry.
  h.fx.push(Json{{"type", "force_logout"}, {"reason", "gone"}});
  QVERIFY(test::waitUntil([&] { return h.snack() == QStringLiteral("Session ended: gone"); }));
}

void HomePageTest::shellHandsItsServicesToTheQuotesPage() {
  HomeHarness h;
  // The backend's answers are scripted before startTerminal() sends its first requests.
  h.fx.scriptTerminal();
  h.signIn();
  h.fx.startTerminal();
  // Nothing in the process-wide registry: whatever the page shows came from the shell.
  ServiceRegistry::instance().reset();
  const HomeDependencies deps = h.dependencies();
  // Compares the handles themselves: the shell must pass on the very same objects, not equal ones.
  QCOMPARE(deps.service, h.fx.service);
  QCOMPARE(deps.socket, h.fx.socket);
  QCOMPARE(deps.session.get(), h.fx.session.get());

  h.open(1000);
  QVERIFY(h.ready());
  auto* quotes = qobject_cast<ForexQuotesPage*>(h.home->pageFor("quotes"));
  QVERIFY(quotes && quotes->model()->isConnected());
  QStringList symbols;
  for (const QuoteRowLook& row : quotes->model()->rows()) symbols << row.symbol;
  // The order counts as well: the tick below is looked up at position 1, which is USDJPY.
  QCOMPARE(symbols, QStringList({"EURUSD", "USDJPY", "EURJPY", "XAUUSD", "BTCUSD"}));
  // A tick pushed to the harness's socket reaches the page.
  QVERIFY(h.fx.pushPrice("USDJPY", 150.112, 150.125));
  // Ticks are merged into one update per frame, so the new bid is not in the rows until the clock
  // has moved by a frame.
  h.fx.clock.advance(FrameCoalescer::kFrameMs);
  QCOMPARE(quotes->model()->rows()[1].bid, 150.112);
  QCOMPARE(quotes->model()->services().service, h.fx.service);
}

// At start the account the trader chose last is no longer listed, so none is
// active until the trader chooses, and a backend that lists markets per account
// lists none without one. Every tab the trader may land on says where it stands
// (or shows what needs no account) and offers the way to choose; none waits.
void HomePageTest::noTabWaitsWhenTheSavedChoiceIsGone() {
  HomeHarness h;
  // Serves the candles; the chart tab is expected to fill although no account is active.
  test::ChartBackendScript chart;
  chart.install(h.fx);
  h.fx.scriptTerminal();
  h.signIn();
  // Has to be stored before initialize(), which reads the saved choice and compares it with the
  // listed accounts.
  h.fx.prefs->setString(ForexSession::kActiveAccountKey, QStringLiteral("gone-1"));
  test::await(h.fx.s().initialize());
  QVERIFY(test::waitUntil([&] { return h.fx.s().accountStanding() == ForexAccountStanding::removed; }));
  h.open(1000);
  QVERIFY(h.ready());
  // Gives a page the time to give up waiting: 40 steps of 500 move the manual clock by 20000, and
  // the 5 ms of real time after each step let replies come in between. A page that still shows a
  // loading state afterwards would be stuck.
  const auto wait = [&] {
    for (int i = 0; i < 40; ++i) {
      h.fx.clock.advance(500);
      QTest::qWait(5);
    }
    h.fx.settle(150);
    h.fx.clock.advance(FrameCoalescer::kFrameMs);
  };

  h.home->navigateToTab(QStringLiteral("quotes"));
  auto* quotes = qobject_cast<ForexQuotesPage*>(h.home->pageFor(QStringLiteral("quotes")));
  wait();
  QCOMPARE(quotes->emptyText(), ForexSession::kAccountRemovedText);
  QVERIFY(quotes->accountChoice() && quotes->accountChoice()->isVisible());
  // An empty result from saveScreen() counts as a failure here, so the picture has to exist.
  QVERIFY(!test::saveScreen(&h.window, QStringLiteral("home_saved_choice_gone_quotes")).isEmpty());

  h.home->navigateToTab(QStringLiteral("chart"));
  auto* chartPage = qobject_cast<ForexChartPage*>(h.home->pageFor(QStringLiteral("chart")));
  wait();
  // Candles need no account, so this tab shows its content where the others explain the missing
  // account.
  QVERIFY(!chartPage->chart()->series().isLoading());
  QVERIFY(!chartPage->chart()->series().candles().isEmpty());
  QVERIFY(!test::saveScreen(&h.window, QStringLiteral("home_saved_choice_gone_chart")).isEmpty());

  h.home->navigateToTab(QStringLiteral("trade"));
  auto* trade = qobject_cast<ForexTradeBookPage*>(h.home->pageFor(QStringLiteral("trade")));
  wait();
  QVERIFY(trade->showsNoAccount());
  QCOMPARE(trade->noAccountText(), ForexSession::kAccountRemovedText);

  h.home->navigateToTab(QStringLiteral("history"));
  auto* history = qobject_cast<ForexHistoryPage*>(h.home->pageFor(QStringLiteral("history")));
  wait();
  QVERIFY(history->showsNoAccount());

  h.home->navigateToTab(QStringLiteral("profile"));
  auto* profile = qobject_cast<ProfilePage*>(h.home->pageFor(QStringLiteral("profile")));
  wait();
  QVERIFY(profile->showsNoAccount());

  // The trader chooses from the quotes tab: its symbols come.
  h.home->navigateToTab(QStringLiteral("quotes"));
  QTest::mouseClick(quotes->accountChoice(), Qt::LeftButton, {}, quotes->accountChoice()->rect().center());
  ForexAccountPickerSheet* picker = nullptr;
  // The sheet appears after the click and its rows may follow later, so the search is repeated
  // until a visible sheet with rows is found. Clicking earlier would find no row.
  QVERIFY(test::waitUntil([&] {
    for (auto* sheet : h.window.findChildren<ForexAccountPickerSheet*>()) {
      if (sheet->isVisible() && !sheet->rows().isEmpty()) picker = sheet;
    }
    return picker != nullptr;
  }));
  ForexAccountPickerRow* live = picker->rows().first();
  QTest::mouseClick(live, Qt::LeftButton, {}, live->rect().center());
  // The backend lists markets per account, so five symbols arriving proves that the choice took
  // effect.
  QVERIFY(test::waitUntil([&] { return h.fx.s().markets().size() == 5; }));
  h.fx.clock.advance(FrameCoalescer::kFrameMs);
  QVERIFY(test::waitUntil([&] { return quotes->list()->isVisible(); }));
  QCOMPARE(quotes->model()->rows().size(), 5);
  QCOMPARE(h.fx.s().activeAccount()->id, test::kLiveId);
}

// Signs one user out and another in on the same window and session. The first half proves that
// every tab has something to show, the second that none of it is left, neither in the session, nor
// in the stored preferences, nor on a page.
void HomePageTest::signOutLeavesNothingOfThePreviousUser() {
  auto book = std::make_shared<test::HistoryBook>();
  HomeHarness h;
  test::routeHistory(h.fx, book);
  test::scriptStandardHistory(h.fx, *book);
  h.signIn();
  h.fx.startTerminal();
  h.open(1000);
  QVERIFY(h.ready());
  // The first user opens one more position.
  const Json opened = test::position("7f3a99", "EURUSD", "live-1", 1.085, 0.3);
  // The position is added to the backend's list as well as pushed, so a refresh in between returns
  // the same three positions instead of dropping the new one.
  Json held = test::terminalPositions();
  held.push_back(opened);
  h.fx.positionsByAccount.insert(test::kLiveId, held);
  QVERIFY(h.fx.pushPositions(Json::array({opened})));
  QVERIFY(test::waitUntil([&] { return h.fx.session->openPositions().size() == 3; }));
  // The control for the zeros at the end: without it, pages that show nothing at all would pass as
  // well.
  const TabsShown first = visitTabs(h, true);
  QVERIFY(first.tradeAccount && first.profileAccount);
  QCOMPARE(first.tradeRows, 4);  // three positions and the pending order
  QVERIFY(first.chartLevels > 0);
  QVERIFY(first.historyRows > 0);

  // Signing out: the window's sign-out hook clears the session and drops the shell.
  h.auth->add(AuthLogoutRequested{});
  QVERIFY(test::waitUntil([&] { return std::holds_alternative<AuthUnauthenticated>(h.auth->state()); }));
  h.fx.session->clearUserData();
  // The shell goes with its provider, so `home` is cleared without a delete of its own and both
  // can be built anew for the second user.
  delete h.provider;
  h.provider = nullptr;
  h.home = nullptr;
  for (const QString& key : {ForexSession::kActiveAccountKey, ForexSession::kCachedAccountsKey}) {
    QVERIFY2(!h.fx.prefs->containsKey(key), qPrintable(key));
  }
  // A refresh without an account may write the empty list back: none of the first user's positions.
  const QString cachedPositions =
      h.fx.prefs->getString(ForexSession::kCachedPositionsKey).value_or(QStringLiteral("[]"));
  QCOMPARE(cachedPositions, QStringLiteral("[]"));
  QVERIFY(!h.fx.session->markets().isEmpty());  // not a user's data

  // A second user whose account list fails: nothing of the first shows anywhere,
  // not even after the ticket timer's interval or a late push of the old account.
  h.fx.server.on("GET", test::kAccountsPath, backend::Reply::json(Json{{"message", "Server error"}}, 500));
  h.signIn();
  // The failure has to be seen to happen. If the refresh succeeded, the second user would have an
  // account and the checks below would mean something else.
  bool failed = false;
  try {
    test::await(h.fx.session->refreshAccounts());
  } catch (const AppException&) {
    failed = true;
  }
  QVERIFY(failed);
  // Taken after the failed refresh, as the base for the last request count.
  const int positionRequests = h.fx.server.countTo(test::kPositionsPath);
  h.open(1000);
  QVERIFY(h.ready());
  // Belongs to an account of the first user, who is gone; it must be delivered but not shown.
  QVERIFY(h.fx.pushPositions(Json::array({test::position("7f3a98", "EURUSD", "live-1", 1.085, 0.3)})));
  // Moves the clock by one full timer interval, so a ticket refresh left over from the first user
  // would fire now.
  h.fx.clock.advance(ForexSession::kTicketTimerMs);
  const TabsShown second = visitTabs(h, false);
  QVERIFY(!second.tradeAccount && !second.profileAccount);
  QCOMPARE(second.tradeRows, 0);
  QCOMPARE(second.chartLevels, 0);
  QCOMPARE(second.historyRows, 0);
  // Looks at the session too: leftovers there could surface later even if no page shows them yet.
  QVERIFY(h.fx.session->accounts().isEmpty());
  QVERIFY(h.fx.session->liveBalances().isEmpty());
  // Without an account there is nothing to ask for, so neither the timer nor the visits may have
  // sent a request.
  QCOMPARE(h.fx.server.countTo(test::kPositionsPath), positionRequests);
  test::saveScreen(&h.window, "home_after_sign_out_second_user");
}

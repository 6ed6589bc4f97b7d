/*
 * Checks the rules behind the home shell without building a window: layout by width, tab ids and
 * aliases, names and avatar addresses, tab selection, colours and the merging of updates into
 * frames. Most are pure functions fed from tables. HomeTabSelection is the exception, since it
 * also writes the current tab to the process-wide TabActivity, and FrameCoalescer runs on a manual
 * clock, so no test waits for real time.
 */
#include "features/home/home_rules_test.h"

#include <QTest>
#include <cmath>

#include "core/services/tab_activity.h"
#include "core/time/clock.h"
#include "core/utils/frame_coalescer.h"
#include "features/forex/presentation/utils/mt5_formatters.h"
#include "features/home/home_test_types.h"
#include "features/home/presentation/utils/home_tab_selection.h"
#include "features/home/presentation/utils/home_tabs.h"
#include "features/home/presentation/utils/nav_profile.h"
#include "features/home/presentation/utils/trade_pnl.h"

using namespace qv;

namespace {

// Stands for the backend that relative avatar paths are joined to.
const QString kBase = QStringLiteral("https://api.example.com");

// Builds a user with just the fields that name and avatar are taken from; without the last
// argument there is no avatar at all, which is not the same as an empty one.
UserEntity user(const QString& first, const QString& last, const QString& email,
                std::optional<QString> avatar = std::nullopt) {
  UserEntity u;
  u.firstName = first;
  u.lastName = last;
  u.email = email;
  u.avatar = std::move(avatar);
  return u;
}

ProfileEntity profile(const QString& first, const QString& last, const QString& email) {
  ProfileEntity p;
  p.firstName = first;
  p.lastName = last;
  p.email = email;
  return p;
}

}  // namespace

void HomeRulesTest::navigationByWidth_data() {
  // The numeric rows pin the limits: 720 and 1200 already belong to the wider layout.
  QTest::addColumn<int>("width");
  QTest::addColumn<HomeNavLayout>("layout");
  QTest::newRow("narrow") << 400 << HomeNavLayout::bottomBar;
  QTest::newRow("719") << 719 << HomeNavLayout::bottomBar;
  QTest::newRow("720") << 720 << HomeNavLayout::rail;
  QTest::newRow("1199") << 1199 << HomeNavLayout::rail;
  QTest::newRow("1200") << 1200 << HomeNavLayout::sidebar;
  QTest::newRow("wide") << 2560 << HomeNavLayout::sidebar;
}

void HomeRulesTest::navigationByWidth() {
  QFETCH(int, width);
  QFETCH(HomeNavLayout, layout);
  QCOMPARE(homeNavLayoutFor(width), layout);
}

void HomeRulesTest::aliases_data() {
  QTest::addColumn<QString>("id");
  QTest::addColumn<QString>("resolved");
  QTest::newRow("market") << "market"
                          << "quotes";
  QTest::newRow("dashboard") << "dashboard"
                             << "quotes";
  QTest::newRow("insights") << "insights"
                            << "history";
  QTest::newRow("wallet") << "wallet"
                          << "profile";
  // Ids without an alias come back unchanged, known or not. Rejecting an unknown one is left to
  // the selection, see selectionByPositionAndId.
  QTest::newRow("own id") << "chart"
                          << "chart";
  QTest::newRow("unknown") << "settings"
                           << "settings";
}

void HomeRulesTest::aliases() {
  QFETCH(QString, id);
  QFETCH(QString, resolved);
  QCOMPARE(resolveHomeTabAlias(id), resolved);
}

void HomeRulesTest::texts() {
  QStringList ids;
  for (const HomeTab& tab : homeTabs()) ids.append(tab.id);
  // The order is part of the rule, as positions, shortcuts and destinations all follow it.
  QCOMPARE(ids, QStringList({"quotes", "chart", "trade", "history", "profile"}));
  QCOMPARE(homeShortcutHint(5), QStringLiteral("Use Ctrl+1\u20135 to switch sections"));
  // The bottom bar uses its own word for this tab; other labels such as "Trade" pass through.
  QCOMPARE(bottomBarLabel("Chart"), QStringLiteral("Charts"));
  QCOMPARE(bottomBarLabel("Trade"), QStringLiteral("Trade"));
  QCOMPARE(forcedLogoutMessage("disconnected"), QStringLiteral("Session ended: disconnected"));
  // The reason is put in as it came, tags included, so whoever shows the message has to treat it
  // as plain text.
  QCOMPARE(forcedLogoutMessage("<b>admin</b>"), QStringLiteral("Session ended: <b>admin</b>"));
  QCOMPARE(forcedLogoutMessage(""), QStringLiteral("Your session was ended by an administrator."));
}

void HomeRulesTest::displayNames_data() {
  QTest::addColumn<QString>("first");
  QTest::addColumn<QString>("last");
  QTest::addColumn<QString>("email");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("initial");
  // The name keeps its spelling while the initial is made upper case.
  QTest::newRow("full name") << "ada"
                             << "Lovelace"
                             << "ada@example.com"
                             << "ada Lovelace"
                             << "A";
  QTest::newRow("first only, trimmed") << " Ada "
                                       << ""
                                       << "x@y"
                                       << "Ada"
                                       << "A";
  // A name of blanks counts as missing, so the part before the @ is used.
  QTest::newRow("e-mail local part") << ""
                                     << " "
                                     << "grace.h@example.com"
                                     << "grace.h"
                                     << "G";
  // With several @ signs the first one ends the local part: "a@b@c" gives "a".
  QTest::newRow("first @ only") << ""
                                << ""
                                << "a@b@c"
                                << "a"
                                << "A";
  QTest::newRow("no @") << ""
                        << ""
                        << "plainaddress"
                        << "plainaddress"
                        << "P";
  // The name stays empty here, yet the initial falls back to "U", so the avatar is not left blank.
  QTest::newRow("nothing") << ""
                           << ""
                           << ""
                           << ""
                           << "U";
}

void HomeRulesTest::displayNames() {
  QFETCH(QString, first);
  QFETCH(QString, last);
  QFETCH(QString, email);
  QFETCH(QString, name);
  QFETCH(QString, initial);
  QCOMPARE(navDisplayName(first, last, email), name);
  // Built from the expected name, so a fault in navDisplayName() cannot hide one in initial().
  QCOMPARE((NavProfile{name, std::nullopt}).initial(), initial);
}

void HomeRulesTest::avatarAddresses_data() {
  QTest::addColumn<QString>("avatar");
  QTest::addColumn<QString>("address");  // empty: none
  QTest::newRow("empty") << ""
                         << "";
  // Local files are refused; http and https addresses are taken as they are.
  QTest::newRow("file") << "file:///home/u/me.png"
                        << "";
  QTest::newRow("https") << "https://cdn.example.com/a.png"
                         << "https://cdn.example.com/a.png";
  QTest::newRow("http") << "http://cdn.example.com/a.png"
                        << "http://cdn.example.com/a.png";
  // Both spellings must end up with exactly one slash between base and path.
  QTest::newRow("with slash") << "/uploads/a.png" << kBase + "/uploads/a.png";
  QTest::newRow("without slash") << "uploads/a.png" << kBase + "/uploads/a.png";
}

void HomeRulesTest::avatarAddresses() {
  QFETCH(QString, avatar);
  QFETCH(QString, address);
  const auto resolved = navAvatarUrl(avatar, kBase);
  // No address is turned into an empty string to fit the table.
  QCOMPARE(resolved.value_or(QString()), address);
  QVERIFY(!navAvatarUrl(std::nullopt, kBase));
}

void HomeRulesTest::navProfileSources() {
  // The user has no names and a relative avatar, so both fallbacks show up in one result.
  const AuthState signedIn = AuthAuthenticated{user("", "", "lin@example.com", "me.png")};
  // The signed-in user when no profile is loaded.
  NavProfile fromUser = resolveNavProfile(std::nullopt, ProfileInitial{}, signedIn, kBase);
  QCOMPARE(fromUser.displayName, QStringLiteral("lin"));
  QCOMPARE(fromUser.initial(), QStringLiteral("L"));
  QCOMPARE(fromUser.avatarUrl.value_or(QString()), kBase + "/me.png");

  // The profile state's profile before the user, a refreshing one included.
  QCOMPARE(resolveNavProfile(std::nullopt, ProfileLoaded{profile("Ada", "L", "a@b")}, signedIn, kBase).displayName,
           QStringLiteral("Ada L"));
  QCOMPARE(resolveNavProfile(std::nullopt, ProfileRefreshing{profile("Re", "", "r@b")}, signedIn, kBase).displayName,
           QStringLiteral("Re"));
  // A refresh may be under way before any profile was loaded; the user then still provides the
  // name.
  QCOMPARE(resolveNavProfile(std::nullopt, ProfileRefreshing{}, signedIn, kBase).displayName, QStringLiteral("lin"));
  // The service's current profile first of all.
  QCOMPARE(
      resolveNavProfile(profile("Svc", "", ""), ProfileLoaded{profile("Ada", "", "")}, signedIn, kBase).displayName,
      QStringLiteral("Svc"));

  // Nothing at all.
  const NavProfile none = resolveNavProfile(std::nullopt, ProfileError{"x"}, AuthUnauthenticated{}, kBase);
  // With no source left the name becomes "Profile", so the initial is "P" and not the "U" of an
  // empty name.
  QCOMPARE(none.displayName, QStringLiteral("Profile"));
  QCOMPARE(none.initial(), QStringLiteral("P"));
  QVERIFY(!none.avatarUrl);
}

void HomeRulesTest::selectionByPositionAndId() {
  // The first tab counts as visited from the start, because its page is the one shown at once.
  HomeTabSelection s;
  QCOMPARE(TabActivity::currentTab(), QStringLiteral("quotes"));
  QVERIFY(s.isVisited("quotes"));
  QVERIFY(!s.isVisited("chart"));

  // The result tells whether the tab changed, so a caller can skip its work on false.
  QVERIFY(!s.select(0));  // already in front
  QVERIFY(!s.select(5));  // a sixth tab does not exist
  QVERIFY(!s.select(-1));
  QVERIFY(s.select(1));
  QCOMPARE(s.currentId(), QStringLiteral("chart"));
  QVERIFY(s.isVisited("chart"));
  QCOMPARE(TabActivity::currentTab(), QStringLiteral("chart"));

  QVERIFY(s.navigateTo("wallet"));
  QCOMPARE(s.currentId(), QStringLiteral("profile"));
  QCOMPARE(TabActivity::currentTab(), QStringLiteral("profile"));
  // A refused id must leave both the selection and TabActivity untouched.
  QVERIFY(!s.navigateTo("settings"));
  QCOMPARE(s.currentId(), QStringLiteral("profile"));
  QCOMPARE(TabActivity::currentTab(), QStringLiteral("profile"));
  // The tab in front again by id still counts as a navigation.
  QVERIFY(s.navigateTo("profile"));

  // A start position out of range opens the first tab.
  HomeTabSelection outOfRange(homeTabs(), 9);
  // Falls back to 0 and is not clamped to the last position, 4.
  QCOMPARE(outOfRange.currentIndex(), 0);
}

void HomeRulesTest::pillColours() {
  const QColor blue(0x1A73E8), red(0xD93025);
  // Zero counts as a gain and is blue; the smallest loss, -0.01, is already red.
  QCOMPARE(pnlPillColors(0, false), (PnlPillColors{blue, QColor(0xE8F0FE)}));
  QCOMPARE(pnlPillColors(12.5, false).text, blue);
  QCOMPARE(pnlPillColors(-0.01, false), (PnlPillColors{red, QColor(0xFCE8E6)}));
  const PnlPillColors darkLoss = pnlPillColors(-3, true);
  QCOMPARE(darkLoss.text, red);
  QCOMPARE(darkLoss.fill.rgb(), red.rgb());
  // On dark the fill is the loss red itself at 18 percent: 0.18 * 255 = 45.9, rounded to 46.
  QCOMPARE(darkLoss.fill.alpha(), qRound(0.18 * 255));
  // Not a number: loss colours, amount "0.00".
  const double nan = std::nan("");
  // NaN fails every ordered comparison, so a test for "zero or more" sends it to the loss side.
  QCOMPARE(pnlPillColors(nan, false).text, red);
  QCOMPARE(formatMt5Money(nan), QStringLiteral("0.00"));

  QCOMPARE(bottomNavPalette(true).background, QColor(0x12151A));
  QCOMPARE(bottomNavPalette(true).unselected, QColor(0x9AA0A6));
  QCOMPARE(bottomNavPalette(false).background, QColor(Qt::white));
  QCOMPARE(bottomNavPalette(false).unselected, QColor(0x3C4043));
  QCOMPARE(bottomNavPalette(false).selected, blue);
}

void HomeRulesTest::frameCoalescerMergesRequests() {
  ManualClock clock;
  int runs = 0;
  FrameCoalescer frame(clock, [&] { ++runs; });
  // However many requests fall into one frame, they must lead to a single run.
  for (int i = 0; i < 1000; ++i) frame.request();
  QVERIFY(frame.isPending());
  // Stops one step short of the frame: the first request sets the deadline and the later ones
  // neither hasten it nor run anything at once.
  clock.advance(FrameCoalescer::kFrameMs - 1);
  QCOMPARE(runs, 0);
  clock.advance(1);
  QCOMPARE(runs, 1);
  QVERIFY(!frame.isPending());
  // A cancelled request must not run later; the counter would otherwise reach 2.
  frame.request();
  frame.cancel();
  clock.advance(100);
  QCOMPARE(runs, 1);
}

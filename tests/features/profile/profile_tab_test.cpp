/*
 * Tests the profile tab at three levels: the plain rules that turn an account, a pushed balance
 * and positions into summary lines, the model that rebuilds those figures from a session and its
 * price socket, and the whole page inside a shell window. The model and the page run on a loopback
 * terminal whose clock is moved by hand, so after a pushed price a test advances one frame before
 * it expects new figures. Accounts, markets and positions are scripted before startWithAccount()
 * reads them. Services and the theme are shared by the whole process and are put back after the
 * tests that touch them.
 */
#include "features/profile/profile_tab_test.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include "core/services/app_update_service.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/app_themes.h"
#include "core/utils/frame_coalescer.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/themed_label.h"
#include "features/forex/presentation/pages/forex_deposit_page.h"
#include "features/forex/presentation/widgets/trade/forex_account_switcher.h"
#include "features/forex/presentation/widgets/trade/mt5_live_funding_tracker.h"
#include "features/forex/presentation/widgets/trade/section_band.h"
#include "features/home/home_harness.h"
#include "features/profile/presentation/pages/edit_profile_page.h"
#include "features/profile/presentation/pages/profile_page.h"
#include "features/profile/presentation/widgets/profile_menu.h"
#include "support/screen_checks.h"

using namespace qv;
using test::HomeHarness;

namespace {

using Lines = QStringList;

// "label value" per summary line.
Lines profileLinesOf(const QList<ProfileSummaryLine>& summary) {
  Lines out;
  for (const ProfileSummaryLine& line : summary) out.append(line.label + QLatin1Char(' ') + line.value);
  return out;
}

// The label is matched by its start because the number of positions follows, as in "Floating P/L
// (2):". No such line gives no colour, which is what the rows without positions expect.
std::optional<QRgb> profilePnlColor(const QList<ProfileSummaryLine>& summary) {
  for (const ProfileSummaryLine& line : summary) {
    if (line.label.startsWith(QLatin1String("Floating P/L"))) return line.color;
  }
  return std::nullopt;
}

// The first line with this start wins. An absent line gives an empty string, which is how a test
// sees that the profit line has gone.
QString profileLineValue(const QList<ProfileSummaryLine>& summary, const QString& labelStart) {
  for (const ProfileSummaryLine& line : summary) {
    if (line.label.startsWith(labelStart)) return line.value;
  }
  return {};
}

// The id "a1" and the account number "A1" differ, so a text that shows the wrong one fails its
// comparison. Margin, bonus and credit may be left without a value, which is a case of its own and
// not the same input as 0.
ForexAccount profileTestAccount(double balance, std::optional<double> margin, std::optional<double> bonus = {},
                                std::optional<double> credit = {}) {
  ForexAccount a;
  a.id = QStringLiteral("a1");
  a.accountId = QStringLiteral("A1");
  a.type = QStringLiteral("LIVE");
  a.balance = balance;
  a.margin = margin;
  a.bonus = bonus;
  a.credit = credit;
  return a;
}

// Just the id, symbol and profit are set. The positions name no account, and the figures count
// them all the same.
QList<ForexPosition> positionsWithProfits(const QList<double>& profits) {
  QList<ForexPosition> positions;
  for (qsizetype i = 0; i < profits.size(); ++i) {
    ForexPosition p;
    p.id = QString::number(i);
    p.symbol = QStringLiteral("EURUSD");
    p.profit = profits[i];
    positions.append(p);
  }
  return positions;
}

// The loopback terminal of these tests: account "A1" (id "a1") of `type` with a
// balance of 1 000 and a margin of 50, and one open EURUSD buy of 0.1 lot at 1.1
// on it when `withPosition`; the clock on a weekday.
void scriptProfileTerminal(test::ForexSessionHarness& fx, const char* type, bool withPosition) {
  // On a weekday the FX market is open by the clock, so pushed EURUSD ticks count towards the
  // profit.
  fx.clock.setNow(test::kWeekdayMs);
  Json a = test::account("a1", "A1", type);
  a["balance"] = 1000;
  a["margin"] = 50;
  a["mt5"] = Json{{"login", "5550123"}, {"status", "ACTIVE"}};
  fx.accounts = Json::array({a});
  fx.marketsByAccount.insert(QStringLiteral("a1"), test::terminalMarkets());
  if (withPosition) {
    Json p = test::position("p1", "EURUSD", "a1", 1.1, 0.1);
    // The current price equals the entry price, so the card starts at +0.00 and the first pushed
    // tick makes a visible difference.
    p["currentPrice"] = 1.1;
    p["profit"] = 0;
    fx.positionsByAccount.insert(QStringLiteral("a1"), Json::array({p}));
  }
}

// A signed-in shell inside the window's page stack, showing the profile tab.
struct ProfileTabShell : HomeHarness {
  PageStack* stack = nullptr;
  ProfilePage* page = nullptr;

  enum class Terminal { livePosition, demo, noAccount };

  // The steps depend on their order: profile reply, sign-in and terminal are scripted first, then
  // the session starts, then the page is built on it and shown, and the profile tab is opened
  // last.
  explicit ProfileTabShell(int width, Terminal terminal = Terminal::livePosition, bool signedIn = true,
                           std::optional<int> kycLevel = std::nullopt) {
    // Scripted before signIn(), so that the profile read at sign-in already carries this level.
    if (kycLevel) {
      Json profile = fixtures::profileJson();
      profile["kycLevel"] = *kycLevel;
      fx.server.on("GET", test::kUserProfilePath, backend::Reply::json(profile));
    }
    if (signedIn) {
      signIn();
    } else {
      // No profile to be had: every fetch fails.
      fx.server.on("GET", test::kUserProfilePath, backend::Reply::empty(500));
    }
    if (terminal == Terminal::noAccount) {
      fx.accounts = Json::array();
    } else {
      scriptProfileTerminal(fx, terminal == Terminal::demo ? "DEMO" : "LIVE", terminal == Terminal::livePosition);
    }
    fx.startWithAccount();
    if (terminal == Terminal::livePosition) {
      // Positions are read asynchronously; waiting for the one scripted lets the page open with
      // its profit line.
      test::waitUntil([&] { return fx.session->openPositions().size() == 1; });
    }
    provider = new SettingsProvider([this] { return makeSettingsBloc(); }, fx.clock);
    home = new HomePage(dependencies());
    provider->setChild(home);
    // The widgets nest as window, page stack, provider and home page. Adding the stack to the
    // window's layout makes the window its parent, so no test deletes these widgets itself.
    stack = new PageStack(provider);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(stack);
    window.resize(width, 860);
    window.show();
    // Qt gives keyboard focus within the active window, and the tests that press Tab or compare
    // the look of a focused widget need it.
    QApplication::setActiveWindow(&window);
    ready();
    home->navigateToTab(QStringLiteral("profile"));
    // The page is looked up after going to its tab. The cast gives null for another kind of page,
    // so the tests check `page` before they use it.
    page = qobject_cast<ProfilePage*>(home->pageFor(QStringLiteral("profile")));
    fx.settle(150);
  }

  // Ticks are gathered until the frame ends, so a pushed price shows on the card after this step
  // and not before.
  void frame() { fx.clock.advance(FrameCoalescer::kFrameMs); }
  QList<ProfileSummaryLine> lines() const { return page->summaryShown(); }
};

}  // namespace

// --- Rules --------------------------------------------------------------------

void ProfileTabRulesTest::figures_data() {
  // In these rows equity is the balance plus positive bonus and credit plus the floating profit,
  // free margin is equity minus margin, and the level is equity / margin x 100. The profit line
  // appears when there are positions, and the level line when the margin is above 0 and the level
  // is not too large.
  QTest::addColumn<ForexAccount>("account");
  QTest::addColumn<std::optional<ForexAccountBalanceUpdate>>("pushed");
  QTest::addColumn<QList<double>>("profits");
  QTest::addColumn<Lines>("expected");
  QTest::addColumn<std::optional<QRgb>>("pnlColor");

  const auto pushed = [](double balance, std::optional<double> margin) {
    ForexAccountBalanceUpdate u;
    u.accountId = QStringLiteral("A1");
    u.balance = balance;
    u.margin = margin;
    // This and the level below are far from what the rows expect, so a view that took either of
    // them from the push would fail.
    u.equity = 123456;  // never shown
    u.marginLevel = 1;  // never shown
    return std::optional<ForexAccountBalanceUpdate>(u);
  };
  const std::optional<ForexAccountBalanceUpdate> none;
  // 1000 + 20 + 5 = 1025. With a margin of 0 there is nothing to divide by, so the level line is
  // left out and the free margin equals the equity.
  QTest::newRow("no positions: equity is balance plus positive bonus and credit")
      << profileTestAccount(1000, 0, 20, 5) << none << QList<double>{}
      << Lines{"Balance: 1 000.00 USD", "Equity: 1 025.00 USD", "Bonus: 20.00",
               "Credit: 5.00",          "Margin: 0.00",         "Free margin: 1 025.00"}
      << std::optional<QRgb>();
  // Zero is treated like a gain: it has a plus sign and the blue of a profit. The level is 1000 /
  // 100 x 100 = 1000%.
  QTest::newRow("profit of exactly 0 is blue with a plus")
      << profileTestAccount(1000, 100) << none << QList<double>{0}
      << Lines{"Balance: 1 000.00 USD", "Equity: 1 000.00 USD", "Floating P/L (1): +0.00 USD",
               "Margin: 100.00",        "Free margin: 900.00",  "Margin Level (%): 1 000.00%"}
      << std::optional<QRgb>(0xFF1A73E8);
  // The profits are summed before they are shown: -30.5 + 10 = -20.5, which gives an equity of
  // 979.5, a free margin of 879.5 and a level of 979.5%.
  QTest::newRow("a loss over two positions is red")
      << profileTestAccount(1000, 100) << none << QList<double>{-30.5, 10}
      << Lines{"Balance: 1 000.00 USD", "Equity: 979.50 USD",  "Floating P/L (2): -20.50 USD",
               "Margin: 100.00",        "Free margin: 879.50", "Margin Level (%): 979.50%"}
      << std::optional<QRgb>(0xFFD93025);
  // Had the credit of -5 counted, equity would read 995.
  QTest::newRow("bonus 0 and negative credit neither show nor count")
      << profileTestAccount(1000, 0, 0, -5) << none << QList<double>{}
      << Lines{"Balance: 1 000.00 USD", "Equity: 1 000.00 USD", "Margin: 0.00", "Free margin: 1 000.00"}
      << std::optional<QRgb>();
  // The bonus of -3 is ignored, so equity is 500 + 12.25 = 512.25. An account without a margin
  // still shows the line, as 0.00.
  QTest::newRow("no bonus, negative bonus and no margin: free margin is equity, no level")
      << profileTestAccount(500, std::nullopt, -3) << none << QList<double>{12.25}
      << Lines{"Balance: 500.00 USD", "Equity: 512.25 USD", "Floating P/L (1): +12.25 USD", "Margin: 0.00",
               "Free margin: 512.25"}
      << std::optional<QRgb>(0xFF1A73E8);
  // The margin is above 0 here, but 1 000 000 / 1 x 100 is a level of 100 000 000%, far over the
  // limit, so the line is dropped.
  QTest::newRow("a level above 99999 is hidden")
      << profileTestAccount(1'000'000, 1) << none << QList<double>{}
      << Lines{"Balance: 1 000 000.00 USD", "Equity: 1 000 000.00 USD", "Margin: 1.00", "Free margin: 999 999.00"}
      << std::optional<QRgb>();
  // Balance and margin both come from the push: 800 / 20 x 100 = 4000%. The account's own 500 and
  // 10 would give 5000%, as the next row shows.
  QTest::newRow("the pushed balance wins over the account's, its equity is never shown")
      << profileTestAccount(500, 10) << pushed(800, 20) << QList<double>{}
      << Lines{"Balance: 800.00 USD", "Equity: 800.00 USD", "Margin: 20.00", "Free margin: 780.00",
               "Margin Level (%): 4 000.00%"}
      << std::optional<QRgb>();
  QTest::newRow("a pushed balance of none falls back to the account")
      << profileTestAccount(500, 10) << none << QList<double>{}
      << Lines{"Balance: 500.00 USD", "Equity: 500.00 USD", "Margin: 10.00", "Free margin: 490.00",
               "Margin Level (%): 5 000.00%"}
      << std::optional<QRgb>();
}

// The lines are compared as one list, so their order and the absence of a line are checked along
// with the values. The colour is compared apart because the texts do not carry it.
void ProfileTabRulesTest::figures() {
  QFETCH(ForexAccount, account);
  QFETCH(std::optional<ForexAccountBalanceUpdate>, pushed);
  QFETCH(QList<double>, profits);
  QFETCH(Lines, expected);
  QFETCH(std::optional<QRgb>, pnlColor);
  const ProfileTabView view = ProfileTabView::of(account, pushed, positionsWithProfits(profits));
  QCOMPARE(profileLinesOf(view.summary), expected);
  QCOMPARE(profilePnlColor(view.summary), pnlColor);
}

void ProfileTabRulesTest::identity_data() {
  QTest::addColumn<std::optional<ProfileEntity>>("profile");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("initials");
  QTest::addColumn<QString>("email");
  QTest::addColumn<QString>("badge");
  QTest::addColumn<QRgb>("badgeColor");

  // A level counts as verified from 1 up: no level, 0 and -2 all read VERIFY ID in blue, while 1
  // and 3 give their number in green.
  const auto profile = [](QString first, QString last, std::optional<int> kyc) {
    ProfileEntity p;
    p.firstName = std::move(first);
    p.lastName = std::move(last);
    p.email = QStringLiteral("ann@example.com");
    p.kycLevel = kyc;
    return std::optional<ProfileEntity>(p);
  };
  const QRgb blue = 0xFF1A73E8;
  const QRgb green = 0xFF10B981;
  QTest::newRow("no profile") << std::optional<ProfileEntity>() << "Trader"
                              << "T"
                              << ""
                              << "VERIFY ID" << blue;
  // The initials come from the first two words of the whole name, so the last name "Lee" gives no
  // letter here.
  QTest::newRow("three words give the first two initials") << profile("Ann Marie", "Lee", 3) << "Ann Marie Lee"
                                                           << "AM"
                                                           << "ann@example.com"
                                                           << "VERIFIED L3" << green;
  // Names made of spaces count as empty. The fallback "Trader" is a single word and so gives one
  // initial, but the e-mail of the profile is kept.
  QTest::newRow("blank names fall back to Trader") << profile("  ", "", 0) << "Trader"
                                                   << "T"
                                                   << "ann@example.com"
                                                   << "VERIFY ID" << blue;
  QTest::newRow("lower case initials are raised") << profile("ada", "lovelace", std::nullopt) << "ada lovelace"
                                                  << "AL"
                                                  << "ann@example.com"
                                                  << "VERIFY ID" << blue;
  QTest::newRow("level 1 is verified") << profile("Bo", "", 1) << "Bo"
                                       << "B"
                                       << "ann@example.com"
                                       << "VERIFIED L1" << green;
  QTest::newRow("a negative level is not") << profile("Bo", "Yu", -2) << "Bo Yu"
                                           << "BY"
                                           << "ann@example.com"
                                           << "VERIFY ID" << blue;
}

// The columns other than the profile are not fetched by hand, as QTEST reads the column it is
// given by name.
void ProfileTabRulesTest::identity() {
  QFETCH(std::optional<ProfileEntity>, profile);
  const ProfileIdentity identity = ProfileIdentity::of(profile);
  QTEST(identity.displayName, "name");
  QTEST(identity.initials, "initials");
  QTEST(identity.email, "email");
  QTEST(identity.badge.text, "badge");
  QTEST(identity.badge.color, "badgeColor");
  // The helper on its own answers an empty name with "TR", whereas an identity without a name
  // falls back to "Trader" first and ends up with "T".
  QCOMPARE(profileInitials(QString()), QStringLiteral("TR"));
}

// Missing leverage reads 1:100, an empty MT5 login counts as none, and a type is LIVE in upper or
// lower case while another type, such as CONTEST, reads DEMO.
void ProfileTabRulesTest::accountTexts_data() {
  QTest::addColumn<QString>("type");
  QTest::addColumn<std::optional<qint64>>("leverage");
  QTest::addColumn<std::optional<QString>>("login");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("loginLine");
  QTest::addColumn<bool>("live");

  QTest::newRow("LIVE, no leverage") << "LIVE" << std::optional<qint64>() << std::optional<QString>("5550123")
                                     << QString::fromUtf8("TRADING ACCOUNT · A1 (LIVE 1:100)")
                                     << QString::fromUtf8("Login: A1 · MT5 #5550123") << true;
  QTest::newRow("live in lower case") << "live" << std::optional<qint64>(500) << std::optional<QString>()
                                      << QString::fromUtf8("TRADING ACCOUNT · A1 (LIVE 1:500)") << "Login: A1" << true;
  QTest::newRow("DEMO with an empty login")
      << "DEMO" << std::optional<qint64>(30) << std::optional<QString>("")
      << QString::fromUtf8("TRADING ACCOUNT · A1 (DEMO 1:30)") << "Login: A1" << false;
  QTest::newRow("any other type reads DEMO")
      << "CONTEST" << std::optional<qint64>() << std::optional<QString>("7")
      << QString::fromUtf8("TRADING ACCOUNT · A1 (DEMO 1:100)") << QString::fromUtf8("Login: A1 · MT5 #7") << false;
}

// One account goes through three functions, for its caption, its login line and its live flag, so
// that these agree on the same type and login.
void ProfileTabRulesTest::accountTexts() {
  QFETCH(QString, type);
  QFETCH(std::optional<qint64>, leverage);
  QFETCH(std::optional<QString>, login);
  QFETCH(QString, loginLine);
  QFETCH(bool, live);
  ForexAccount a = profileTestAccount(100, 0);
  a.type = type;
  a.leverage = leverage;
  a.mt5Login = login;
  QTEST(tradingAccountCaption(a), "caption");
  const ProfileLoginLine line = ProfileLoginLine::of(a);
  // Just a space is put between the two parts, so the dot has to come with `mt5`: "Login: A1" and
  // "· MT5 #7" give "Login: A1 · MT5 #7". Without an MT5 login no trailing space is added.
  QCOMPARE(line.mt5.isEmpty() ? line.login : line.login + QLatin1Char(' ') + line.mt5, loginLine);
  QCOMPARE(ProfileTabView::of(a, std::nullopt, {}).isLive, live);
  QCOMPARE(tradingAccountCaption(std::nullopt), QStringLiteral("TRADING ACCOUNT"));
}

// --- Model --------------------------------------------------------------------

void ProfileTabModelTest::cleanup() {
  // Qt Test calls this after each test and each data row, so services registered for one terminal
  // are not found by the next.
  ServiceRegistry::instance().reset();
}

void ProfileTabModelTest::liveTicksFollowMarketHours_data() {
  QTest::addColumn<bool>("weekend");
  QTest::newRow("Saturday: the FX pair without its tick") << true;
  QTest::newRow("Tuesday: both with their ticks") << false;
}

// Runs the same two positions and the same two ticks on a Saturday and on a Tuesday. The expected
// profit is worked out through the session itself, with and without the tick, so the test depends
// on which ticks are used and not on the profit formula.
void ProfileTabModelTest::liveTicksFollowMarketHours() {
  QFETCH(bool, weekend);
  test::ForexSessionHarness fx;
  fx.scriptTerminal(weekend);
  // The backend calls every market open, so only the clock's market hours decide.
  fx.statusReply = [](const backend::RecordedRequest&) {
    return backend::Reply::json(Json{{"data", Json{{"isOpen", true}}}});
  };
  Json eur = test::position("fx1", "EURUSD", "live-1", 1.08, 0.1);
  eur["currentPrice"] = 1.085;
  eur["profit"] = 50;
  Json btc = test::position("c1", "BTCUSD", "live-1", 40000, 0.1);
  btc["currentPrice"] = 41000;
  btc["profit"] = 100;
  fx.positionsByAccount.insert(test::kLiveId, Json::array({eur, btc}));
  fx.startWithAccount();
  QVERIFY(test::waitUntil([&] { return fx.session->openPositions().size() == 2; }));
  fx.settle();
  // Declared after `fx`, so the model is destroyed before the session, socket and clock it works
  // with.
  ProfileTabModel model({test::borrowed(fx.session.get()), fx.socket, fx.service, &fx.clock});
  QVERIFY(fx.pushPrice("EURUSD", 1.2, 1.2002));
  QVERIFY(fx.pushPrice("BTCUSD", 42000, 42010));
  fx.clock.advance(FrameCoalescer::kFrameMs);

  const ForexSession& s = *fx.session;
  // The order of the session's list is not relied on. There are two positions, so if the first is
  // not the wanted one, the second is.
  const ForexPosition eurPosition =
      s.openPositions()[0].symbol == u"EURUSD" ? s.openPositions()[0] : s.openPositions()[1];
  const ForexPosition btcPosition =
      s.openPositions()[0].symbol == u"BTCUSD" ? s.openPositions()[0] : s.openPositions()[1];
  const ForexPriceTick eurTick = fx.socket->latestPrices().value(QStringLiteral("EURUSD"));
  const ForexPriceTick btcTick = fx.socket->latestPrices().value(QStringLiteral("BTCUSD"));
  // The ticks would change both profits, so the rule is what tells the cases apart.
  QVERIFY(s.pnlForPosition(eurPosition, eurTick) != s.pnlForPosition(eurPosition, std::nullopt));
  QVERIFY(s.pnlForPosition(btcPosition, btcTick) != s.pnlForPosition(btcPosition, std::nullopt));
  // EURUSD is held to market hours, so on Saturday it keeps the profit it has without a tick.
  // BTCUSD trades at weekends too, and its tick counts in both rows.
  const double eurPnl = weekend ? s.pnlForPosition(eurPosition, std::nullopt) : s.pnlForPosition(eurPosition, eurTick);
  QCOMPARE(model.view().figures.floatingPnl, eurPnl + s.pnlForPosition(btcPosition, btcTick));
  QCOMPARE(model.view().openPositions, 2);
}

// The trader switches from LIVE to DEMO while DEMO's reads fail: the card shows
// DEMO's balance and margin but nothing that LIVE's positions fed (one of them
// names no account, which the account filter lets through), until DEMO's own
// positions are read.
void ProfileTabModelTest::accountSwitchShowsNoFiguresOfTheOldAccount() {
  test::ForexSessionHarness fx;
  fx.scriptTerminal();
  Json unnamed = test::position("u1", "EURUSD", "live-1", 1.08, 0.1);
  unnamed.erase("accountId");
  unnamed["profit"] = 12;
  Json book = test::terminalPositions();
  book.push_back(unnamed);
  fx.positionsByAccount.insert(test::kLiveId, book);
  Json demoPosition = test::position("d1", "EURUSD", "demo-1", 1.08, 0.1);
  demoPosition["profit"] = 7;
  fx.positionsByAccount.insert(test::kDemoId, Json::array({demoPosition}));
  fx.startWithAccount();
  // The terminal's own book has two positions and the unnamed one makes three.
  QVERIFY(test::waitUntil([&] { return fx.session->openPositions().size() == 3; }));
  fx.settle();
  ProfileTabModel model({test::borrowed(fx.session.get()), fx.socket, fx.service, &fx.clock});
  QCOMPARE(model.view().openPositions, 3);

  bool failing = true;
  // The gate fails reads of positions and orders for DEMO and lets other requests through by
  // returning nothing. It refers to `failing`, which therefore has to live as long as the gate is
  // set.
  fx.server.setGate([&](const backend::RecordedRequest& r) -> std::optional<backend::Reply> {
    const bool reads = r.path == test::kPositionsPath || r.path == test::kOrdersPath;
    if (!failing || !reads || r.query.queryItemValue("accountId") != test::kDemoId) return std::nullopt;
    return backend::Reply::json(Json{{"message", "Internal error"}}, 500);
  });
  // A dash stands for a figure that cannot be known yet: equity and free margin both need the
  // floating profit. Balance and margin come from the account and can be shown, and there is no
  // profit line at all.
  const Lines unknown{"Balance: 100 000.00 USD", "Equity: \u2013", "Margin: 0.00", "Free margin: \u2013"};
  fx.session->selectAccountById(test::kDemoId);
  // Checked straight after the switch, before a reply can have arrived: LIVE's positions must be
  // out of the figures at once and not when DEMO's are read.
  QCOMPARE(model.view().account->id, test::kDemoId);
  QCOMPARE(model.view().openPositions, 0);
  QCOMPARE(profileLinesOf(model.view().summary), unknown);
  QVERIFY(test::waitUntil([&] { return fx.session->ticketsLoadError().has_value(); }));
  // A failed read is not an empty book. Treating it as one would show an equity of 100 000.00 in
  // place of the dash.
  QCOMPARE(profileLinesOf(model.view().summary), unknown);

  failing = false;
  fx.server.setGate({});
  // With the gate removed the read succeeds, the dashes give way to figures, and equity is 100 000
  // + 7 = 100 007.
  test::await(fx.session->refreshTickets());
  QCOMPARE(model.view().openPositions, 1);
  QCOMPARE(profileLinesOf(model.view().summary),
           (Lines{"Balance: 100 000.00 USD", "Equity: 100 007.00 USD", "Floating P/L (1): +7.00 USD", "Margin: 0.00",
                  "Free margin: 100 007.00"}));
}

// The card's floating profit is every position's own live profit, summed, for the
// active account's positions only, after ticks, a fill and a close; and the model
// reads the session's list in place, so a change never makes the session copy it.
void ProfileTabModelTest::floatingProfitOfTheBookInPlace() {
  test::ForexSessionHarness fx;
  scriptProfileTerminal(fx, "LIVE", false);
  Json sell = test::position("p2", "EURUSD", "a1", 1.12, 0.3);
  // A sell gains when the price falls, so EURUSD moves p1 and p2 in opposite directions and a sum
  // with one sign wrong would not match.
  sell["side"] = "SELL";
  Json gold = test::position("p3", "XAUUSD", "a1", 2000, 0.05);
  gold["profit"] = 12;
  Json yen = test::position("p4", "USDJPY", "a1", 150, 0.2);
  Json otherAccount = test::position("p5", "EURUSD", "b9", 1.0, 5);
  fx.positionsByAccount.insert(QStringLiteral("a1"),
                               Json::array({test::position("p1", "EURUSD", "a1", 1.1, 0.1), sell, gold, yen}));
  fx.startWithAccount();
  QVERIFY(test::waitUntil([&] { return fx.session->openPositions().size() == 4; }));
  fx.settle();
  ForexSession& s = *fx.session;
  // A position of another account reaches the list only by hand (the session's own
  // paths drop it), as a stale cache could leave it.
  s.applyOptimisticEntryFromOrderResult(Json{{"positionId", "p5"}, {"entryPrice", 1.0}}, "b9", 100, "MARKET", "BUY",
                                        1.0, 5, "EURUSD");
  ProfileTabModel model({test::borrowed(fx.session.get()), fx.socket, fx.service, &fx.clock});
  // Works the sum out afresh from the session's list on each call, position by position, and so
  // stands apart from what the model keeps between changes.
  const auto expected = [&] {
    double sum = 0;
    int count = 0;
    for (const ForexPosition& p : s.openPositions()) {
      if (!positionBelongsTo(p, s.activeAccount())) continue;
      sum += livePositionProfit(s, p, fx.socket->latestPrices(), fx.clock);
      ++count;
    }
    return std::pair(sum, count);
  };
  // QVERIFY2 inside a lambda returns from the lambda alone: a failed step is recorded under its
  // name and the steps after it still run.
  const auto check = [&](const char* step) {
    const auto [sum, count] = expected();
    // Compared with a tolerance, as doubles added in another order may differ in their last
    // digits.
    QVERIFY2(std::abs(model.view().figures.floatingPnl - sum) < 1e-6, step);
    QVERIFY2(model.view().openPositions == count, step);
    // isDetached() is true while nobody else shares the list's data. If the model held a copy, the
    // session's next change to the list would first have to duplicate all of it.
    QVERIFY2(s.openPositions().isDetached(), step);
  };
  check("at start, without ticks");
  QVERIFY(fx.pushPrice("EURUSD", 1.15, 1.1502));
  QVERIFY(fx.pushPrice("XAUUSD", 2010, 2010.5));
  QVERIFY(fx.pushPrice("USDJPY", 151, 151.02));
  fx.clock.advance(FrameCoalescer::kFrameMs);
  check("after ticks");
  fx.clock.advance(1);
  s.applyOptimisticEntryFromOrderResult(Json{{"positionId", "p6"}, {"entryPrice", 2005}}, "a1", 100, "MARKET", "SELL",
                                        2005, 0.1, "XAUUSD");
  // No frame is advanced before this check: a change of the positions shows at once, whereas a
  // price waits for the end of its frame.
  check("after a fill");
  s.applyOptimisticClose(QStringLiteral("p2"));
  check("after a close");
  // Gold now has two positions, p3 and the filled p6 on the other side, so this tick has to reach
  // a position that was not there when the model was made.
  QVERIFY(fx.pushPrice("XAUUSD", 1990, 1990.5));
  fx.clock.advance(FrameCoalescer::kFrameMs);
  check("after a tick of the filled symbol");
}

void ProfileTabModelTest::tickBurst_data() {
  QTest::addColumn<bool>("withPosition");
  QTest::addColumn<int>("rebuildsAfterFrame");
  QTest::newRow("an open position: one rebuild for the frame") << true << 1;
  QTest::newRow("no position: none at all") << false << 0;
}

// Sends a thousand ticks within one frame and counts rebuilds. A rebuild per tick would keep the
// interface busy while prices move, so the model has to gather them, and without a position it has
// no figure that a price could change.
void ProfileTabModelTest::tickBurst() {
  QFETCH(bool, withPosition);
  QFETCH(int, rebuildsAfterFrame);
  test::ForexSessionHarness fx;
  scriptProfileTerminal(fx, "LIVE", withPosition);
  fx.startWithAccount();
  QVERIFY(test::waitUntil([&] { return fx.session->openPositions().size() == (withPosition ? 1 : 0); }));
  fx.settle();
  // Subscribed by hand, so that the row without a position receives the ticks as well.
  test::await(fx.socket->subscribePrices({QStringLiteral("EURUSD")}));
  ProfileTabModel model({test::borrowed(fx.session.get()), fx.socket, fx.service, &fx.clock});
  // Making the model may already have rebuilt it, so the test counts from here.
  const int before = model.rebuilds();
  QSignalSpy ticks(fx.socket.get(), &ForexWebSocketService::pricesStream);
  for (int i = 0; i < 1000; ++i) {
    // The bid climbs from 1.1 to 1.1 + 999 x 0.000001 = 1.100999, so each tick differs from the
    // one before it.
    fx.push(Json{{"type", "price"}, {"symbol", "EURUSD"}, {"bid", 1.1 + i * 1e-6}, {"ask", 1.1002 + i * 1e-6}});
  }
  // The terminal's clock is not advanced while the ticks arrive, so the frame stays open however
  // long the delivery takes. The limit of 15 000 ms is real time.
  QVERIFY(test::waitUntil([&] { return ticks.size() >= 1000; }, 15'000));
  QCOMPARE(model.rebuilds(), before);  // no rebuild per tick
  QCOMPARE(model.isRebuildPending(), withPosition);
  fx.clock.advance(FrameCoalescer::kFrameMs);
  QCOMPARE(model.rebuilds(), before + rebuildsAfterFrame);
  QVERIFY(!model.isRebuildPending());
  if (withPosition) {
    // The single rebuild has to use the last tick of the burst and not the one that started the
    // frame.
    QCOMPARE(model.latestTicks().value(QStringLiteral("EURUSD")).bid,
             fx.socket->latestPrices().value(QStringLiteral("EURUSD")).bid);
    // The last bid of 1.100999 is above the entry price of 1.1, so the buy is in profit.
    QVERIFY(model.view().figures.floatingPnl > 0);
  }
  fx.clock.advance(FrameCoalescer::kFrameMs);
  QCOMPARE(model.rebuilds(), before + rebuildsAfterFrame);  // nothing new, nothing rebuilt
}

// --- The tab in the shell -----------------------------------------------------

void ProfileTabTest::init() {
  AppUpdateService::resetForTesting();
}

void ProfileTabTest::cleanup() {
  // The update service, the registry and the theme host outlive a test. Without this a dark row
  // would leave its colours, and a shell its services, to the test after it.
  AppUpdateService::resetForTesting();
  ServiceRegistry::instance().reset();
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

// Follows one position from opening to closing through the real page. The steps build on each
// other: the loss of 20 is still in the equity when the balance is pushed, and the last check
// needs the position gone.
void ProfileTabTest::liveAccountCardFollowsTheTerminal() {
  ProfileTabShell h(1000);
  ProfilePage* page = h.page;
  QVERIFY(page);
  QCOMPARE(page->titleText(), QStringLiteral("Ada Lovelace"));
  QCOMPARE(page->subtitleText(), QStringLiteral("ada@example.com"));
  QCOMPARE(page->identity().initials, QStringLiteral("AL"));
  QCOMPARE(page->identity().badge.text, QStringLiteral("VERIFIED L2"));
  QCOMPARE(page->headerLineText(), QString::fromUtf8("Login: A1 · MT5 #5550123"));
  QCOMPARE(page->accountBand()->label(), QString::fromUtf8("TRADING ACCOUNT · A1 (LIVE 1:100)"));
  QCOMPARE(page->accountBand()->height(), ProfilePage::kBandHeight);
  QCOMPARE(page->allAccountsButton()->text(), QStringLiteral("ALL ACCOUNTS"));
  // The figures follow from a balance of 1000 and a margin of 50: 950 is free and the level is
  // 1000 / 50 x 100 = 2000%.
  QCOMPARE(profileLinesOf(h.lines()),
           (Lines{"Balance: 1 000.00 USD", "Equity: 1 000.00 USD", "Floating P/L (1): +0.00 USD", "Margin: 50.00",
                  "Free margin: 950.00", "Margin Level (%): 2 000.00%"}));
  QVERIFY(page->depositButton()->isVisibleTo(page));
  QVERIFY(page->withdrawButton()->isVisibleTo(page));
  QVERIFY(page->historyButton()->isVisibleTo(page));
  QVERIFY(page->fundingTracker());
  QCOMPARE(page->fundingTracker()->state()->options().title, ProfilePage::kFundingTitle);
  QCOMPARE(page->fundingTracker()->state()->options().limit, 5);
  QCOMPARE(page->fundingTracker()->state()->options().typeFilter, std::nullopt);
  QCOMPARE(page->switcher()->look().label, QStringLiteral("A1"));
  QCOMPARE(page->menu()->rows().size(), 10);
  QCOMPARE(page->findChild<ThemedLabel*>(QStringLiteral("footerEngine"))->text(),
           QStringLiteral("Single-Socket Real-Time Engine"));
  QVERIFY(page->findChild<ThemedLabel*>(QStringLiteral("footerApp"))->text().endsWith(" MT5 Terminal"));

  // A tick of the position's symbol moves the profit and the equity, once per frame.
  QVERIFY(h.fx.pushPrice("EURUSD", 1.1050, 1.1052));
  // Read before the frame ends, so the old equity has to be there still.
  QCOMPARE(profileLineValue(h.lines(), "Equity:"), QStringLiteral("1 000.00 USD"));
  h.frame();
  // The buy is valued at the bid: (1.1050 - 1.1) x 0.1 lot x 100 000 = 50. The ask of 1.1052 would
  // give 52.
  QCOMPARE(profileLineValue(h.lines(), "Floating P/L (1):"), QStringLiteral("+50.00 USD"));
  QCOMPARE(profileLineValue(h.lines(), "Equity:"), QStringLiteral("1 050.00 USD"));
  // The profit is free to use: 1050 - 50 = 1000.
  QCOMPARE(profileLineValue(h.lines(), "Free margin:"), QStringLiteral("1 000.00"));

  // A loss turns the line red; a pushed balance replaces the account's.
  QVERIFY(h.fx.pushPrice("EURUSD", 1.0980, 1.0982));
  h.frame();
  // (1.0980 - 1.1) x 0.1 x 100 000 = -20.
  QCOMPARE(profileLineValue(h.lines(), "Floating P/L (1):"), QStringLiteral("-20.00 USD"));
  QCOMPARE(profilePnlColor(h.lines()), std::optional<QRgb>(0xFFD93025));
  // The pushed equity of 99999 must not appear. The card works it out from the pushed balance and
  // the open loss: 1200 - 20 = 1180.
  QVERIFY(h.fx.pushBalance(QStringLiteral("A1"), 1200, 99999, 40));
  // A pushed balance needs no frame step, just the wait for it to come through the socket.
  QVERIFY(test::waitUntil([&] { return profileLineValue(h.lines(), "Balance:") == QStringLiteral("1 200.00 USD"); }));
  QCOMPARE(profileLineValue(h.lines(), "Equity:"), QStringLiteral("1 180.00 USD"));
  QCOMPARE(profileLineValue(h.lines(), "Margin:"), QStringLiteral("40.00"));

  // The position closes: no profit line, and ticks no longer rebuild.
  Json closed = test::position("p1", "EURUSD", "a1", 1.1, 0.1);
  closed["status"] = "CLOSED";
  // The position is pushed again with the status CLOSED, which takes it out of the open ones and
  // its profit line off the card.
  QVERIFY(h.fx.pushPositions(Json::array({closed})));
  QVERIFY(test::waitUntil([&] { return profileLineValue(h.lines(), "Floating P/L").isEmpty(); }));
  // Counted after the profit line has gone, so the render caused by the close is not taken for one
  // caused by the tick.
  const int renders = page->renders();
  QVERIFY(h.fx.pushPrice("EURUSD", 1.11, 1.1102));
  h.frame();
  QCOMPARE(page->renders(), renders);
}

// Checks that money pages reload the account when they are left and not when they are opened,
// since a deposit or withdrawal may have changed the balance in the meantime.
void ProfileTabTest::depositReloadsTheAccountsOnceClosed() {
  ProfileTabShell h(1000);
  QVERIFY(h.page);
  const int accountLoads = h.fx.server.countTo(test::kAccountsPath);
  QTest::mouseClick(h.page->depositButton(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return h.stack->depth() == 2; }));
  // The page pushed is the deposit page of the shown account.
  auto* deposit = qobject_cast<ForexDepositPage*>(h.stack->top());
  QVERIFY(deposit);
  // Opening the page alone asks for no accounts, so the increase awaited after the pop comes from
  // leaving it.
  QCOMPARE(h.fx.server.countTo(test::kAccountsPath), accountLoads);
  // Taken while the page is open, so that ledger reads made during its opening do not pass for the
  // reload.
  const int ledgerLoads = h.fx.server.countTo(test::kLedgerPath);
  h.stack->pop(false);
  QVERIFY(test::waitUntil([&] { return h.fx.server.countTo(test::kAccountsPath) > accountLoads; }));
  QVERIFY(test::waitUntil([&] { return h.fx.server.countTo(test::kLedgerPath) > ledgerLoads; }));

  // WITHDRAW pushes a page for the same account and reloads the same way.
  const int loadsAfterDeposit = h.fx.server.countTo(test::kAccountsPath);
  QTest::mouseClick(h.page->withdrawButton(), Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return h.stack->depth() == 2; }));
  // The provider is the bottom page of the stack, so a different top means that a page was pushed
  // over the shell.
  QVERIFY(h.stack->top() != h.provider);
  h.stack->pop();
  QVERIFY(test::waitUntil([&] { return h.fx.server.countTo(test::kAccountsPath) > loadsAfterDeposit; }));

  // ALL ACCOUNTS and the no-account action push the accounts page.
  QTest::mouseClick(h.page->allAccountsButton(), Qt::LeftButton);
  QCOMPARE(h.stack->depth(), 2);
  h.stack->pop();
}

void ProfileTabTest::headerActions() {
  ProfileTabShell h(1000);
  ProfilePage* page = h.page;
  QVERIFY(page);
  // The login line copies the account number.
  QGuiApplication::clipboard()->clear();
  // The clipboard was emptied first, as "A1" left there earlier would pass for the copied number.
  QTest::mouseClick(page->loginLine(), Qt::LeftButton);
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("A1"));
  QCOMPARE(h.snack(), std::optional<QString>(QStringLiteral("Copied A1")));

  // HISTORY brings the history tab to the front.
  QTest::mouseClick(page->historyButton(), Qt::LeftButton);
  QCOMPARE(h.home->currentTabId(), QStringLiteral("history"));
  // The buttons clicked next belong to the profile page, which has to be in front again.
  h.home->navigateToTab(QStringLiteral("profile"));

  // The edit button, the avatar and the badge push their pages.
  QTest::mouseClick(page->editButton(), Qt::LeftButton);
  QVERIFY(qobject_cast<EditProfilePage*>(h.stack->top()));
  h.stack->pop();
  QTest::mouseClick(page->avatar(), Qt::LeftButton);
  QVERIFY(qobject_cast<EditProfilePage*>(h.stack->top()));
  h.stack->pop();
  QTest::mouseClick(page->kycBadge(), Qt::LeftButton);
  QCOMPARE(h.stack->depth(), 2);
  // The badge shares the header with the avatar but must lead to another page than editing.
  QVERIFY(!qobject_cast<EditProfilePage*>(h.stack->top()));
  h.stack->pop();
  h.fx.settle(100);
}

void ProfileTabTest::demoAccountOffersHistoryAlone() {
  ProfileTabShell h(1000, ProfileTabShell::Terminal::demo);
  QVERIFY(h.page);
  QCOMPARE(h.page->accountBand()->label(), QString::fromUtf8("TRADING ACCOUNT · A1 (DEMO 1:100)"));
  QVERIFY(!h.page->depositButton()->isVisibleTo(h.page));
  QVERIFY(!h.page->withdrawButton()->isVisibleTo(h.page));
  QVERIFY(h.page->historyButton()->isVisibleTo(h.page));
  // The demo terminal has no open position, so there is no profit line. The level stays because
  // the margin of 50 belongs to the account: 1000 / 50 x 100 = 2000%.
  QCOMPARE(profileLinesOf(h.lines()), (Lines{"Balance: 1 000.00 USD", "Equity: 1 000.00 USD", "Margin: 50.00",
                                             "Free margin: 950.00", "Margin Level (%): 2 000.00%"}));
}

// Both sources are absent at once: the terminal lists no accounts and the profile reads fail. The
// page still has to open and show its fallbacks.
void ProfileTabTest::withoutAccountOrProfile() {
  ProfileTabShell h(1000, ProfileTabShell::Terminal::noAccount, false);
  ProfilePage* page = h.page;
  QVERIFY(page);
  QVERIFY(page->showsNoAccount());
  QVERIFY(page->summaryShown().isEmpty());
  QVERIFY(!page->fundingTracker());
  QCOMPARE(page->accountBand()->label(), QStringLiteral("TRADING ACCOUNT"));
  // Every profile read answers 500 here, so the name, the initials and the badge are those of an
  // absent profile.
  QCOMPARE(page->titleText(), QStringLiteral("Trader"));
  QVERIFY(page->subtitleText().endsWith(QStringLiteral(" Terminal Profile")));
  QCOMPARE(page->identity().initials, QStringLiteral("T"));
  QCOMPARE(page->identity().badge.text, QStringLiteral("VERIFY ID"));
  QCOMPARE(page->headerLineText(), QString());
  // The header line is empty and its clickable label does not exist at all, so there is no account
  // number to copy.
  QVERIFY(!page->loginLine());
  // With no accounts held the tab asks for them after its first frame.
  QVERIFY(test::waitUntil([&] { return h.fx.server.countTo(test::kAccountsPath) >= 2; }));
  QTest::mouseClick(page->accountsButton(), Qt::LeftButton);
  QCOMPARE(h.stack->depth(), 2);
  h.stack->pop();
}

// A backend that answers "subscribe_accounts" with the balances again, and a
// pending gateway deposit above more completed deposits than the tab shows: for
// 30 s, also while the backend pushes the account's equity or its open position as
// prices move, the tab asks only what its one 4 s poll asks, the ledger twice and
// the pending row's status per tick, and nothing of the accounts or markets.
void ProfileTabTest::pendingDepositKeepsToThePoll_data() {
  QTest::addColumn<QString>("pushes");
  QTest::addColumn<qint64>("everyMs");
  QTest::newRow("quiet backend") << QString() << qint64(0);
  // As trading backends push them while prices move the open position.
  QTest::newRow("equity pushed 20 times a second") << "equity" << qint64(50);
  QTest::newRow("position pushed every 5 s") << "position" << qint64(5050);
}

// Brings the tab into its busiest state, with a pending deposit, a refresh and a reconnected
// socket behind it, then lets 30 s of clock time pass and counts requests. The limits are what
// keeps one timer from becoming two and a push from setting off a reload.
void ProfileTabTest::pendingDepositKeepsToThePoll() {
  QFETCH(QString, pushes);
  QFETCH(qint64, everyMs);
  ProfileTabShell h(1000);
  QVERIFY(h.page && h.page->fundingTracker());
  test::ForexSessionHarness& fx = h.fx;
  // Set before the socket is dropped, so the subscription sent after the reconnection is already
  // answered with balances.
  fx.answerAccountSubscriptionsWithBalances();
  Json rows = Json::array();
  Json pending{{"id", "t-pending"},
               {"referenceId", "EP-778"},
               {"type", "DEPOSIT"},
               {"amount", 250},
               {"status", "PENDING"},
               {"createdAt", "2026-12-15T11:59:00Z"},
               {"metadata", Json{{"gateway", "epayme"}}}};
  rows.push_back(pending);
  // Seven rows are more than the limit of 5 that the tracker is given. `i` becomes the last digit
  // of the day, so the count has to stay at 10 or below for the dates to be valid.
  for (int i = 0; i < 7; ++i) {
    rows.push_back(Json{{"id", "t" + std::to_string(i)},
                        {"type", "DEPOSIT"},
                        {"amount", 100 + i},
                        {"status", "COMPLETED"},
                        {"createdAt", "2026-12-1" + std::to_string(i) + "T10:00:00Z"}});
  }
  fx.ledgerByAccount.insert(QStringLiteral("a1"), rows);
  // The user refreshes the tab (the accounts again), and the socket comes back after a drop.
  test::await(h.page->refresh());
  // The number before the drop is kept, since a connection beyond it is what proves that the
  // socket came back.
  const size_t connections = fx.server.peers(test::kSessionSocketPath).size();
  fx.server.dropSockets(test::kSessionSocketPath);
  QVERIFY(test::waitUntil([&] {
    // The wait for the reconnection runs on the manual clock, so the condition moves it on each
    // time it is asked; a plain wait would never see the socket return.
    fx.clock.advance(100);  // the reconnection waits 1 s
    return fx.server.peers(test::kSessionSocketPath).size() > connections && fx.socketOpen();
  }));
  QVERIFY(test::waitUntil([&] { return fx.session->liveBalance().has_value(); }));
  // The refresh's ledger read runs on its own and lists the pending deposit.
  QVERIFY(test::waitUntil([&] { return h.page->fundingTracker()->state()->hasPendingOrActiveGateway(); }));
  fx.settle(100);

  const auto count = [&](const QString& path) { return fx.server.countTo(path); };
  // These counts are taken after the start, the refresh and the reconnection have settled, so the
  // differences below belong to the 30 s alone.
  const int ledger = count(test::kLedgerPath);
  const int statuses = count(test::kEpaymeStatusPath);
  const int accounts = count(test::kAccountsPath);
  const int markets = count(test::kMarketsPath);
  const int positions = count(test::kPositionsPath);
  const int subscriptions = fx.subscribeAccountsFrames();
  constexpr int kSeconds = 30;
  if (!pushes.isEmpty()) {
    QVERIFY(fx.pushEvery(everyMs, kSeconds * 1000, [&](int i) {
      if (pushes == u"equity")
        return test::ForexSessionHarness::balanceFrame(QStringLiteral("A1"), 1000, 1000 + i * 0.5);
      Json moved = test::position("p1", "EURUSD", "a1", 1.1, 0.1);
      moved["currentPrice"] = 1.1 + i * 0.0001;
      moved["profit"] = i;
      return Json{{"type", "position_update"}, {"data", Json::array({moved})}};
    }));
  } else {
    // Each step of 100 ms on the clock is followed by 5 ms of real time, in which the loopback
    // replies can arrive before the next timer is due. The 300 steps take about 1.5 s.
    for (int ms = 0; ms < kSeconds * 1000; ms += 100) {
      fx.clock.advance(100);
      QTest::qWait(5);
    }
  }
  // Requests sent by the last steps may still be on their way; they have to be finished before
  // they are counted.
  test::waitUntil([&] { return fx.client->requestsInFlight() == 0; });
  // With a poll each 4000 ms the division gives 7 whole periods in 30 000 ms. One is added because
  // the window may begin just before a tick, so up to 8 are allowed.
  const int ticks = kSeconds * 1000 / Mt5LiveFundingTrackerState::kPollMs + 1;
  // One read of the account's own ledger per poll tick: one poll cycle, and no
  // read for a push that leaves the cash balance as it was.
  QVERIFY2(count(test::kLedgerPath) - ledger <= ticks, qPrintable(QString::number(count(test::kLedgerPath) - ledger)));
  // A lower limit too, since a tracker that had stopped polling would pass the upper one. Two
  // ticks of slack make 6 reads enough.
  QVERIFY(count(test::kLedgerPath) - ledger >= ticks - 2);  // the poll did run
  QVERIFY(count(test::kEpaymeStatusPath) - statuses <= ticks);
  QCOMPARE(count(test::kAccountsPath) - accounts, 0);
  QCOMPARE(count(test::kMarketsPath) - markets, 0);
  QCOMPARE(fx.subscribeAccountsFrames() - subscriptions, 0);
  // The session's own 12 s ticket timer, no more.
  QVERIFY(count(test::kPositionsPath) - positions <= kSeconds / 12 + 1);
}

// Checks that one click asks for all four: profile, accounts, positions and ledger. The two
// trading reads are made to fail, which must not empty the card.
void ProfileTabTest::refreshReloadsProfileAccountsAndTickets() {
  ProfileTabShell h(1000);
  QVERIFY(h.page);
  const int profiles = h.fx.server.countTo(test::kUserProfilePath);
  const int accounts = h.fx.server.countTo(test::kAccountsPath);
  const int positions = h.fx.server.countTo(test::kPositionsPath);
  const int ledger = h.fx.server.countTo(test::kLedgerPath);
  // Both trading reloads fail; the figures keep their last values.
  h.fx.server.enqueue("GET", test::kAccountsPath, backend::Reply::dropConnection());
  // A queued reply is used up by one request, so just the next read of each path loses its
  // connection.
  h.fx.server.enqueue("GET", test::kPositionsPath, backend::Reply::dropConnection());
  const QList<ProfileSummaryLine> shown = h.lines();
  QTest::mouseClick(h.page->refreshButton(), Qt::LeftButton);
  // (All waited for together: the tracker's own poll may ask for the ledger first
  // on a slow machine.)
  QVERIFY(test::waitUntil([&] {
    return h.fx.server.countTo(test::kLedgerPath) > ledger && h.fx.server.countTo(test::kUserProfilePath) > profiles &&
           h.fx.server.countTo(test::kAccountsPath) > accounts && h.fx.server.countTo(test::kPositionsPath) > positions;
  }));
  // The counts rise as the requests reach the server, before the failures get back to the page.
  // The pause gives a wrong change to the figures time to show.
  h.fx.settle(50);
  QCOMPARE(h.lines(), shown);
}

void ProfileTabTest::switcherPlainAfterASubPage_data() {
  test::addDesktopScreenRows();
}

// Back from a page the tab pushed (by its header and by its menu, each left by
// its back arrow), the account switcher looks as it did before: the window hands
// it the focus on the way back, which is no reason to tint it as if the pointer
// were on it. A Tab that reaches it still marks it.
void ProfileTabTest::switcherPlainAfterASubPage() {
  // The look is judged by comparing pictures of the switcher, so whatever else could tint it has
  // to be ruled out first.
  QFETCH(QSize, window);
  QFETCH(bool, dark);
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  ProfileTabShell h(window.width());
  h.window.resize(window);
  h.fx.settle(50);
  ForexAccountSwitcher* switcher = h.page->switcher();
  // The pointer is parked off the switcher, as a hover tint in the reference picture would spoil
  // the comparisons after it.
  QTest::mouseMove(h.page, h.page->rect().center());
  QVERIFY(!switcher->underMouse());
  const QImage plain = switcher->grab().toImage();
  Mt5ProfileRow* kycRow = h.page->menu()->row(ProfileMenuAction::kyc);
  // The name goes with each way so that a failure tells which of the two left the tint.
  const std::vector<std::pair<QString, QWidget*>> ways = {{"edit button", h.page->editButton()}, {"menu row", kycRow}};
  for (const auto& [name, opener] : ways) {
    // The menu row may lie below the visible part of the tab, where a click would not reach it.
    h.page->findChild<QScrollArea*>()->ensureWidgetVisible(opener);
    QTest::mouseClick(opener, Qt::LeftButton, {}, opener->rect().center());
    QVERIFY(test::waitUntil([&] { return h.stack->depth() == 2; }));
    auto* back = h.stack->top()->findChild<QAbstractButton*>(QStringLiteral("back"));
    QVERIFY(back);
    QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
    QVERIFY(test::waitUntil([&] { return h.stack->depth() == 1; }));
    h.fx.settle(50);
    // With the pointer ruled out, a difference in the next check comes from the focus.
    QVERIFY2(!switcher->underMouse(), qPrintable(name));
    QVERIFY2(switcher->grab().toImage() == plain, qPrintable(name + QStringLiteral(": the switcher is tinted")));
  }
  test::saveScreen(&h.window, test::desktopScreenName(QStringLiteral("profile_tab_back_from_a_page"), window, dark));
  // Reached from the keyboard it is marked.
  for (int i = 0; i < 60 && !(switcher->hasFocus() && switcher->grab().toImage() != plain); ++i) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &h.window, Qt::Key_Tab);
  }
  QVERIFY(switcher->hasFocus());
  // The counterpart of the check above: a switcher that is never marked would pass that one but
  // leave keyboard users without a sign of where they are.
  QVERIFY(switcher->grab().toImage() != plain);
  switcher->clearFocus();
}

void ProfileTabTest::switcherPlainAfterTabElsewhere_data() {
  test::addDesktopScreenRows();
}

// A Tab pressed once elsewhere in the window (as from the e-mail to the password
// field at sign-in) does not mark the focus the window hands on later, after the
// trader went on with the mouse: back from a page opened and left with clicks, the
// account switcher is plain. A Tab that reaches it still marks it.
void ProfileTabTest::switcherPlainAfterTabElsewhere() {
  // The difference from the test before is the single Tab at the start: an earlier key press must
  // not decide how a focus is shown that arrives later by way of the mouse.
  QFETCH(QSize, window);
  QFETCH(bool, dark);
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  ProfileTabShell h(window.width());
  h.window.resize(window);
  h.fx.settle(50);
  ForexAccountSwitcher* switcher = h.page->switcher();
  QTest::mouseMove(h.page, h.page->rect().center());
  // Taken before the Tab, so the reference shows the switcher with no keyboard use behind it.
  const QImage plain = switcher->grab().toImage();

  // One Tab, to anything but the switcher.
  do {
    // One press is enough unless it lands on the switcher, in which case the next one moves off
    // it. When nothing has the focus the window itself gets the key.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &h.window, Qt::Key_Tab);
  } while (switcher->hasFocus());
  // The Tab must have put the focus on some widget, or the case under test would not have been set
  // up.
  QVERIFY(QApplication::focusWidget());

  // Then the mouse only: the edit page opened and left by clicks.
  QWidget* edit = h.page->editButton();
  QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
  QVERIFY(test::waitUntil([&] { return h.stack->depth() == 2; }));
  auto* back = h.stack->top()->findChild<QAbstractButton*>(QStringLiteral("back"));
  QVERIFY(back);
  QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
  QVERIFY(test::waitUntil([&] { return h.stack->depth() == 1; }));
  h.fx.settle(50);
  QVERIFY(!switcher->underMouse());
  // The window has handed the focus back after the page was left, and the switcher must look
  // exactly as it did before the Tab.
  QVERIFY2(switcher->grab().toImage() == plain, "the switcher is tinted");
  test::saveScreen(&h.window, test::desktopScreenName(QStringLiteral("profile_tab_back_after_a_tab"), window, dark));

  // (It holds the focus the window handed it: the Tabs go round to it again.)
  for (int i = 0; i < 60 && !(switcher->hasFocus() && switcher->grab().toImage() != plain); ++i) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &h.window, Qt::Key_Tab);
  }
  QVERIFY(switcher->hasFocus());
  QVERIFY(switcher->grab().toImage() != plain);
  switcher->clearFocus();
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

void ProfileTabTest::screens_data() {
  QTest::addColumn<int>("width");
  QTest::addColumn<bool>("dark");
  for (const int width : {700, 1400}) {
    for (const bool dark : {false, true}) {
      // Two widths and two themes make four rows, named like "700 dark".
      QTest::addRow("%d %s", width, dark ? "dark" : "light") << width << dark;
    }
  }
}

// Saves pictures of the tab for someone to look at. The test itself checks that each picture was
// written and, for the menu, the texts of the badges, not how the tab looks. Each shell has a
// block of its own, so its window and terminal are gone before the next one is built.
void ProfileTabTest::screens() {
  QFETCH(int, width);
  QFETCH(bool, dark);
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  const QString suffix =
      QStringLiteral("_%1_%2").arg(width).arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
  using T = ProfileTabShell::Terminal;
  {
    ProfileTabShell h(width);
    // Gives the live picture a profit of +50.00 instead of the +0.00 it starts with.
    QVERIFY(h.fx.pushPrice("EURUSD", 1.1050, 1.1052));
    h.frame();
    h.fx.settle(100);
    QVERIFY(QFileInfo::exists(test::saveScreen(&h.window, QStringLiteral("profile_tab_live") + suffix)));
  }
  {
    ProfileTabShell h(width, T::demo);
    h.fx.settle(100);
    QVERIFY(QFileInfo::exists(test::saveScreen(&h.window, QStringLiteral("profile_tab_demo") + suffix)));
  }
  {
    ProfileTabShell h(width, T::noAccount);
    h.fx.settle(100);
    QVERIFY(QFileInfo::exists(test::saveScreen(&h.window, QStringLiteral("profile_tab_no_account") + suffix)));
  }
  // The whole tab in a window tall enough for the menu: verified at level 3 with
  // two-factor on, then without a profile ("VERIFY ID", no two-factor badge).
  const auto wholeTab = [&](ProfileTabShell& h) {
    // The window takes the full height the scrolled content asks for, plus 120 px for what
    // surrounds it, so the whole menu fits into one picture.
    h.window.resize(width, h.page->findChild<QScrollArea*>()->widget()->sizeHint().height() + 120);
    h.fx.settle(100);
  };
  {
    ProfileTabShell h(width, T::demo, true, 3);
    QCOMPARE(h.page->menu()->row(ProfileMenuAction::kyc)->badgeText(), QStringLiteral("VERIFIED L3"));
    // The signed-in profile has two-factor on, so its row has a badge; without a profile the same
    // row has none.
    QCOMPARE(h.page->menu()->row(ProfileMenuAction::twoFactor)->badgeText(), QStringLiteral("ENABLED"));
    wholeTab(h);
    QVERIFY(QFileInfo::exists(test::saveScreen(&h.window, QStringLiteral("profile_tab_menu") + suffix)));
  }
  {
    ProfileTabShell h(width, T::livePosition, false);
    QCOMPARE(h.page->menu()->row(ProfileMenuAction::kyc)->badgeText(), QStringLiteral("VERIFY ID"));
    QCOMPARE(h.page->menu()->row(ProfileMenuAction::twoFactor)->badgeText(), QString());
    wholeTab(h);
    QVERIFY(QFileInfo::exists(test::saveScreen(&h.window, QStringLiteral("profile_tab_no_profile") + suffix)));
  }
  {
    // The sign-out question over the tab.
    ProfileTabShell h(width, T::demo);
    Mt5ProfileRow* signOut = h.page->menu()->row(ProfileMenuAction::signOut);
    QTest::mouseClick(signOut, Qt::LeftButton, {}, signOut->rect().center());
    ConfirmDialog* dialog = nullptr;
    // The assignment inside the condition is meant: it keeps the dialog found by the successful
    // try for the click further down.
    QVERIFY(test::waitUntil([&] { return (dialog = h.window.findChild<ConfirmDialog*>()) != nullptr; }));
    h.fx.settle(50);
    QVERIFY(QFileInfo::exists(test::saveScreen(&h.window, QStringLiteral("profile_tab_sign_out") + suffix)));
    // The question is answered with cancel before the shell goes, so no sign-out is started while
    // the window is being taken down.
    dialog->cancelButton()->click();
    h.fx.settle(50);
  }
}

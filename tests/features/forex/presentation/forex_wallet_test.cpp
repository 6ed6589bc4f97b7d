#include "features/forex/presentation/forex_wallet_test.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/app_themes.h"
#include "core/utils/money_text.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/empty_state_widget.h"
#include "core/widgets/loading_widget.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/qv_stat.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/tab_navigator.h"
#include "core/widgets/themed_label.h"
#include "features/forex/forex_session_harness.h"
#include "features/forex/presentation/pages/forex_deposit_page.h"
#include "features/forex/presentation/pages/forex_funding_pages.h"
#include "features/forex/presentation/pages/forex_wallet_page.h"
#include "features/forex/presentation/pages/forex_withdraw_page.h"
#include "features/forex/presentation/utils/mt5_formatters.h"
#include "features/forex/presentation/widgets/live_equity_header.h"

using namespace qv;
using test::ForexSessionHarness;

namespace {

const QString kWalletCreatePath = QStringLiteral("/api/forex/account/create");

QString walletDollars(double amount) {
  return moneyText(amount, {.symbol = QStringLiteral("$")});
}

// Compact JSON text, so a difference shows in the failure message.
QString walletJson(const Json& value) {
  return QString::fromStdString(value.dump());
}

// The shell under the pushed pages: it records the tabs it is asked for.
class RecordingTabShell : public QWidget, public TabNavigator {
 public:
  void navigateToTab(const QString& id) override { asked.append(id); }
  QStringList asked;
};

// The scripted terminal with the accounts page pushed above a recording shell.
// The create route opens the account asked for and lists it from then on.
struct WalletFixture {
  ForexSessionHarness fx;
  std::unique_ptr<PageStack> window;
  RecordingTabShell* shell = new RecordingTabShell;
  ForexWalletPage* page = nullptr;
  Json createFailure;  // a refusal when set

  explicit WalletFixture(int width = 1000, int height = 1100) {
    fx.server.on("POST", kWalletCreatePath, [this](const backend::RecordedRequest& r) {
      if (!createFailure.is_null()) return backend::Reply::json(createFailure, 409);
      const QString type = json::text(json::find(r.json(), "type"));
      Json created =
          type == u"LIVE" ? test::account("live-9", "11112222", "LIVE") : test::account("demo-9", "33334444", "DEMO");
      created["balance"] = type == u"LIVE" ? 0 : 10000;
      fx.accounts.push_back(created);
      return backend::Reply::json(Json{{"success", true}, {"data", created}});
    });
    window = std::make_unique<PageStack>(shell);
    window->resize(width, height);
    window->show();
    SnackBarHost::of(window.get())->setClock(fx.clock);
  }
  ~WalletFixture() {
    window.reset();
    fx.settle(100);
  }

  ForexTerminalServices services() {
    return {std::shared_ptr<ForexSession>(fx.session.get(), [](ForexSession*) {}), fx.socket, fx.service, &fx.clock};
  }
  // Pushes the page through the opener every screen uses and waits for its first reload.
  ForexWalletPage* open() {
    window->push(makeForexWalletPage(services()));
    page = qobject_cast<ForexWalletPage*>(window->top());
    if (!page || !test::waitUntil([&] { return !model()->isLoading(); })) return nullptr;
    fx.settle();
    return page;
  }
  ForexWalletModel* model() { return page->model(); }
  std::optional<QString> snack() { return SnackBarHost::of(window.get())->currentMessage(); }
  // Lets the price hub's frame, the 140 ms redraw and the 600 ms count-up run out.
  void runAnimations() {
    fx.clock.advance(20);
    fx.clock.advance(150);
    fx.clock.advance(650);
  }
  ForexAccountCard* cardOf(const QString& id) {
    for (ForexAccountCard* card : page->cards()) {
      if (card->input().account.id == id) return card;
    }
    return nullptr;
  }
  // The sheet on screen (a closed one lingers hidden until it is deleted).
  CreateAccountSheet* sheet() {
    for (CreateAccountSheet* s : window->findChildren<CreateAccountSheet*>()) {
      if (s->isVisible()) return s;
    }
    return nullptr;
  }
  // Opens the create-account sheet from the page's button.
  CreateAccountSheet* openSheet(QAbstractButton* from) {
    from->click();
    test::waitUntil([&] { return sheet() != nullptr && sheet()->isVisible(); });
    return sheet();
  }
  int createRequests() { return fx.server.countTo(kWalletCreatePath); }
};

// The terminal with only the given accounts listed.
void scriptWalletAccounts(ForexSessionHarness& fx, const Json& accounts) {
  fx.scriptTerminal();
  fx.accounts = accounts;
}

Json walletLiveAccount(const char* groupId = nullptr) {
  Json live = test::account("live-1", "12345678", "LIVE");
  live["balance"] = 10250;
  if (groupId) live["groupId"] = groupId;
  return live;
}

// The scripted terminal with one EURUSD buy of 1 lot on the LIVE account (balance
// 10,250) entered at 1.10000 and priced at 1.07000: 3,000 down, so its equity is
// 7,250. The DEMO account is the trader's saved choice unless the LIVE one is to be
// active. Waits until the session holds the active account's tickets and markets.
bool startLossOnLive(WalletFixture& f, bool liveActive) {
  f.fx.scriptTerminal();
  Json loss = test::position("loss-1", "EURUSD", "live-1", 1.10, 1);
  loss["currentPrice"] = 1.07;
  loss["profit"] = -3000;
  f.fx.positionsByAccount.insert(test::kLiveId, Json::array({loss}));
  f.fx.ordersByAccount.insert(test::kLiveId, Json::array());
  if (!liveActive) f.fx.prefs->setString(ForexSession::kActiveAccountKey, test::kDemoId);
  f.fx.startWithAccount();
  return test::waitUntil([&] { return f.fx.s().ticketsLoaded() && f.fx.s().markets().size() == 5; });
}

// The columns of the tests on that loss: whether LIVE is active, the test's own
// case, and whether the LIVE equity is known (7,250) or not ("–").
void addLossColumns(const char* flag) {
  QTest::addColumn<bool>("liveActive");
  QTest::addColumn<bool>(flag);
  QTest::addColumn<bool>("known");
}
QString lossCardEquity(bool known) {
  return known ? QStringLiteral("$7250.00") : kMt5Missing;
}
QString lossHeaderEquity(bool known) {
  return known ? QStringLiteral("$7 250.00") : kMt5Missing;
}

// The value shown under `label` on the card.
QString cardStat(const ForexAccountCard* card, const char* label) {
  for (QvStat* stat : card->stats()) {
    if (stat->labelText()->text() == QLatin1String(label)) return stat->valueText()->text();
  }
  return QStringLiteral("(no ") + QLatin1String(label) + u')';
}

Json walletDemoAccount() {
  Json demo = test::account("demo-1", "87654321", "DEMO");
  demo["balance"] = 100000;
  return demo;
}

}  // namespace

void ForexWalletTest::initTestCase() {
  QVERIFY(AppFonts::ensureLoaded());
}

void ForexWalletTest::cleanupTestCase() {
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

void ForexWalletTest::listsBothAccountsWithoutCreate() {
  WalletFixture f;
  f.fx.startTerminal();
  // A position of the inactive account: only this page follows its symbol.
  f.fx.positionsByAccount.insert(test::kDemoId, Json::array({test::position("d1", "GBPUSD", "demo-1", 1.27, 1)}));
  QVERIFY(f.open());
  QCOMPARE(f.page->appBar()->title(), QStringLiteral("Accounts"));
  QCOMPARE(f.page->cards().size(), 2);
  QCOMPARE(f.page->cards()[0]->input().account.id, test::kLiveId);  // LIVE first
  QCOMPARE(f.page->cards()[1]->input().account.id, test::kDemoId);
  QVERIFY(f.page->cards()[0]->input().selected);
  QVERIFY(!f.page->cards()[1]->input().selected);
  QCOMPARE(f.page->sectionTitle(), QStringLiteral("Your accounts (2)"));
  QVERIFY(f.page->createButton() == nullptr);
  QVERIFY(!f.page->isLoadingShown() && !f.page->isErrorShown() && !f.page->isEmptyShown());
  // Deposit and Withdraw only on the LIVE card.
  QVERIFY(f.page->cards()[0]->depositButton() && f.page->cards()[0]->withdrawButton());
  QVERIFY(!f.page->cards()[1]->depositButton() && !f.page->cards()[1]->withdrawButton());
  // The header counts the LIVE account only.
  QCOMPARE(f.page->header()->statValue("LIVE ACCOUNTS"), QStringLiteral("1"));
  // Grouped as the trade book and the profile tab write the same balance ("10 250.00"), the sign before the "$".
  QCOMPARE(f.page->header()->statValue("BALANCE"), QStringLiteral("$10 250.00"));
  f.runAnimations();  // the positions arrived after the first showing: the total counts to them
  const double pnl = f.model()->livePnlFor(f.fx.s().accounts().at(0)).value_or(-1);
  QCOMPARE(f.page->header()->equityText(), walletDollars(10250 + pnl));
  QCOMPARE(f.page->cards()[0]->input().floatingPnl, std::optional(pnl));
  // The symbols of every account's open positions are subscribed.
  QVERIFY(f.fx.socket->requestedPriceSymbols().contains(QStringLiteral("GBPUSD")));
  QCOMPARE(f.model()->openPositionsOf(test::kDemoId).value_or(QList<ForexPosition>()).size(), 1);
  QCOMPARE(f.model()->openPositionsOf(test::kLiveId).value_or(QList<ForexPosition>()).size(), 2);
  // The DEMO account adds nothing to the header.
  QCOMPARE(f.model()->totals().liveAccounts, 1);
}

void ForexWalletTest::totalEquityFollowsPushedTicks() {
  WalletFixture f;
  f.fx.startTerminal();
  QVERIFY(f.open());
  const double before = f.model()->totals().equity.value_or(-1);
  // The EURUSD buy of 0.1 lots moves from 1.08612 (its own price) to the bid 1.09.
  QVERIFY(f.fx.pushPrice("EURUSD", 1.09000, 1.09012));
  f.runAnimations();
  const double after = f.model()->totals().equity.value_or(-1);
  QVERIFY2(std::abs(after - before - 38.8) < 0.01, qPrintable(QString::number(after - before)));
  QCOMPARE(f.page->header()->equityText(), walletDollars(after));
  QCOMPARE(f.page->header()->pnlText(), QStringLiteral("+") + QString::number(after - 10250, 'f', 2));
  QVERIFY(std::abs(f.page->cards()[0]->input().floatingPnl.value_or(0) - (after - 10250)) < 1e-6);
}

void ForexWalletTest::ticksRedrawAtMostEvery140ms() {
  WalletFixture f;
  f.fx.startTerminal();
  QVERIFY(f.open());
  QSignalSpy rebuilds(f.model(), &ForexWalletModel::changed);
  double bid = 1.08500;
  for (int i = 0; i < 100; ++i) {
    bid = 1.08500 + i * 0.00001;
    QVERIFY(f.fx.pushPrice("EURUSD", bid, bid + 0.00012));
    f.fx.clock.advance(10);  // 100 ticks within one second
  }
  f.fx.clock.advance(200);
  QVERIFY2(rebuilds.size() <= 8, qPrintable(QString::number(rebuilds.size())));
  QVERIFY(rebuilds.size() >= 6);
  QCOMPARE(f.model()->ticks().value(QStringLiteral("EURUSD")).bid, std::optional<double>(bid));
  f.fx.clock.advance(650);
  QCOMPARE(f.page->header()->equityText(), walletDollars(f.model()->totals().equity.value_or(-1)));
  QCOMPARE(f.page->cards()[0]->input().floatingPnl, f.model()->livePnlFor(f.fx.s().accounts().at(0)));
}

void ForexWalletTest::weekendTicksOnlyMoveCrypto() {
  WalletFixture f;
  f.fx.scriptTerminal(true);
  Json btc = test::position("p-btc", "BTCUSD", "live-1", 60000, 0.1);
  btc["currentPrice"] = 60100;
  btc["profit"] = 10;
  f.fx.positionsByAccount.insert(test::kLiveId, Json::array({test::terminalPositions()[0], btc}));
  f.fx.startWithAccount();
  QVERIFY(test::waitUntil([&] { return f.fx.s().openPositions().size() == 2; }));
  QVERIFY(test::waitUntil([&] { return f.fx.s().marketStatusFor(QStringLiteral("BTCUSD")).has_value(); }));
  QVERIFY(f.open());
  const ForexAccount live = f.fx.s().accounts().at(0);
  const double start = f.model()->livePnlFor(live).value_or(-1);
  QVERIFY(f.fx.pushPrice("EURUSD", 1.09500, 1.09512));
  f.runAnimations();
  QVERIFY(f.model()->ticks().contains(QStringLiteral("EURUSD")));
  QCOMPARE(f.model()->livePnlFor(live), std::optional(start));  // the FX weekend: the tick is not used
  QVERIFY(f.fx.pushPrice("BTCUSD", 60500, 60510));
  f.runAnimations();
  QVERIFY(f.model()->livePnlFor(live).value_or(-1) > start);
  QCOMPARE(f.page->header()->equityText(), walletDollars(f.model()->totals().equity.value_or(-1)));
}

void ForexWalletTest::demoOnlyHeaderAndSheet() {
  WalletFixture f;
  scriptWalletAccounts(f.fx, Json::array({walletDemoAccount()}));
  f.fx.startWithAccount();
  QVERIFY(f.open());
  QCOMPARE(f.page->cards().size(), 1);
  QCOMPARE(f.page->header()->equityText(), QStringLiteral("$0.00"));
  QCOMPARE(f.page->header()->statValue("LIVE ACCOUNTS"), QStringLiteral("0"));
  QCOMPARE(f.page->header()->statValue("BALANCE"), QStringLiteral("$0.00"));
  QVERIFY(f.page->createButton());
  CreateAccountSheet* sheet = f.openSheet(f.page->createButton());
  QVERIFY(sheet);
  QCOMPARE(sheet->rows().size(), 2);
  QCOMPARE(sheet->rows()[0]->title(), QStringLiteral("Demo account"));
  QCOMPARE(sheet->rows()[0]->subtitle(), QStringLiteral("You already have a Demo account"));
  QVERIFY(!sheet->rows()[0]->isEnabled());
  QCOMPARE(sheet->rows()[1]->title(), QStringLiteral("Live account"));
  QCOMPARE(sheet->rows()[1]->subtitle(), QStringLiteral("Real money trading"));
  QVERIFY(sheet->rows()[1]->isEnabled());
  // The disabled row does nothing; dismissing sends nothing and says nothing.
  QTest::mouseClick(sheet->rows()[0], Qt::LeftButton);
  f.fx.settle();
  QVERIFY(f.sheet());
  BottomSheet::containing(sheet)->dismiss();
  QVERIFY(test::waitUntil([&] { return f.sheet() == nullptr; }));
  f.fx.settle(100);
  QCOMPARE(f.createRequests(), 0);
  QCOMPARE(f.snack(), std::nullopt);
}

void ForexWalletTest::createDemoNextToLive() {
  WalletFixture f;
  scriptWalletAccounts(f.fx, Json::array({walletLiveAccount("grp-7")}));
  f.fx.startWithAccount();
  QVERIFY(f.open());
  QCOMPARE(f.page->cards().size(), 1);
  CreateAccountSheet* sheet = f.openSheet(f.page->createButton());
  QVERIFY(sheet);
  QCOMPARE(sheet->rows()[0]->subtitle(), QStringLiteral("Practice with virtual funds"));
  QCOMPARE(sheet->rows()[1]->subtitle(), QStringLiteral("You already have a Live account"));
  QVERIFY(!sheet->rows()[1]->isEnabled());
  QTest::mouseClick(sheet->rows()[0], Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return f.createRequests() == 1; }));
  QCOMPARE(walletJson(f.fx.server.requestsTo(kWalletCreatePath)[0].json()),
           walletJson(Json{{"groupId", "grp-7"}, {"type", "DEMO"}}));
  QVERIFY(test::waitUntil([&] { return f.page->cards().size() == 2 && !f.model()->isLoading(); }));
  QCOMPARE(f.snack(), std::optional<QString>(QStringLiteral("DEMO account created")));
  QVERIFY(f.cardOf(QStringLiteral("demo-9")));
  QVERIFY(f.page->createButton() == nullptr);
  QCOMPARE(f.page->sectionTitle(), QStringLiteral("Your accounts (2)"));
}

void ForexWalletTest::createWithoutAccountsSendsEmptyGroup() {
  WalletFixture f;
  scriptWalletAccounts(f.fx, Json::array());
  test::await(f.fx.s().initialize());
  QVERIFY(f.open());
  QVERIFY(f.page->isEmptyShown());
  QCOMPARE(f.page->emptyView()->titleLabel()->text(), QStringLiteral("No trading accounts"));
  QCOMPARE(f.page->emptyView()->messageLabel()->text(),
           QStringLiteral("Create a demo account to practise or a live account to trade."));
  CreateAccountSheet* sheet = f.openSheet(f.page->emptyView()->actionButton());
  QVERIFY(sheet);
  QVERIFY(sheet->rows()[0]->isEnabled() && sheet->rows()[1]->isEnabled());
  QTest::mouseClick(sheet->rows()[1], Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return f.createRequests() == 1; }));
  QCOMPARE(walletJson(f.fx.server.requestsTo(kWalletCreatePath)[0].json()),
           walletJson(Json{{"groupId", ""}, {"type", "LIVE"}}));
  QVERIFY(test::waitUntil([&] { return f.page->cards().size() == 1; }));
  QCOMPARE(f.snack(), std::optional<QString>(QStringLiteral("LIVE account created")));
  QVERIFY(!f.page->isEmptyShown());
}

void ForexWalletTest::atLimitShowsTheMessage() {
  WalletFixture f;
  f.fx.startTerminal();
  QVERIFY(f.open());
  test::await(f.page->createAccount());
  QCOMPARE(f.snack(), std::optional<QString>(
                          QStringLiteral("You already have one Live and one Demo account – the maximum allowed.")));
  QVERIFY(f.sheet() == nullptr);
  QCOMPARE(f.createRequests(), 0);
  f.fx.clock.advance(3900);
  QVERIFY(f.snack().has_value());
  f.fx.clock.advance(200);
  QVERIFY(test::waitUntil([&] { return !f.snack().has_value(); }));
}

void ForexWalletTest::createFailureShowsTheError() {
  WalletFixture f;
  f.createFailure = Json{{"message", "Account limit reached"}};
  scriptWalletAccounts(f.fx, Json::array({walletLiveAccount()}));
  f.fx.startWithAccount();
  QVERIFY(f.open());
  CreateAccountSheet* sheet = f.openSheet(f.page->createButton());
  QVERIFY(sheet);
  QTest::mouseClick(sheet->rows()[0], Qt::LeftButton);
  QVERIFY(test::waitUntil([&] { return f.snack().has_value(); }));
  QCOMPARE(f.snack(), std::optional<QString>(QStringLiteral("Failed to create account: Account limit reached")));
  QCOMPARE(f.page->cards().size(), 1);
}

void ForexWalletTest::balanceUnderAccountNumberOnly() {
  WalletFixture f;
  f.fx.startTerminal();
  QVERIFY(f.open());
  // As the socket's pushes are stored: under the account number, not the record id.
  ForexBalanceMap balances;
  ForexAccountBalanceUpdate pushed;
  pushed.accountId = test::kLiveLogin;
  pushed.balance = 12000;
  pushed.margin = 300;
  balances.insert(test::kLiveLogin, pushed);
  emit f.fx.s().allBalancesStream(balances);
  QVERIFY(!f.model()->balances().contains(test::kLiveId));
  QCOMPARE(f.cardOf(test::kLiveId)->figures().balance, 12000.0);
  QCOMPARE(f.page->header()->statValue("BALANCE"), QStringLiteral("$12 000.00"));
  QCOMPARE(f.page->header()->statValue("MARGIN USED"), QStringLiteral("$300.00"));
  // The balance moved: the figures wait for the read of the book that follows it.
  QVERIFY(test::waitUntil([&] { return f.model()->livePnlFor(f.fx.s().accounts().at(0)).has_value(); }));
  f.runAnimations();
  const double pnl = f.model()->livePnlFor(f.fx.s().accounts().at(0)).value_or(-1);
  QCOMPARE(f.page->header()->equityText(), walletDollars(12000 + pnl));
}

// A failed read of an account's positions never values it as if it had none: the
// active account is valued from the session's book, another keeps the positions
// last read for it, and one never read shows "–" for its equity, free margin and,
// when it is LIVE, the header's total.
void ForexWalletTest::failedPositionsReadKeepsOrShowsUnknown_data() {
  addLossColumns("readBefore");
  QTest::newRow("active: the session's book") << true << false << true;
  QTest::newRow("not active, read before: kept") << false << true << true;
  QTest::newRow("not active, never read: unknown") << false << false << false;
}

void ForexWalletTest::failedPositionsReadKeepsOrShowsUnknown() {
  QFETCH(bool, liveActive);
  QFETCH(bool, readBefore);
  QFETCH(bool, known);
  WalletFixture f;
  QVERIFY(startLossOnLive(f, liveActive));
  bool failLive = !readBefore;
  f.fx.server.on("GET", test::kPositionsPath, [&](const backend::RecordedRequest& r) {
    const QString id = r.query.queryItemValue("accountId");
    if (id == test::kLiveId && failLive) return backend::Reply::json(Json{{"message", "down"}}, 500);
    return backend::Reply::json(Json{{"data", f.fx.positionsByAccount.value(id, Json::array())}});
  });
  QVERIFY(f.open());
  if (readBefore) {
    failLive = true;
    const int reads = f.fx.countFor(test::kPositionsPath, test::kLiveId);
    test::await(f.model()->refreshPositions());
    QCOMPARE(f.fx.countFor(test::kPositionsPath, test::kLiveId), reads + 1);
  }
  f.runAnimations();
  ForexAccountCard* live = f.cardOf(test::kLiveId);
  QCOMPARE(cardStat(live, "EQUITY"), lossCardEquity(known));
  QCOMPARE(cardStat(live, "FREE MARGIN"), lossCardEquity(known));
  QCOMPARE(f.page->header()->equityText(), lossHeaderEquity(known));
  QCOMPARE(live->balanceText(), QStringLiteral("$10250.00"));
  QCOMPARE(f.page->header()->statValue("BALANCE"), QStringLiteral("$10 250.00"));
  QVERIFY(!f.model()->error().has_value());
}

// The backend closes the LIVE account's losing position and pushes the balance
// that took the loss: the page reads the account's positions again at once and
// counts the loss once, whether the account is the active one or not; when that
// read fails, the positions from before the push are not counted either ("–").
// Pushes that move only the equity read nothing.
void ForexWalletTest::closeWithItsBalancePushCountsTheLossOnce_data() {
  addLossColumns("readFails");
  QTest::newRow("LIVE active") << true << false << true;
  QTest::newRow("LIVE not active") << false << false << true;
  QTest::newRow("LIVE active, the read fails") << true << true << false;
  QTest::newRow("LIVE not active, the read fails") << false << true << false;
}

void ForexWalletTest::closeWithItsBalancePushCountsTheLossOnce() {
  QFETCH(bool, liveActive);
  QFETCH(bool, readFails);
  QFETCH(bool, known);
  WalletFixture f;
  QVERIFY(startLossOnLive(f, liveActive));
  QVERIFY(f.open());
  f.runAnimations();
  ForexAccountCard* live = f.cardOf(test::kLiveId);
  QCOMPARE(cardStat(live, "EQUITY"), QStringLiteral("$7250.00"));
  QCOMPARE(f.page->header()->equityText(), QStringLiteral("$7 250.00"));

  const int reads = f.fx.countFor(test::kPositionsPath, test::kLiveId);
  for (const double equity : {7240.0, 7230.0, 7260.0}) {
    QVERIFY(f.fx.pushBalance(test::kLiveLogin, 10250, equity));
  }
  f.fx.settle(100);
  QCOMPARE(f.fx.countFor(test::kPositionsPath, test::kLiveId), reads);

  f.fx.positionsByAccount.insert(test::kLiveId, Json::array());
  if (readFails) f.fx.server.enqueue("GET", test::kPositionsPath, backend::Reply::json(Json{{"message", "down"}}, 500));
  QVERIFY(f.fx.pushBalance(test::kLiveLogin, 7250, 7250));
  // The read that follows the push (none would come before the 45 s reload).
  (void)test::waitUntil([&] { return f.fx.countFor(test::kPositionsPath, test::kLiveId) > reads; }, 2000);
  f.fx.settle(100);
  f.runAnimations();
  live = f.cardOf(test::kLiveId);
  QCOMPARE(live->balanceText(), QStringLiteral("$7250.00"));
  QCOMPARE(cardStat(live, "EQUITY"), lossCardEquity(known));
  QCOMPARE(cardStat(live, "FREE MARGIN"), lossCardEquity(known));
  QCOMPARE(f.page->header()->equityText(), lossHeaderEquity(known));
  QCOMPARE(f.page->header()->pnlText(), known ? QStringLiteral("0.00") : kMt5Missing);
}

void ForexWalletTest::reloadErrorWithCardsShowsNoError() {
  WalletFixture f;
  f.fx.startTerminal();
  QVERIFY(f.open());
  f.fx.server.on("GET", test::kAccountsPath, backend::Reply::json(Json{{"message", "Server busy"}}, 500));
  QVERIFY(f.page->refreshAction()->isEnabled());
  QTest::mouseClick(f.page->refreshAction(), Qt::LeftButton);
  QVERIFY(!f.page->refreshAction()->isEnabled());  // disabled while loading
  QVERIFY(test::waitUntil([&] { return !f.model()->isLoading(); }));
  QVERIFY(f.model()->error().has_value());
  QCOMPARE(f.page->cards().size(), 2);
  QVERIFY(!f.page->isErrorShown());
  QVERIFY(f.page->refreshAction()->isEnabled());
}

void ForexWalletTest::errorViewWithoutAccounts() {
  WalletFixture f;
  scriptWalletAccounts(f.fx, Json::array());
  f.fx.server.on("GET", test::kAccountsPath, backend::Reply::json(Json{{"message", "Server busy"}}, 500));
  test::await(f.fx.s().initialize());
  QVERIFY(f.open());
  QVERIFY(f.page->isErrorShown());
  QVERIFY(!f.page->isEmptyShown());
  QCOMPARE(f.page->errorView()->titleLabel()->text(), QStringLiteral("Accounts are unavailable"));
  QCOMPARE(f.page->errorView()->messageLabel()->text(), QStringLiteral("Check your connection and try again."));
  QCOMPARE(f.page->errorView()->actionButton()->text(), QStringLiteral("Retry"));
  // Retry after the backend recovers lists the accounts.
  f.fx.accounts = Json::array({walletLiveAccount(), walletDemoAccount()});
  f.fx.server.on("GET", test::kAccountsPath, [&](const backend::RecordedRequest&) {
    return backend::Reply::json(Json{{"data", f.fx.accounts}});
  });
  f.page->errorView()->actionButton()->click();
  QVERIFY(test::waitUntil([&] { return f.page->cards().size() == 2 && !f.model()->isLoading(); }));
  QVERIFY(!f.page->isErrorShown());
}

void ForexWalletTest::loadingWithoutAccounts() {
  WalletFixture f;
  scriptWalletAccounts(f.fx, Json::array());
  test::await(f.fx.s().initialize());
  f.fx.settle(100);
  backend::Reply slow = backend::Reply::json(Json{{"data", Json::array()}});
  slow.delayMs = 300;
  f.fx.server.enqueue("GET", test::kAccountsPath, slow);
  f.window->push(makeForexWalletPage(f.services()));
  f.page = qobject_cast<ForexWalletPage*>(f.window->top());
  QVERIFY(f.page->isLoadingShown());
  QCOMPARE(f.page->findChild<LoadingWidget*>()->messageLabel()->text(), QStringLiteral("Loading your accounts…"));
  QVERIFY(test::waitUntil([&] { return f.page->isEmptyShown(); }));
  QVERIFY(!f.page->isLoadingShown());
}

void ForexWalletTest::tradeSelectsAndShowsTheChart() {
  WalletFixture f;
  f.fx.startTerminal();
  QVERIFY(f.open());
  QCOMPARE(f.fx.s().activeAccount()->id, test::kLiveId);
  ForexAccountCard* demo = f.cardOf(test::kDemoId);
  QVERIFY(demo && demo->tradeButton());
  QTest::mouseClick(demo->tradeButton(), Qt::LeftButton);
  QCOMPARE(f.fx.s().activeAccount()->id, test::kDemoId);
  QCOMPARE(f.window->depth(), 1);
  QCOMPARE(f.shell->asked, QStringList{QStringLiteral("chart")});
}

// A price redraw between the press on "Trade" and its release writes the new
// figures into the same card, so the click still lands.
void ForexWalletTest::tradeClickSurvivesARedraw() {
  WalletFixture f;
  f.fx.startTerminal();
  QVERIFY(f.open());
  ForexAccountCard* live = f.cardOf(test::kLiveId);
  QVERIFY(live && live->tradeButton());
  const std::optional<double> pnl = live->input().floatingPnl;
  QWindow* window = f.window->windowHandle();
  const QPoint at = window->mapFromGlobal(live->tradeButton()->mapToGlobal(live->tradeButton()->rect().center()));
  QTest::mousePress(window, Qt::LeftButton, {}, at);
  QVERIFY(f.fx.pushPrice("EURUSD", 1.0900, 1.0902));
  f.fx.clock.advance(170);  // the 140 ms redraw comes before the release
  QVERIFY(test::waitUntil([&] { return f.cardOf(test::kLiveId)->input().floatingPnl != pnl; }));
  QCOMPARE(f.cardOf(test::kLiveId), live);
  QTest::mouseRelease(window, Qt::LeftButton, {}, at);
  QCOMPARE(f.shell->asked, QStringList{QStringLiteral("chart")});
  QCOMPARE(f.fx.s().activeAccount()->id, test::kLiveId);
}

// A Trade press that lands on a card as the answer dropping its account arrives
// chooses nothing: the page says why and stays, and the chart is not brought forward.
void ForexWalletTest::refusedTradeSaysWhyAndStays() {
  WalletFixture f;
  f.fx.startTerminal();
  QVERIFY(f.open());
  QPointer<ForexAccountCard> demo = f.cardOf(test::kDemoId);
  QVERIFY(demo && demo->tradeButton());
  const QMetaObject::Connection lands = connect(f.fx.session.get(), &ForexSession::accountsStream, this, [&] {
    if (demo) demo->tradeButton()->click();
  });
  f.fx.accounts.erase(0);  // the DEMO record
  test::await(f.fx.s().refreshAccounts());
  disconnect(lands);
  QCOMPARE(f.window->depth(), 2);
  QCOMPARE(f.shell->asked, QStringList());
  QCOMPARE(f.fx.s().activeAccount()->id, test::kLiveId);
  QVERIFY(test::waitUntil([&] { return f.snack() == ForexSession::kAccountRemovedText; }));
  QCOMPARE(f.page->cards().size(), 1);
}

void ForexWalletTest::cardFundingPagesRefreshOnClose() {
  WalletFixture f;
  f.fx.startTerminal();
  QVERIFY(f.open());
  for (const bool deposit : {true, false}) {
    ForexAccountCard* live = f.cardOf(test::kLiveId);
    QTest::mouseClick(deposit ? live->depositButton() : live->withdrawButton(), Qt::LeftButton);
    QVERIFY(test::waitUntil([&] { return f.window->depth() == 3; }));
    if (deposit) {
      auto* page = qobject_cast<ForexDepositPage*>(f.window->top());
      QVERIFY(page);
      QCOMPARE(page->model()->account().id, test::kLiveId);
    } else {
      auto* page = qobject_cast<ForexWithdrawPage*>(f.window->top());
      QVERIFY(page);
      QCOMPARE(page->model()->account().id, test::kLiveId);
    }
    f.fx.settle(100);
    const int accountLoads = f.fx.server.countTo(test::kAccountsPath);
    f.window->pop();
    QVERIFY(test::waitUntil([&] { return f.fx.server.countTo(test::kAccountsPath) > accountLoads; }));
    QVERIFY(test::waitUntil([&] { return !f.model()->isLoading(); }));
    f.fx.settle(100);
  }
}

void ForexWalletTest::positionsReloadEvery45sWhileInFront() {
  WalletFixture f;
  f.fx.startTerminal();
  QVERIFY(f.open());
  // The session reloads only the active (LIVE) account's positions; the DEMO ones come from the page.
  const int start = f.fx.countFor(test::kPositionsPath, test::kDemoId);
  f.fx.clock.advance(ForexWalletModel::kPositionsReloadMs);
  QVERIFY(test::waitUntil([&] { return f.fx.countFor(test::kPositionsPath, test::kDemoId) == start + 1; }));
  // Covered by another page: no reload.
  f.window->push(new QWidget);
  f.fx.settle(100);
  f.fx.clock.advance(ForexWalletModel::kPositionsReloadMs);
  f.fx.settle(200);
  QCOMPARE(f.fx.countFor(test::kPositionsPath, test::kDemoId), start + 1);
  f.window->pop();
  f.fx.clock.advance(ForexWalletModel::kPositionsReloadMs);
  QVERIFY(test::waitUntil([&] { return f.fx.countFor(test::kPositionsPath, test::kDemoId) == start + 2; }));
}

void ForexWalletTest::cardsWrapByWidth_data() {
  QTest::addColumn<int>("window");
  QTest::addColumn<int>("columns");
  QTest::newRow("700: one per row") << 700 << 1;
  QTest::newRow("760: 712 inside the padding, one per row") << 760 << 1;
  QTest::newRow("800: two per row") << 800 << 2;
  QTest::newRow("1400: two per row") << 1400 << 2;
}

void ForexWalletTest::cardsWrapByWidth() {
  QFETCH(int, window);
  QFETCH(int, columns);
  WalletFixture f(window);
  f.fx.startTerminal();
  QVERIFY(f.open());
  f.fx.settle(50);
  QCOMPARE(f.page->cardColumns(), columns);
  const QRect first = f.page->cards()[0]->geometry();
  const QRect second = f.page->cards()[1]->geometry();
  if (columns == 2) {
    QCOMPARE(first.top(), second.top());
    QCOMPARE(second.left() - first.right() - 1, ForexWalletPage::kCardGap);
    QVERIFY(std::abs(first.width() - second.width()) <= 1);
  } else {
    QCOMPARE(first.left(), second.left());
    QCOMPARE(second.top() - first.bottom() - 1, ForexWalletPage::kCardGap);
  }
  // The column: the available width, at most 1120 from 1200 and 1320 from 1440.
  const QList<std::pair<int, int>> widths = {{700, 700},   {1199, 1199}, {1200, 1120},
                                             {1439, 1120}, {1440, 1320}, {2000, 1320}};
  for (const auto& [available, width] : widths) QCOMPARE(ForexWalletPage::columnWidthFor(available), width);
}

void ForexWalletTest::countUpFromTheShownFigure() {
  ManualClock clock;
  LiveEquityHeader header(clock);
  header.setTotals({.equity = 400, .balance = 400, .margin = 0, .liveAccounts = 1});
  header.setTotals({.equity = 1000, .balance = 990, .margin = 12.5, .liveAccounts = 1});
  QCOMPARE(header.equityText(), QStringLiteral("$1 000.00"));  // at once before the first showing
  header.show();
  QCOMPARE(header.equityText(), QStringLiteral("$1 000.00"));
  QCOMPARE(header.pnlText(), QStringLiteral("+10.00"));
  QCOMPARE(header.statValue("MARGIN USED"), QStringLiteral("$12.50"));
  header.setTotals({.equity = 2000, .balance = 1990, .margin = 0, .liveAccounts = 1});
  QCOMPARE(header.equityText(), QStringLiteral("$1 000.00"));
  QCOMPARE(header.pnlText(), QStringLiteral("+10.00"));  // the profit and stats change at once
  const auto countedTo = [](double from, double to, qint64 ms) {
    return walletDollars(from + (to - from) * EquityCountUp::easeOutCubic(ms / 600.0));
  };
  clock.advance(304);  // 19 frames
  const QString shown = countedTo(1000, 2000, 304);
  QCOMPARE(header.equityText(), shown);
  QVERIFY(shown > QStringLiteral("$1 860") && shown < QStringLiteral("$1 900"));  // ease-out: most of the way
  // A new total counts from the figure shown and reaches it at 600 ms.
  header.setTotals({.equity = 2875, .balance = 1990, .margin = 0, .liveAccounts = 1});
  QCOMPARE(header.equityText(), shown);
  clock.advance(304);
  QVERIFY(header.equityText() != QStringLiteral("$2 875.00"));
  QCOMPARE(clock.activeTimers(), 1);  // still counting
  clock.advance(296);
  QCOMPARE(header.equityText(), QStringLiteral("$2 875.00"));
  QCOMPARE(clock.activeTimers(), 0);  // the frame timer stops with the count
  QCOMPARE(EquityCountUp::easeOutCubic(0), 0.0);
  QCOMPARE(EquityCountUp::easeOutCubic(1), 1.0);
}

void ForexWalletTest::screens_data() {
  QTest::addColumn<bool>("dark");
  for (const bool dark : {false, true}) QTest::newRow(dark ? "dark" : "light") << dark;
}

void ForexWalletTest::screens() {
  QFETCH(bool, dark);
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  const QString theme = dark ? QStringLiteral("_dark") : QStringLiteral("_light");
  for (const int width : {1400, 700}) {
    WalletFixture f(width, 900);
    f.fx.startTerminal();
    QVERIFY(f.open());
    f.runAnimations();
    QVERIFY(
        !QImage(test::saveScreen(f.window.get(), QStringLiteral("accounts_page_%1%2").arg(width).arg(theme))).isNull());
  }
  {
    WalletFixture f(900, 800);
    scriptWalletAccounts(f.fx, Json::array({walletLiveAccount()}));
    f.fx.startWithAccount();
    QVERIFY(f.open());
    f.runAnimations();
    QVERIFY(f.openSheet(f.page->createButton()));
    f.fx.clock.advance(400);
    f.fx.settle(400);
    QVERIFY(!QImage(test::saveScreen(f.window.get(), "accounts_create_sheet" + theme)).isNull());
    BottomSheet::containing(f.sheet())->dismiss();
  }
  {
    WalletFixture f(900, 800);
    scriptWalletAccounts(f.fx, Json::array());
    test::await(f.fx.s().initialize());
    QVERIFY(f.open());
    QVERIFY(!QImage(test::saveScreen(f.window.get(), "accounts_empty" + theme)).isNull());
  }
  {
    WalletFixture f(900, 800);
    scriptWalletAccounts(f.fx, Json::array());
    f.fx.server.on("GET", test::kAccountsPath, backend::Reply::json(Json{{"message", "Server busy"}}, 500));
    test::await(f.fx.s().initialize());
    QVERIFY(f.open());
    QVERIFY(f.page->isErrorShown());
    QVERIFY(!QImage(test::saveScreen(f.window.get(), "accounts_error" + theme)).isNull());
  }
}

#include "features/forex/presentation/forex_history_model_test.h"

#include <QTest>
#include <algorithm>

#include "core/services/tab_activity.h"
#include "features/forex/history_fixture.h"
#include "features/forex/presentation/models/forex_history_model.h"
#include "features/forex/presentation/utils/forex_ledger_look.h"

using namespace qv;
using test::ForexSessionHarness;
using test::HistoryBook;

namespace {

template <class T>
QStringList historyIds(const QList<T>& items) {
  return test::idsOf(items);
}

QStringList historyIds(const QList<Json>& rows) {
  QStringList ids;
  for (const Json& row : rows) ids.append(json::text(json::find(row, "id")));
  return ids;
}

// The scripted terminal with a history, and models on its services.
struct HistoryModelFixture {
  ForexSessionHarness fx;
  std::shared_ptr<HistoryBook> book = std::make_shared<HistoryBook>();

  explicit HistoryModelFixture(bool standard = true) {
    test::routeHistory(fx, book);
    if (standard) test::scriptStandardHistory(fx, *book);
    fx.startTerminal();
  }

  ForexTerminalServices services() {
    return {std::shared_ptr<ForexSession>(fx.session.get(), [](ForexSession*) {}), fx.socket, fx.service, &fx.clock};
  }

  // A model whose first load has ended.
  std::unique_ptr<ForexHistoryModel> model() {
    auto made = std::make_unique<ForexHistoryModel>(services());
    loaded(*made, 1);
    return made;
  }
  static bool loaded(const ForexHistoryModel& m, int applied) {
    return test::waitUntil([&] { return m.loadsApplied() >= applied && !m.isLoading(); });
  }
};

}  // namespace

void ForexHistoryModelTest::cleanup() {
  TabActivity::setCurrentTab(QString());
}

void ForexHistoryModelTest::loadAsksFourListsAndSortsThem() {
  HistoryModelFixture f;
  f.fx.server.clearRequests();
  auto m = f.model();
  // Closed positions, the order history without a status, the account's ledger and every account's.
  const auto positions = f.fx.server.requestsTo(test::kPositionsPath);
  QCOMPARE(positions.size(), 1);
  QCOMPARE(positions[0].query.queryItemValue("accountId"), test::kLiveId);
  QCOMPARE(positions[0].query.queryItemValue("status"), QStringLiteral("CLOSED"));
  const auto orders = f.fx.server.requestsTo(test::kOrdersPath);
  QCOMPARE(orders.size(), 1);
  QVERIFY(!orders[0].query.hasQueryItem("status"));
  QSet<QString> ledgers;
  for (const auto& r : f.fx.server.requestsTo(test::kLedgerPath)) {
    ledgers.insert(r.query.queryItemValue("forexAccountId"));
    QCOMPARE(r.query.queryItemValue("perPage"), QStringLiteral("100"));
  }
  QCOMPARE(ledgers, (QSet<QString>{test::kLiveId, QString()}));

  // Newest first; the position without dates last; the cancelled one, the order
  // without a symbol and the one without lots are not listed.
  QCOMPARE(historyIds(m->closedPositions()), (QStringList{"c1", "c2", "c3", "c4"}));
  QCOMPARE(historyIds(m->orders()), (QStringList{"o1", "o3", "o2"}));
  // A row in both ledgers is listed once.
  QCOMPARE(historyIds(m->ledger()), (QStringList{"w1", "b1", "d1"}));
  QVERIFY(!m->isLoading());
}

// A failed call leaves its list empty and says so for the tabs that show it; the
// other lists still show.
void ForexHistoryModelTest::failedCallSaysWhichListFailed() {
  HistoryModelFixture f;
  f.fx.server.on("GET", test::kPositionsPath, [](const backend::RecordedRequest& r) {
    return r.query.queryItemValue("status") == u"CLOSED" ? backend::Reply::json(Json{{"message", "down"}}, 500)
                                                         : backend::Reply::json(Json{{"data", Json::array()}});
  });
  f.fx.server.enqueue("GET", test::kLedgerPath, backend::Reply::json(Json{{"message", "down"}}, 500));
  auto m = f.model();
  QVERIFY(m->hasRead());
  QVERIFY(m->closedPositions().isEmpty());
  QCOMPARE(m->readError(HistoryTab::positions),
           std::optional<QString>(QStringLiteral("Could not load closed positions: down")));
  QCOMPARE(m->orders().size(), 3);
  QCOMPARE(m->readError(HistoryTab::orders), std::nullopt);
  QCOMPARE(m->readError(HistoryTab::deals), m->readError(HistoryTab::positions));
  QVERIFY(!m->ledger().isEmpty());  // the other ledger call still answered
  QCOMPARE(m->readError(HistoryTab::funds),
           std::optional<QString>(QStringLiteral("Could not load transactions: down")));
}

void ForexHistoryModelTest::madeUpRowsNeedTheReadsBehindThem_data() {
  QTest::addColumn<bool>("closedFails");
  QTest::addColumn<bool>("ordersFails");
  QTest::addColumn<bool>("ledgerFails");
  QTest::addColumn<QStringList>("made");
  // The LIVE account holds 10 250.00, no ledger row and no closed position explains it.
  QTest::newRow("every read 401") << true << true << true << QStringList();
  QTest::newRow("closed positions 401") << true << false << false << QStringList();
  QTest::newRow("ledger 401") << false << false << true << QStringList();
  QTest::newRow("orders 401") << false << true << false << QStringList{"FOREX_DEPOSIT 10250.00"};
  QTest::newRow("every read answers") << false << false << false << QStringList{"FOREX_DEPOSIT 10250.00"};
}

// The made-up ledger rows weigh the account's figures against what the ledger and
// the closed positions hold: no row is made from a balance while the reads that
// would confirm it fail, nor before they answer.
void ForexHistoryModelTest::madeUpRowsNeedTheReadsBehindThem() {
  QFETCH(bool, closedFails);
  QFETCH(bool, ordersFails);
  QFETCH(bool, ledgerFails);
  QFETCH(QStringList, made);
  HistoryModelFixture f(false);
  bool failing = true;
  const auto unauthorized = [] { return backend::Reply::json(Json::object(), 401); };
  f.fx.server.on("GET", test::kPositionsPath, [&](const backend::RecordedRequest& r) {
    const QString id = r.query.queryItemValue("accountId");
    const bool closed = r.query.queryItemValue("status") == u"CLOSED";
    if (closed && closedFails && failing) return unauthorized();
    return backend::Reply::json(Json{
        {"data", closed ? f.book->closed.value(id, Json::array()) : f.fx.positionsByAccount.value(id, Json::array())}});
  });
  f.fx.server.on("GET", test::kOrdersPath, [&](const backend::RecordedRequest& r) {
    const QString id = r.query.queryItemValue("accountId");
    const bool history = !r.query.hasQueryItem("status");
    if (history && ordersFails && failing) return unauthorized();
    return backend::Reply::json(Json{
        {"data", history ? f.book->orders.value(id, Json::array()) : f.fx.ordersByAccount.value(id, Json::array())}});
  });
  f.fx.server.on("GET", test::kLedgerPath, [&](const backend::RecordedRequest& r) {
    return ledgerFails && failing ? unauthorized() : f.fx.ledgerPage(r);
  });
  const auto madeUp = [](const ForexHistoryModel& m) {
    QStringList out;
    for (const Json& row : m.effectiveTransactions()) {
      if (!json::text(json::find(row, "id")).startsWith(u"account-")) continue;
      out.append(json::text(json::find(row, "type")) + u' ' +
                 QString::number(json::numberOrZero(json::find(row, "amount")), 'f', 2));
    }
    return out;
  };

  ForexHistoryModel m(f.services());
  // Before the reads answer, nothing is made up either.
  QVERIFY(!m.hasRead());
  QCOMPARE(madeUp(m), QStringList());
  QVERIFY(f.loaded(m, 1));
  QCOMPARE(madeUp(m), made);
  const QString why = QStringLiteral("Unauthorized access");
  QCOMPARE(m.readError(HistoryTab::positions).has_value(), closedFails);
  QCOMPARE(m.readError(HistoryTab::orders).has_value(), ordersFails);
  QCOMPARE(m.readError(HistoryTab::funds).has_value(), ledgerFails);
  QCOMPARE(m.readError(HistoryTab::deals).has_value(), closedFails || ledgerFails);
  if (closedFails) QCOMPARE(*m.readError(HistoryTab::positions), ForexHistoryModel::kClosedFailedPrefix + why);
  if (ordersFails) QCOMPARE(*m.readError(HistoryTab::orders), ForexHistoryModel::kOrdersFailedPrefix + why);
  if (ledgerFails) QCOMPARE(*m.readError(HistoryTab::funds), ForexHistoryModel::kLedgerFailedPrefix + why);

  // The reads answer again: the next load says nothing failed, and the balance
  // beyond the closed net is shown as a deposit.
  failing = false;
  test::await(m.load());
  for (const HistoryTab tab : {HistoryTab::positions, HistoryTab::orders, HistoryTab::deals, HistoryTab::funds}) {
    QCOMPARE(m.readError(tab), std::nullopt);
  }
  QCOMPARE(madeUp(m), QStringList{"FOREX_DEPOSIT 10250.00"});
}

void ForexHistoryModelTest::periods_data() {
  QTest::addColumn<HistoryPeriod>("period");
  QTest::addColumn<QStringList>("closed");
  QTest::addColumn<QStringList>("orders");
  QTest::addColumn<QStringList>("ledger");
  QTest::addColumn<QString>("summary");
  // Now is 12:00 UTC on the 15th: c2 closed 23 h ago, c3 25 h ago, d1 five days ago.
  QTest::newRow("today") << HistoryPeriod::today << QStringList{"c1", "c2", "c4"} << QStringList{"o1", "o3"}
                         << QStringList{"w1", "b1"} << QStringLiteral("All symbols \u00B7 Today");
  QTest::newRow("last week") << HistoryPeriod::lastWeek << QStringList{"c1", "c2", "c3", "c4"}
                             << QStringList{"o1", "o3", "o2"} << QStringList{"w1", "b1", "d1"}
                             << QStringLiteral("All symbols \u00B7 Last week");
  QTest::newRow("all") << HistoryPeriod::all << QStringList{"c1", "c2", "c3", "c4"} << QStringList{"o1", "o3", "o2"}
                       << QStringList{"w1", "b1", "d1"} << QStringLiteral("All symbols");
}

void ForexHistoryModelTest::periods() {
  QFETCH(HistoryPeriod, period);
  QFETCH(QStringList, closed);
  QFETCH(QStringList, orders);
  QFETCH(QStringList, ledger);
  QFETCH(QString, summary);
  HistoryModelFixture f;
  auto m = f.model();
  m->setPeriod(period);
  QCOMPARE(historyIds(m->filteredClosed()), closed);
  QCOMPARE(historyIds(m->filteredOrders()), orders);
  // The loaded rows follow the synthetic ones.
  QList<Json> rows = m->effectiveTransactions();
  rows.removeIf([](const Json& r) { return json::text(json::find(r, "id")).startsWith(u"account-"); });
  QCOMPARE(historyIds(rows), ledger);
  QCOMPARE(m->filterSummary(), summary);
}

void ForexHistoryModelTest::symbolFilterNarrowsPositionsAndOrders() {
  HistoryModelFixture f;
  auto m = f.model();
  QCOMPARE(m->symbolChoices(), (QStringList{"EURUSD", "USDJPY", "XAUUSD"}));
  m->setSymbolFilter(QStringLiteral("eurusd"));
  QCOMPARE(m->symbolFilter(), std::optional<QString>(QStringLiteral("EURUSD")));
  QCOMPARE(historyIds(m->filteredClosed()), (QStringList{"c1", "c4"}));
  QCOMPARE(historyIds(m->filteredOrders()), (QStringList{"o1"}));
  QCOMPARE(m->filterSummary(), QStringLiteral("EURUSD"));
  m->setPeriod(HistoryPeriod::today);
  QCOMPARE(m->filterSummary(), QStringLiteral("EURUSD \u00B7 Today"));
  // The ledger takes no symbol filter; the choices stay those of everything loaded.
  // The deposit of five days ago is not the day's, and no deposit is made up for it.
  QCOMPARE(historyIds(m->effectiveTransactions()), (QStringList{"w1", "b1"}));
  QCOMPARE(m->symbolChoices().size(), 3);
  m->setSymbolFilter(std::nullopt);
  QCOMPARE(historyIds(m->filteredClosed()), (QStringList{"c1", "c2", "c4"}));
}

void ForexHistoryModelTest::onlyFirst200ClosedPositionsAreKept_data() {
  QTest::addColumn<bool>("oldestFirst");
  QTest::newRow("server lists newest first") << false;
  // The latest closes are at the end of the server's list.
  QTest::newRow("server lists oldest first") << true;
}

void ForexHistoryModelTest::onlyFirst200ClosedPositionsAreKept() {
  QFETCH(bool, oldestFirst);
  HistoryModelFixture f(false);
  Json many = Json::array();
  many.push_back(test::closedPosition("gone", "EURUSD", "BUY", 1, nullptr, nullptr, "DELETED"));
  for (int i = 0; i < 250; ++i) {
    // Older as the list goes on, so the kept ones keep their order.
    const QString closedAt =
        QDateTime::fromMSecsSinceEpoch(test::kWeekdayMs - qint64(i + 1) * 60'000, Qt::UTC).toString(Qt::ISODate);
    const std::string id = "p" + std::to_string(i);
    const std::string at = closedAt.toStdString();
    many.push_back(test::closedPosition(id.c_str(), "EURUSD", "BUY", 1, at.c_str()));
  }
  if (oldestFirst) std::reverse(many.begin(), many.end());
  f.book->closed.insert(test::kLiveId, many);
  auto m = f.model();
  // The 200 newest, newest first: the latest close is never the one left out.
  QCOMPARE(m->closedPositions().size(), ForexHistoryModel::kMaxClosedPositions);
  QCOMPARE(m->closedPositions().first().id, QStringLiteral("p0"));
  QCOMPARE(m->closedPositions().last().id, QStringLiteral("p199"));
}

void ForexHistoryModelTest::figures() {
  HistoryModelFixture f;
  auto m = f.model();
  const ForexHistorySummary s = m->summary();
  QCOMPARE(s.closedProfit, 50.0 + 25 - 12 + 5);
  QCOMPARE(s.swap, -1.5);
  QCOMPARE(s.commission, -0.7);
  // The bonus row of 20 against no bonus on the account: no synthetic bonus row.
  QCOMPARE(s.deposits, 1000.0);
  QCOMPARE(s.withdrawals, 100.0);
  QCOMPARE(s.netDeposit, 900.0);
  QCOMPARE(s.bonus, 20.0);
  QCOMPARE(s.shownBalance, 10250.0);  // the account's balance
  // "CANCELLED" and "REJECTED" count as canceled, "FILLED" as filled.
  QCOMPARE(s.filled, 1);
  QCOMPARE(s.canceled, 2);
  QCOMPARE(ForexHistoryModel::sumKind(ClientLedgerKind::withdrawal, m->ledger()), 100.0);
}

void ForexHistoryModelTest::shownBalanceFallsBackToTheLedger() {
  HistoryModelFixture f;
  Json live = test::account("live-1", "12345678", "LIVE");
  live["balance"] = 0;
  f.fx.accounts = Json::array({live});
  f.fx.loadAccounts();
  auto m = f.model();
  QCOMPARE(m->activeAccountBalance(), 0.0);
  const ForexHistorySummary s = m->summary();
  // Net deposit + closed profit + swap + commission.
  QCOMPARE(s.shownBalance, 900.0 + 68 - 1.5 - 0.7);
  // A pushed balance of the account wins over its record.
  QVERIFY(f.fx.pushBalance(test::kLiveLogin, 4321, 4321));
  QCOMPARE(m->summary().shownBalance, 4321.0);
}

void ForexHistoryModelTest::moneyTotalsCountOnlyMoneyThatMoved_data() {
  QTest::addColumn<QString>("type");
  QTest::addColumn<QString>("status");  // empty: the row has no status
  QTest::addColumn<bool>("moved");
  // Next to a card deposit of 1,000 that completed: a CoinsBuy deposit of 500 or
  // a withdrawal of 100, as the backend lists them.
  const QString deposit = QStringLiteral("DEPOSIT");
  const QString withdrawal = QStringLiteral("WITHDRAW");
  for (const char* status : {"COMPLETED", "SUCCESS", "APPROVED", "PAID", "completed", ""}) {
    QTest::addRow("deposit %s", status) << deposit << QString::fromLatin1(status) << true;
  }
  // Started at the gateway and not paid (yet), abandoned, refused, or in a state
  // that says nothing of the balance.
  for (const char* status :
       {"PENDING", "PROCESSING", "IN_PROGRESS", "CANCELLED", "CANCELED", "FAILED", "REJECTED", "EXPIRED", "ON_HOLD"}) {
    QTest::addRow("deposit %s", status) << deposit << QString::fromLatin1(status) << false;
  }
  // The backend takes a withdrawal from the balance when it accepts the request.
  for (const char* status : {"COMPLETED", "PAID", "PENDING", "PROCESSING", "IN_PROGRESS", ""}) {
    QTest::addRow("withdrawal %s", status) << withdrawal << QString::fromLatin1(status) << true;
  }
  // Refused or called off: the money went back to the balance, or never left it.
  for (const char* status : {"REJECTED", "FAILED", "CANCELLED", "EXPIRED", "ON_HOLD"}) {
    QTest::addRow("withdrawal %s", status) << withdrawal << QString::fromLatin1(status) << false;
  }
}

// Deposits, withdrawals and net deposit add up only what moved the balance;
// every row is listed whatever its status.
void ForexHistoryModelTest::moneyTotalsCountOnlyMoneyThatMoved() {
  QFETCH(QString, type);
  QFETCH(QString, status);
  QFETCH(bool, moved);
  HistoryModelFixture f(false);
  const bool isDeposit = type == u"DEPOSIT";
  Json row = test::ledgerRow("x", json::toStd(type).c_str(), isDeposit ? 500 : 100, "2026-12-15T10:00:00Z",
                             isDeposit ? Json{{"gateway", "coinsbuy"}, {"forexAccountId", "live-1"}}
                                       : Json{{"method", "UPI"}, {"forexAccountId", "live-1"}},
                             isDeposit ? "Deposit" : "Withdrawal");
  if (status.isEmpty()) {
    row.erase("status");
  } else {
    row["status"] = json::toStd(status);
  }
  const Json ledger =
      Json::array({row, test::ledgerRow("d1", "DEPOSIT", 1000, "2026-12-10T09:00:00Z",
                                        Json{{"method", "CARD"}, {"forexAccountId", "live-1"}}, "Deposit")});
  f.fx.ledgerByAccount.insert(test::kLiveId, ledger);
  f.fx.ledgerByAccount.insert(QString(), ledger);
  auto m = f.model();
  QCOMPARE(historyIds(m->effectiveTransactions()), (QStringList{"x", "d1"}));
  const ForexHistorySummary s = m->summary();
  const double deposits = 1000 + (isDeposit && moved ? 500 : 0);
  const double withdrawals = !isDeposit && moved ? 100 : 0;
  QCOMPARE(s.deposits, deposits);
  QCOMPARE(s.withdrawals, withdrawals);
  QCOMPARE(s.netDeposit, deposits - withdrawals);
}

void ForexHistoryModelTest::syntheticRows_data() {
  QTest::addColumn<double>("balance");
  QTest::addColumn<double>("pushedBonus");
  QTest::addColumn<QByteArray>("ledger");
  QTest::addColumn<QStringList>("synthetic");  // "TYPE amount", in order
  const QByteArray none = "[]";
  QTest::newRow("no deposit rows") << 1000.0 << 0.0 << none << QStringList{"FOREX_DEPOSIT 750.00"};
  QTest::newRow("a deposit of 0.01 keeps it")
      << 1000.0 << 0.0
      << QByteArray(R"([{"id": "t", "type": "DEPOSIT", "amount": 0.01, "createdAt": "2026-12-15T10:00:00Z"}])")
      << QStringList{"FOREX_DEPOSIT 750.00"};
  QTest::newRow("a deposit of 0.02 removes it")
      << 1000.0 << 0.0
      << QByteArray(R"([{"id": "t", "type": "DEPOSIT", "amount": 0.02, "createdAt": "2026-12-15T10:00:00Z"}])")
      << QStringList{};
  // A deposit started at the gateway and abandoned brought nothing in.
  QTest::newRow("an abandoned deposit of 500 keeps it")
      << 1000.0 << 0.0
      << QByteArray(
             R"([{"id": "t", "type": "DEPOSIT", "amount": 500, "status": "CANCELLED", "createdAt": "2026-12-15T10:00:00Z"}])")
      << QStringList{"FOREX_DEPOSIT 750.00"};
  QTest::newRow("bonus 50 against 20")
      << 250.0 << 50.0
      << QByteArray(
             R"([{"id": "g", "type": "BONUS", "amount": 20, "metadata": {"operation": "ADD"}, "createdAt": "2026-12-15T10:00:00Z"}])")
      << QStringList{"BONUS 30.00"};
  QTest::newRow("bonus 50 against a cancelled 20")
      << 250.0 << 50.0
      << QByteArray(
             R"([{"id": "g", "type": "BONUS", "amount": 20, "status": "CANCELLED", "metadata": {"operation": "ADD"}, "createdAt": "2026-12-15T10:00:00Z"}])")
      << QStringList{"BONUS 50.00"};
  QTest::newRow("bonus 20.005 against 20")
      << 250.0 << 20.005
      << QByteArray(
             R"([{"id": "g", "type": "BONUS", "amount": 20, "metadata": {"operation": "ADD"}, "createdAt": "2026-12-15T10:00:00Z"}])")
      << QStringList{};
}

void ForexHistoryModelTest::syntheticRows() {
  QFETCH(double, balance);
  QFETCH(double, pushedBonus);
  QFETCH(QByteArray, ledger);
  QFETCH(QStringList, synthetic);
  HistoryModelFixture f(false);
  // Closed net 250: profit 200, swap 30, commission 20.
  Json closed = test::closedPosition("n1", "EURUSD", "BUY", 200, "2026-12-15T11:00:00Z");
  closed["swap"] = 30;
  closed["commission"] = 20;
  f.book->closed.insert(test::kLiveId, Json::array({closed}));
  f.fx.ledgerByAccount.insert(test::kLiveId, json::parse(ledger));
  Json live = test::account("live-1", "12345678", "LIVE");
  live["balance"] = balance;
  f.fx.accounts = Json::array({live});
  f.fx.loadAccounts();
  if (pushedBonus > 0) {
    QSignalSpy balances(f.fx.session.get(), &ForexSession::allBalancesStream);
    f.fx.push(Json{{"type", "account_balance_update"},
                   {"accountId", "12345678"},
                   {"data", Json{{"balance", balance}, {"equity", balance}, {"bonus", pushedBonus}}}});
    QVERIFY(test::waitUntil([&] { return !balances.isEmpty(); }));
  }
  auto m = f.model();
  const QList<Json> rows = m->effectiveTransactions();
  QStringList made;
  for (const Json& row : rows) {
    if (!json::text(json::find(row, "id")).startsWith(u"account-")) break;  // the synthetic rows come first
    made.append(json::text(json::find(row, "type")) + u' ' +
                QString::number(json::numberOrZero(json::find(row, "amount")), 'f', 2));
  }
  QCOMPARE(made, synthetic);
  if (synthetic.value(0).startsWith(u"FOREX_DEPOSIT")) {
    const Json& row = rows.first();
    QCOMPARE(json::text(json::find(row, "id")), QStringLiteral("account-deposit-live-1"));
    QCOMPARE(json::text(json::find(row, "description")), QStringLiteral("Account Deposit (12345678)"));
    QCOMPARE(json::text(json::find(row, "referenceId")), QStringLiteral("DEP-12345678"));
    QCOMPARE(json::text(json::find(row, "status")), QStringLiteral("COMPLETED"));
    QCOMPARE(row["metadata"].dump(),
             Json({{"forexAccountId", "live-1"}, {"accountId", "12345678"}, {"source", "Account Deposit"}}).dump());
  }
  if (synthetic.value(0).startsWith(u"BONUS")) {
    const Json& row = rows.first();
    QCOMPARE(json::text(json::find(row, "description")), QStringLiteral("Trading Bonus credited to account 12345678"));
    QCOMPARE(json::text(json::find(row, "referenceId")), QStringLiteral("BONUS-12345678"));
    QCOMPARE(json::text(json::find(row["metadata"], "operation")), QStringLiteral("ADD"));
    QCOMPARE(m->summary().bonus, 50.0);
  }
}

void ForexHistoryModelTest::madeUpRowsComeFromTheWholeLedger_data() {
  QTest::addColumn<bool>("standard");  // the standard history (balance 10,250), else the ledger below
  QTest::addColumn<QByteArray>("ledger");
  QTest::addColumn<QByteArray>("figures");  // the account's balance, bonus and credit
  QTest::addColumn<HistoryPeriod>("period");
  QTest::addColumn<QStringList>("madeUp");  // "TYPE amount", in order
  QTest::addColumn<double>("netDeposit");
  QTest::addColumn<double>("bonus");
  // The standard ledger: a deposit of 1,000 five days ago, a withdrawal of 100 and a bonus of 20 today.
  QTest::newRow("deposit in the ledger, all history")
      << true << QByteArray() << QByteArray() << HistoryPeriod::all << QStringList{} << 900.0 << 20.0;
  QTest::newRow("deposit in the ledger, today: nothing invented")
      << true << QByteArray() << QByteArray() << HistoryPeriod::today << QStringList{} << -100.0 << 20.0;
  const QByteArray oldBonus = R"([
      {"id": "d", "type": "DEPOSIT", "amount": 1000, "createdAt": "2026-12-10T09:00:00Z"},
      {"id": "g", "type": "BONUS", "amount": 20, "metadata": {"operation": "ADD"}, "createdAt": "2026-12-01T09:00:00Z"}])";
  const QByteArray bonus20 = R"({"balance": 1250, "bonus": 20})";
  QTest::newRow("old bonus, all history")
      << false << oldBonus << bonus20 << HistoryPeriod::all << QStringList{} << 1000.0 << 20.0;
  QTest::newRow("old bonus, last week: not a bonus of this week")
      << false << oldBonus << bonus20 << HistoryPeriod::lastWeek << QStringList{} << 1000.0 << 0.0;
  // No ledger rows: the balance beyond the closed net of 250, and the account's
  // bonus and credit, are worked out once, for the whole history.
  const QByteArray unexplained = R"({"balance": 1000, "bonus": 50, "credit": 30})";
  QTest::newRow("empty ledger, all history")
      << false << QByteArray("[]") << unexplained << HistoryPeriod::all
      << QStringList{"BONUS 50.00", "CREDIT 30.00", "FOREX_DEPOSIT 750.00"} << 750.0 << 50.0;
  QTest::newRow("empty ledger, last month")
      << false << QByteArray("[]") << unexplained << HistoryPeriod::lastMonth << QStringList{} << 0.0 << 0.0;
  QTest::newRow("empty ledger, today") << false << QByteArray("[]") << unexplained << HistoryPeriod::today
                                       << QStringList{} << 0.0 << 0.0;
}

void ForexHistoryModelTest::madeUpRowsComeFromTheWholeLedger() {
  QFETCH(bool, standard);
  QFETCH(QByteArray, ledger);
  QFETCH(QByteArray, figures);
  QFETCH(HistoryPeriod, period);
  QFETCH(QStringList, madeUp);
  QFETCH(double, netDeposit);
  QFETCH(double, bonus);
  HistoryModelFixture f(standard);
  if (!standard) {
    // Closed net 250: profit 200, swap 30, commission 20.
    Json closed = test::closedPosition("n1", "EURUSD", "BUY", 200, "2026-12-15T11:00:00Z");
    closed["swap"] = 30;
    closed["commission"] = 20;
    f.book->closed.insert(test::kLiveId, Json::array({closed}));
    f.fx.ledgerByAccount.insert(test::kLiveId, json::parse(ledger));
    Json live = test::account("live-1", "12345678", "LIVE");
    const Json given = json::parse(figures);
    for (const auto& [key, value] : given.items()) live[key] = value;
    f.fx.accounts = Json::array({live});
    f.fx.loadAccounts();
  }
  auto m = f.model();
  m->setPeriod(period);
  QStringList made;
  for (const Json& row : m->effectiveTransactions()) {
    if (!json::text(json::find(row, "id")).startsWith(u"account-")) continue;
    made.append(json::text(json::find(row, "type")) + u' ' +
                QString::number(json::numberOrZero(json::find(row, "amount")), 'f', 2));
    // No ledger row says when: the row carries no date of its own.
    QVERIFY(!ledgerRowTime(row).has_value());
  }
  QCOMPARE(made, madeUp);
  const ForexHistorySummary s = m->summary();
  QCOMPARE(s.netDeposit, netDeposit);
  QCOMPARE(s.bonus, bonus);
}

void ForexHistoryModelTest::ledgerLinks_data() {
  QTest::addColumn<QByteArray>("all");
  QTest::addColumn<int>("liveAccounts");
  QTest::addColumn<QStringList>("listed");
  QTest::newRow("metadata as JSON text") << QByteArray(R"([{"id": "x", "type": "DEPOSIT", "amount": 5,
      "metadata": "{\"accountId\": \"12345678\"}"}])")
                                         << 2 << QStringList{"own", "x"};
  QTest::newRow("description names the login") << QByteArray(R"([{"id": "x", "type": "DEPOSIT", "amount": 5,
      "description": "Deposit to 12345678"}])") << 2
                                               << QStringList{"own", "x"};
  QTest::newRow("unlinked, one LIVE account")
      << QByteArray(R"([{"id": "x", "type": "DEPOSIT", "amount": 5}])") << 1 << QStringList{"own", "x"};
  QTest::newRow("unlinked, two LIVE accounts") << QByteArray(R"([{"id": "x", "type": "DEPOSIT", "amount": 5,
      "description": "Card deposit"}])") << 2 << QStringList{"own"};
  QTest::newRow("linked to another account") << QByteArray(R"([{"id": "x", "type": "DEPOSIT", "amount": 5,
      "metadata": {"forexAccountId": "live-2"}}])")
                                             << 1 << QStringList{"own"};
  QTest::newRow("an id in both lists") << QByteArray(R"([{"id": "own", "type": "DEPOSIT", "amount": 99}])") << 1
                                       << QStringList{"own"};
}

void ForexHistoryModelTest::ledgerLinks() {
  QFETCH(QByteArray, all);
  QFETCH(int, liveAccounts);
  QFETCH(QStringList, listed);
  ForexAccount live;
  live.id = QStringLiteral("live-1");
  live.accountId = QStringLiteral("12345678");
  live.type = QStringLiteral("LIVE");
  ForexAccount other = live;
  other.id = QStringLiteral("live-2");
  other.accountId = QStringLiteral("55550000");
  QList<ForexAccount> accounts{live};
  if (liveAccounts > 1) accounts.append(other);
  const QList<Json> own{json::parse(R"({"id": "own", "type": "DEPOSIT", "amount": 10})")};
  QList<Json> allRows;
  for (const Json& row : json::parse(all)) allRows.append(row);
  const QList<Json> rows = ForexHistoryModel::historyLedger(own, allRows, live, accounts);
  QCOMPARE(historyIds(rows), listed);
  // The account's own row keeps its amount.
  QCOMPARE(json::numberOrZero(json::find(rows.first(), "amount")), 10.0);
}

void ForexHistoryModelTest::kindSummaryRow_data() {
  QTest::addColumn<QByteArray>("rows");
  QTest::addColumn<QString>("opened");  // the id, empty for none
  QTest::newRow("none") << QByteArray(R"([{"id": "d", "type": "DEPOSIT", "amount": 5}])") << QString();
  QTest::newRow("exactly one") << QByteArray(R"([{"id": "d", "type": "DEPOSIT", "amount": 5},
      {"id": "b", "type": "BONUS_CREDIT", "amount": 5}])")
                               << QStringLiteral("b");
  QTest::newRow("two") << QByteArray(R"([{"id": "b1", "type": "BONUS", "amount": 5},
      {"id": "b2", "type": "BONUS", "amount": 5}])")
                       << QString();
}

void ForexHistoryModelTest::kindSummaryRow() {
  QFETCH(QByteArray, rows);
  QFETCH(QString, opened);
  QList<Json> list;
  for (const Json& row : json::parse(rows)) list.append(row);
  const std::optional<Json> row = ForexHistoryModel::kindSummaryRow(ClientLedgerKind::bonus, list);
  QCOMPARE(row ? json::text(json::find(*row, "id")) : QString(), opened);
}

void ForexHistoryModelTest::lateAnswerForFormerAccountIsDropped() {
  HistoryModelFixture f;
  auto m = f.model();
  QCOMPARE(m->closedPositions().size(), 4);
  // The next answers for the LIVE account come late; the DEMO account has no history.
  f.book->delayMs.insert(test::kLiveId, 700);
  const int applied = m->loadsApplied();
  f.fx.server.clearRequests();
  QCoro::Task<void> slow = m->load();
  QVERIFY(f.fx.waitForRequests(test::kPositionsPath, 1));
  f.fx.s().selectAccount(f.fx.s().accounts().at(1));
  QCOMPARE(m->account()->id, test::kDemoId);
  // Nothing of the LIVE account shows under the DEMO one, not even before its own load ends.
  QVERIFY(m->closedPositions().isEmpty());
  test::await(std::move(slow));  // the LIVE answers have arrived
  QVERIFY(HistoryModelFixture::loaded(*m, applied + 1));
  f.fx.settle(100);
  QCOMPARE(m->loadsApplied(), applied + 1);  // the DEMO load only
  QCOMPARE(m->account()->id, test::kDemoId);
  QVERIFY(m->closedPositions().isEmpty());
  QVERIFY(m->orders().isEmpty());
  QVERIFY(m->ledger().isEmpty());
}

void ForexHistoryModelTest::silentReloadOnlyWhileTabInFront() {
  HistoryModelFixture f;
  auto m = f.model();
  TabActivity::setCurrentTab(QStringLiteral("quotes"));
  f.fx.server.clearRequests();
  f.fx.clock.advance(ForexHistoryModel::kSilentReloadMs);
  f.fx.settle(100);
  QCOMPARE(f.fx.server.countTo(test::kLedgerPath), 0);
  TabActivity::setCurrentTab(QStringLiteral("history"));
  bool progressShown = false;
  QObject::connect(m.get(), &ForexHistoryModel::changed, m.get(), [&] { progressShown |= m->isLoading(); });
  const int applied = m->loadsApplied();
  f.fx.clock.advance(ForexHistoryModel::kSilentReloadMs);
  QVERIFY(HistoryModelFixture::loaded(*m, applied + 1));
  QCOMPARE(f.fx.server.countTo(test::kLedgerPath), 2);
  QVERIFY(!progressShown);  // a silent reload shows no progress bar
}

void ForexHistoryModelTest::filtersAndMarksSurviveReloadsAndAccountChanges() {
  HistoryModelFixture f;
  auto m = f.model();
  m->setSymbolFilter(QStringLiteral("EURUSD"));
  m->setPeriod(HistoryPeriod::lastWeek);
  m->setTab(HistoryTab::deals);
  m->togglePosition(QStringLiteral("c1"));
  m->toggleOrder(QStringLiteral("o1"));
  f.fx.s().selectAccount(f.fx.s().accounts().at(1));
  QVERIFY(test::waitUntil([&] { return m->account()->id == test::kDemoId && !m->isLoading(); }));
  f.fx.s().selectAccount(f.fx.s().accounts().at(0));
  const int applied = m->loadsApplied();
  test::await(m->load());
  QVERIFY(m->loadsApplied() > applied);
  QCOMPARE(m->symbolFilter(), std::optional<QString>(QStringLiteral("EURUSD")));
  QCOMPARE(m->period(), HistoryPeriod::lastWeek);
  QCOMPARE(m->tab(), HistoryTab::deals);
  QVERIFY(m->isPositionExpanded(QStringLiteral("c1")));
  QVERIFY(m->isOrderExpanded(QStringLiteral("o1")));
  QCOMPARE(historyIds(m->filteredClosed()), (QStringList{"c1", "c4"}));
}

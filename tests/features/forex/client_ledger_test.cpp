#include "features/forex/client_ledger_test.h"

#include <QTest>

#include "features/forex/data/services/client_ledger.h"

using namespace qv;

Q_DECLARE_METATYPE(qv::ClientLedgerKind)

void ClientLedgerTest::visibility_data() {
  QTest::addColumn<QByteArray>("row");
  QTest::addColumn<bool>("visible");
  // Admin adjustments, whatever their type.
  QTest::newRow("deposit described as admin adjustment")
      << QByteArray(R"({"type": "DEPOSIT", "amount": 50, "description": "ADMIN   Balance\tadjustment"})") << false;
  QTest::newRow("plain deposit") << QByteArray(R"({"type": "DEPOSIT", "amount": 50})") << true;
  QTest::newRow("withdrawal with negative amount") << QByteArray(R"({"type": "WITHDRAW", "amount": -50})") << true;
  // Bonus and credit rows.
  QTest::newRow("bonus ADD with amount 0")
      << QByteArray(R"({"type": "BONUS", "amount": 0, "metadata": {"operation": "add"}})") << true;
  QTest::newRow("bonus REMOVE with positive amount")
      << QByteArray(R"({"type": "BONUS", "amount": 20, "metadata": {"operation": "REMOVE"}})") << false;
  QTest::newRow("bonus SUBTRACT") << QByteArray(R"({"type": "BONUS", "amount": 20,
      "metadata": {"operation": "SUBTRACT"}})")
                                  << false;
  QTest::newRow("credit up by 0.005") << QByteArray(R"({"type": "CREDIT", "amount": 1,
      "metadata": {"oldCredit": 100, "newCredit": 100.005}})")
                                      << false;
  QTest::newRow("credit up by 0.01") << QByteArray(R"({"type": "CREDIT", "amount": 1,
      "metadata": {"previousCredit": "100", "newCredit": "100.01"}})")
                                     << true;
  QTest::newRow("bonus decrease") << QByteArray(R"({"type": "BONUS", "amount": 5,
      "metadata": {"oldBonus": 50, "newBonus": 45}})")
                                  << false;
  QTest::newRow("bonus with positive amount") << QByteArray(R"({"type": "BONUS", "amount": 10})") << true;
  QTest::newRow("bonus with unreadable amount") << QByteArray(R"({"type": "BONUS", "amount": "n/a"})") << true;
  QTest::newRow("bonus without amount") << QByteArray(R"({"type": "BONUS"})") << true;
  QTest::newRow("bonus with amount 0") << QByteArray(R"({"type": "BONUS", "amount": 0})") << false;
  QTest::newRow("bonus with negative amount") << QByteArray(R"({"type": "BONUS", "amount": -5})") << false;
  QTest::newRow("bonus amount from metadata") << QByteArray(R"({"type": "BONUS",
      "metadata": {"amount": "-5"}})") << false;
  QTest::newRow("bonus described as removal") << QByteArray(R"({"type": "BONUS", "amount": 10,
      "description": "Bonus Removal"})") << false;
  QTest::newRow("credit edited") << QByteArray(R"({"type": "CREDIT", "amount": 10,
      "description": "Credit edited by desk"})")
                                 << false;
  QTest::newRow("credit word is not an edit") << QByteArray(R"({"type": "CREDIT", "amount": 10,
      "description": "Welcome credit"})") << true;
  QTest::newRow("lower-case type is not bonus") << QByteArray(R"({"type": "bonus_x", "amount": -1})") << true;
  // Balance adjustments.
  QTest::newRow("adjustment ADD with description") << QByteArray(R"({"type": "DEPOSIT", "amount": 5,
      "description": "Goodwill", "metadata": {"isBalanceAdjustment": true, "operation": "ADD"}})")
                                                   << true;
  QTest::newRow("adjustment ADD without description") << QByteArray(R"({"type": "DEPOSIT", "amount": 5,
      "description": "  ", "metadata": {"isBalanceAdjustment": true, "operation": "ADD"}})")
                                                      << false;
  QTest::newRow("adjustment decrease") << QByteArray(R"({"type": "DEPOSIT", "description": "Fix",
      "metadata": {"type": "balance", "previousBalance": 500, "newBalance": 400}})")
                                       << false;
  QTest::newRow("adjustment increase") << QByteArray(R"({"type": "DEPOSIT", "description": "Fix",
      "metadata": {"type": "BALANCE", "oldBalance": 400, "newBalance": 500}})")
                                       << true;
  QTest::newRow("adjustment SUBTRACT") << QByteArray(R"({"type": "DEPOSIT", "description": "Fix",
      "metadata": {"isBalanceAdjustment": true, "operation": "subtract"}})")
                                       << false;
  QTest::newRow("adjustment flag as text does not count") << QByteArray(R"({"type": "DEPOSIT", "amount": 5,
      "metadata": {"isBalanceAdjustment": "true"}})") << true;
  // Metadata sent as JSON text.
  QTest::newRow("metadata as JSON text") << QByteArray(R"({"type": "BONUS", "amount": 10,
      "metadata": "{\"operation\": \"REMOVE\"}"})")
                                         << false;
  QTest::newRow("metadata not JSON") << QByteArray(R"({"type": "BONUS", "amount": 10,
      "metadata": "operation=REMOVE"})")
                                     << true;
}

void ClientLedgerTest::visibility() {
  QFETCH(QByteArray, row);
  QFETCH(bool, visible);
  const Json parsed = json::parse(row);
  QVERIFY(parsed.is_object());
  QCOMPARE(isClientVisibleForexTransaction(parsed), visible);
}

void ClientLedgerTest::classification_data() {
  QTest::addColumn<QByteArray>("row");
  QTest::addColumn<ClientLedgerKind>("kind");
  QTest::newRow("bonus type") << QByteArray(R"({"type": "BONUS_ADD"})") << ClientLedgerKind::bonus;
  QTest::newRow("bonus word") << QByteArray(R"({"type": "DEPOSIT", "description": "Welcome Bonus!"})")
                              << ClientLedgerKind::bonus;
  QTest::newRow("bonuses is not the word")
      << QByteArray(R"({"type": "DEPOSIT", "description": "bonuses"})") << ClientLedgerKind::deposit;
  QTest::newRow("credit type") << QByteArray(R"({"type": "credit"})") << ClientLedgerKind::credit;
  QTest::newRow("credit word") << QByteArray(R"({"type": "X", "description": "credit line"})")
                               << ClientLedgerKind::credit;
  QTest::newRow("withdrawal request") << QByteArray(R"({"type": "WITHDRAW_REQUEST"})") << ClientLedgerKind::withdrawal;
  QTest::newRow("admin deposit") << QByteArray(R"({"type": "DEPOSIT", "description": "admin balance  adjustment"})")
                                 << ClientLedgerKind::other;
  QTest::newRow("balance adjustment deposit") << QByteArray(R"({"type": "DEPOSIT",
      "metadata": "{\"isBalanceAdjustment\": true}"})")
                                              << ClientLedgerKind::other;
  QTest::newRow("deposit") << QByteArray(R"({"type": "FIAT_DEPOSIT"})") << ClientLedgerKind::deposit;
  QTest::newRow("transfer in") << QByteArray(R"({"type": "transfer_in"})") << ClientLedgerKind::deposit;
  QTest::newRow("transfer out") << QByteArray(R"({"type": "TRANSFER_OUT"})") << ClientLedgerKind::other;
  QTest::newRow("no type") << QByteArray(R"({})") << ClientLedgerKind::other;
}

void ClientLedgerTest::classification() {
  QFETCH(QByteArray, row);
  QFETCH(ClientLedgerKind, kind);
  QCOMPARE(classifyClientLedger(json::parse(row)), kind);
}

void ClientLedgerTest::amount_data() {
  QTest::addColumn<QByteArray>("row");
  QTest::addColumn<double>("amount");
  QTest::newRow("negative number") << QByteArray(R"({"amount": -25})") << 25.0;
  QTest::newRow("text") << QByteArray(R"({"amount": "25.0"})") << 25.0;
  QTest::newRow("negative text") << QByteArray(R"({"amount": "-25"})") << 25.0;
  QTest::newRow("absent") << QByteArray(R"({})") << 0.0;
  QTest::newRow("unreadable") << QByteArray(R"({"amount": "x"})") << 0.0;
}

void ClientLedgerTest::amount() {
  QFETCH(QByteArray, row);
  QFETCH(double, amount);
  QCOMPARE(clientLedgerAmount(json::parse(row)), amount);
}

void ClientLedgerTest::filterKeepsOrder() {
  const QList<Json> rows = {json::parse(R"({"id": 1, "type": "DEPOSIT"})"),
                            json::parse(R"({"id": 2, "type": "BONUS", "amount": 0})"),
                            json::parse(R"({"id": 3, "type": "WITHDRAW"})")};
  const auto visible = filterClientVisibleForexTransactions(rows);
  QCOMPARE(visible.size(), 2);
  QCOMPARE(visible[0]["id"].get<int>(), 1);
  QCOMPARE(visible[1]["id"].get<int>(), 3);
}

/*
 * Checks how transaction rows of a forex ledger are judged for a client: whether a row is shown,
 * which kind it is, what amount it carries and which account it belongs to. The rows are written
 * as JSON text in the data tables and parsed in the test bodies, so numbers sent as text and
 * metadata sent as a JSON string pass through the same reading as real objects. The visibility
 * rules are tested row by row first and then through the list filter; the merge test works on an
 * account's own rows plus a wider list.
 */
#include "features/forex/client_ledger_test.h"

#include <QTest>

#include "features/forex/data/services/client_ledger.h"

using namespace qv;

// Lets the enum be a test data column and be read back by QFETCH. The macro has to stand at global
// scope, so the type is spelled with its namespace.
Q_DECLARE_METATYPE(qv::ClientLedgerKind)

void ClientLedgerTest::visibility_data() {
  QTest::addColumn<QByteArray>("row");
  QTest::addColumn<bool>("visible");
  // Admin adjustments, whatever their type.
  QTest::newRow("deposit described as admin adjustment")
      << QByteArray(R"({"type": "DEPOSIT", "amount": 50, "description": "ADMIN   Balance\tadjustment"})") << false;
  // The counterpart of the row above: without the admin wording, the same deposit of 50 is shown.
  QTest::newRow("plain deposit") << QByteArray(R"({"type": "DEPOSIT", "amount": 50})") << true;
  QTest::newRow("withdrawal with negative amount") << QByteArray(R"({"type": "WITHDRAW", "amount": -50})") << true;
  // Bonus and credit rows.
  QTest::newRow("bonus ADD with amount 0")
      << QByteArray(R"({"type": "BONUS", "amount": 0, "metadata": {"operation": "add"}})") << true;
  // The operation outranks the amount: REMOVE hides a row of +20, just as ADD shows a row of 0
  // above.
  QTest::newRow("bonus REMOVE with positive amount")
      << QByteArray(R"({"type": "BONUS", "amount": 20, "metadata": {"operation": "REMOVE"}})") << false;
  QTest::newRow("bonus SUBTRACT") << QByteArray(R"({"type": "BONUS", "amount": 20,
      "metadata": {"operation": "SUBTRACT"}})")
                                  << false;
  // The change in credit decides here, not the amount of 1: a rise of 0.005 is too small to show,
  // while the 0.01 of the next row is enough.
  QTest::newRow("credit up by 0.005") << QByteArray(R"({"type": "CREDIT", "amount": 1,
      "metadata": {"oldCredit": 100, "newCredit": 100.005}})")
                                      << false;
  // The old value is also accepted under the name previousCredit, and both values may be text.
  QTest::newRow("credit up by 0.01") << QByteArray(R"({"type": "CREDIT", "amount": 1,
      "metadata": {"previousCredit": "100", "newCredit": "100.01"}})")
                                     << true;
  // From 50 to 45 is a decrease, which hides the row although its amount is +5.
  QTest::newRow("bonus decrease") << QByteArray(R"({"type": "BONUS", "amount": 5,
      "metadata": {"oldBonus": 50, "newBonus": 45}})")
                                  << false;
  // With no operation and no old and new values, the amount decides. A positive one shows the row
  // and zero or less hides it; a missing or unreadable one leaves it visible, so it must not be
  // treated as 0.
  QTest::newRow("bonus with positive amount") << QByteArray(R"({"type": "BONUS", "amount": 10})") << true;
  QTest::newRow("bonus with unreadable amount") << QByteArray(R"({"type": "BONUS", "amount": "n/a"})") << true;
  QTest::newRow("bonus without amount") << QByteArray(R"({"type": "BONUS"})") << true;
  QTest::newRow("bonus with amount 0") << QByteArray(R"({"type": "BONUS", "amount": 0})") << false;
  QTest::newRow("bonus with negative amount") << QByteArray(R"({"type": "BONUS", "amount": -5})") << false;
  // When the row has no amount of its own, the one in the metadata is used, here the text "-5".
  QTest::newRow("bonus amount from metadata") << QByteArray(R"({"type": "BONUS",
      "metadata": {"amount": "-5"}})") << false;
  // The wording of a description can hide a row whose amount of 10 would show it.
  QTest::newRow("bonus described as removal") << QByteArray(R"({"type": "BONUS", "amount": 10,
      "description": "Bonus Removal"})") << false;
  QTest::newRow("credit edited") << QByteArray(R"({"type": "CREDIT", "amount": 10,
      "description": "Credit edited by desk"})")
                                 << false;
  // Merely containing the word credit does not hide a row; compare the edited credit above.
  QTest::newRow("credit word is not an edit") << QByteArray(R"({"type": "CREDIT", "amount": 10,
      "description": "Welcome credit"})") << true;
  // The amount rule for bonuses does not reach this type: −1 would hide a BONUS row.
  QTest::newRow("lower-case type is not bonus") << QByteArray(R"({"type": "bonus_x", "amount": -1})") << true;
  // Balance adjustments.
  QTest::newRow("adjustment ADD with description") << QByteArray(R"({"type": "DEPOSIT", "amount": 5,
      "description": "Goodwill", "metadata": {"isBalanceAdjustment": true, "operation": "ADD"}})")
                                                   << true;
  // A description made of blanks counts as none, and an added balance adjustment without a
  // description is hidden.
  QTest::newRow("adjustment ADD without description") << QByteArray(R"({"type": "DEPOSIT", "amount": 5,
      "description": "  ", "metadata": {"isBalanceAdjustment": true, "operation": "ADD"}})")
                                                      << false;
  // A metadata type of balance, in either case, marks an adjustment just as the flag does. The
  // direction then comes from the balances: 500 to 400 hides the row, 400 to 500 shows the next
  // one.
  QTest::newRow("adjustment decrease") << QByteArray(R"({"type": "DEPOSIT", "description": "Fix",
      "metadata": {"type": "balance", "previousBalance": 500, "newBalance": 400}})")
                                       << false;
  QTest::newRow("adjustment increase") << QByteArray(R"({"type": "DEPOSIT", "description": "Fix",
      "metadata": {"type": "BALANCE", "oldBalance": 400, "newBalance": 500}})")
                                       << true;
  QTest::newRow("adjustment SUBTRACT") << QByteArray(R"({"type": "DEPOSIT", "description": "Fix",
      "metadata": {"isBalanceAdjustment": true, "operation": "subtract"}})")
                                       << false;
  // The flag must be a JSON boolean. As the text "true" it is ignored, so the row stays a plain
  // deposit and needs no description.
  QTest::newRow("adjustment flag as text does not count") << QByteArray(R"({"type": "DEPOSIT", "amount": 5,
      "metadata": {"isBalanceAdjustment": "true"}})") << true;
  // Metadata sent as JSON text.
  QTest::newRow("metadata as JSON text") << QByteArray(R"({"type": "BONUS", "amount": 10,
      "metadata": "{\"operation\": \"REMOVE\"}"})")
                                         << false;
  // Metadata that does not parse is ignored instead of hiding the row, which leaves the amount of
  // 10 to decide.
  QTest::newRow("metadata not JSON") << QByteArray(R"({"type": "BONUS", "amount": 10,
      "metadata": "operation=REMOVE"})")
                                     << true;
}

void ClientLedgerTest::visibility() {
  QFETCH(QByteArray, row);
  QFETCH(bool, visible);
  const Json parsed = json::parse(row);
  // A mistyped row literal fails here, before its verdict could match the expected one by
  // accident.
  QVERIFY(parsed.is_object());
  QCOMPARE(isClientVisibleForexTransaction(parsed), visible);
}

// Words in the description are tested along with the type and can outrank it: a DEPOSIT described
// as a welcome bonus is a bonus.
void ClientLedgerTest::classification_data() {
  QTest::addColumn<QByteArray>("row");
  QTest::addColumn<ClientLedgerKind>("kind");
  QTest::newRow("bonus type") << QByteArray(R"({"type": "BONUS_ADD"})") << ClientLedgerKind::bonus;
  QTest::newRow("bonus word") << QByteArray(R"({"type": "DEPOSIT", "description": "Welcome Bonus!"})")
                              << ClientLedgerKind::bonus;
  // The word has to stand alone, so bonuses leaves the row to its type, while the exclamation mark
  // after Bonus in the row above does no harm.
  QTest::newRow("bonuses is not the word")
      << QByteArray(R"({"type": "DEPOSIT", "description": "bonuses"})") << ClientLedgerKind::deposit;
  QTest::newRow("credit type") << QByteArray(R"({"type": "credit"})") << ClientLedgerKind::credit;
  QTest::newRow("credit word") << QByteArray(R"({"type": "X", "description": "credit line"})")
                               << ClientLedgerKind::credit;
  QTest::newRow("withdrawal request") << QByteArray(R"({"type": "WITHDRAW_REQUEST"})") << ClientLedgerKind::withdrawal;
  // An admin or balance adjustment is kept out of the deposits even though its type is DEPOSIT.
  // The doubled blank in the description still matches.
  QTest::newRow("admin deposit") << QByteArray(R"({"type": "DEPOSIT", "description": "admin balance  adjustment"})")
                                 << ClientLedgerKind::other;
  QTest::newRow("balance adjustment deposit") << QByteArray(R"({"type": "DEPOSIT",
      "metadata": "{\"isBalanceAdjustment\": true}"})")
                                              << ClientLedgerKind::other;
  QTest::newRow("deposit") << QByteArray(R"({"type": "FIAT_DEPOSIT"})") << ClientLedgerKind::deposit;
  // Incoming transfers count as deposits, but outgoing ones are not withdrawals: they fall under
  // other.
  QTest::newRow("transfer in") << QByteArray(R"({"type": "transfer_in"})") << ClientLedgerKind::deposit;
  QTest::newRow("transfer out") << QByteArray(R"({"type": "TRANSFER_OUT"})") << ClientLedgerKind::other;
  QTest::newRow("no type") << QByteArray(R"({})") << ClientLedgerKind::other;
}

void ClientLedgerTest::classification() {
  QFETCH(QByteArray, row);
  QFETCH(ClientLedgerKind, kind);
  QCOMPARE(classifyClientLedger(json::parse(row)), kind);
}

// The amount is a magnitude: the sign is dropped from numbers and text alike, and a missing or
// unreadable value gives 0.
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

// The bonus of 0 in the middle is the hidden row, so a correct filter leaves ids 1 and 3 in their
// original order.
void ClientLedgerTest::filterKeepsOrder() {
  const QList<Json> rows = {json::parse(R"({"id": 1, "type": "DEPOSIT"})"),
                            json::parse(R"({"id": 2, "type": "BONUS", "amount": 0})"),
                            json::parse(R"({"id": 3, "type": "WITHDRAW"})")};
  const auto visible = filterClientVisibleForexTransactions(rows);
  // QCOMPARE returns from the test on a mismatch, so the indexing below is reached only with two
  // rows.
  QCOMPARE(visible.size(), 2);
  QCOMPARE(visible[0]["id"].get<int>(), 1);
  QCOMPARE(visible[1]["id"].get<int>(), 3);
}

// `own` holds the rows listed for the account itself and `all` a wider list from which linked rows
// are picked. The tags name the surviving rows in order, which also tells which copy of a
// duplicate was kept.
void ClientLedgerTest::linkedRows_data() {
  QTest::addColumn<QString>("type");
  QTest::addColumn<QString>("login");
  QTest::addColumn<int>("liveCount");
  QTest::addColumn<QByteArray>("own");
  QTest::addColumn<QByteArray>("all");
  QTest::addColumn<QStringList>("tags");
  const QString live = QStringLiteral("LIVE");
  const QString login = QStringLiteral("12345678");
  const QByteArray none = "[]";
  // A row that names no account is credited to this one only if it is LIVE and the sole LIVE
  // account. With two of them, or for a demo account, the owner is unclear and the row is left
  // out.
  QTest::newRow("unlinked, the only LIVE account")
      << live << login << 1 << none << QByteArray(R"([{"tag": "u"}])") << QStringList({"u"});
  QTest::newRow("unlinked, two LIVE accounts")
      << live << login << 2 << none << QByteArray(R"([{"tag": "u"}])") << QStringList();
  QTest::newRow("unlinked, DEMO account")
      << QStringLiteral("demo") << login << 1 << none << QByteArray(R"([{"tag": "u"}])") << QStringList();
  // The login in the description links the row even though its metadata names a different account.
  QTest::newRow("other account named, description holds the login")
      << live << login << 2 << none
      << QByteArray(R"([{"tag": "x", "metadata": {"forexAccountId": "other"}, "description": "Deposit to 12345678"}])")
      << QStringList({"x"});
  QTest::newRow("metadata as JSON text") << live << login << 2 << none
                                         << QByteArray(
                                                R"([{"tag": "t", "metadata": "{\"forexAccountId\": \"live-1\"}"}])")
                                         << QStringList({"t"});
  // The metadata's accountId is compared with the login, after trimming, whereas forexAccountId
  // and id in the neighbouring rows hold the account's internal id, live-1.
  QTest::newRow("linked by login under accountId")
      << live << login << 2 << none << QByteArray(R"([{"tag": "a", "metadata": {"accountId": " 12345678 "}}])")
      << QStringList({"a"});
  QTest::newRow("linked by metadata id") << live << login << 2 << none
                                         << QByteArray(R"([{"tag": "i", "metadata": {"id": "live-1"}}])")
                                         << QStringList({"i"});
  // A row that names another account is not unlinked, so being the only LIVE account does not
  // claim it.
  QTest::newRow("linked to another account")
      << live << login << 1 << none << QByteArray(R"([{"tag": "o", "metadata": {"forexAccountId": "demo-1"}}])")
      << QStringList();
  // An empty login is contained in every text, so without a guard this description would match.
  QTest::newRow("no login: descriptions never match")
      << live << QString() << 2 << none
      << QByteArray(R"([{"tag": "d", "metadata": {"forexAccountId": "x"}, "description": "y"}])") << QStringList();
  QTest::newRow("same id in both lists: once, from the account's list")
      << live << login << 1 << QByteArray(R"([{"id": "a", "tag": "own"}])")
      << QByteArray(R"([{"id": "a", "tag": "all", "metadata": {"forexAccountId": "live-1"}}])") << QStringList({"own"});
  // Rows without an id are recognised as duplicates by their referenceId. With one LIVE account
  // the second row would otherwise be taken as unlinked.
  QTest::newRow("same referenceId in both lists")
      << live << login << 1 << QByteArray(R"([{"referenceId": "R1", "tag": "own"}])")
      << QByteArray(R"([{"referenceId": "R1", "tag": "all"}])") << QStringList({"own"});
  // The later row wins but keeps the earlier one's place: a1, n, a2 becomes a2, n.
  QTest::newRow("a repeated own id replaces its row in place")
      << live << login << 1 << QByteArray(R"([{"id": "a", "tag": "a1"}, {"tag": "n"}, {"id": "a", "tag": "a2"}])")
      << none << QStringList({"a2", "n"});
  // Ids are compared as text, so the number 7 and the string "7" are one key.
  QTest::newRow("numeric ids match text ids") << live << login << 1 << QByteArray(R"([{"id": 7, "tag": "own"}])")
                                              << QByteArray(R"([{"id": "7", "tag": "all"}])") << QStringList({"own"});
  // Rows with neither id nor referenceId have nothing to be compared by and must not collapse into
  // one. The account's own rows come first.
  QTest::newRow("rows without keys are each taken")
      << live << login << 1 << QByteArray(R"([{"tag": "o"}])") << QByteArray(R"([{"tag": "u1"}, {"tag": "u2"}])")
      << QStringList({"o", "u1", "u2"});
}

void ClientLedgerTest::linkedRows() {
  QFETCH(QString, type);
  QFETCH(QString, login);
  QFETCH(int, liveCount);
  QFETCH(QByteArray, own);
  QFETCH(QByteArray, all);
  ForexAccount account;
  // The data rows refer to this id literally, so changing it here breaks their links.
  account.id = QStringLiteral("live-1");
  account.accountId = login;
  account.type = type;
  // Splits a JSON array into the list of rows that the merge takes.
  const auto rowsOf = [](const QByteArray& text) {
    QList<Json> rows;
    for (const Json& row : json::parse(text)) rows.append(row);
    return rows;
  };
  QStringList tags;
  for (const Json& row : mergeLinkedLedgerRows(rowsOf(own), rowsOf(all), account, liveCount)) {
    tags.append(json::text(json::find(row, "tag")));
  }
  // QTEST compares with the named column of the current data row, so tags needs no QFETCH.
  QTEST(tags, "tags");
}

// Whatever does not yield an object reads as an empty one: a list, blank or broken text, a number
// or nothing at all. Callers can then look up keys without checking the kind first.
void ClientLedgerTest::metadataReading_data() {
  QTest::addColumn<QByteArray>("row");
  QTest::addColumn<QByteArray>("metadata");
  QTest::newRow("object") << QByteArray(R"({"metadata": {"a": 1}})") << QByteArray(R"({"a": 1})");
  QTest::newRow("text holding an object") << QByteArray(R"({"metadata": " {\"a\": 1} "})") << QByteArray(R"({"a": 1})");
  QTest::newRow("text holding a list") << QByteArray(R"({"metadata": "[1]"})") << QByteArray("{}");
  QTest::newRow("blank text") << QByteArray(R"({"metadata": "  "})") << QByteArray("{}");
  QTest::newRow("broken text") << QByteArray(R"({"metadata": "{a"})") << QByteArray("{}");
  QTest::newRow("number") << QByteArray(R"({"metadata": 3})") << QByteArray("{}");
  QTest::newRow("absent") << QByteArray("{}") << QByteArray("{}");
}

void ClientLedgerTest::metadataReading() {
  QFETCH(QByteArray, row);
  QFETCH(QByteArray, metadata);
  // The parsed row is a temporary that ends with this statement, so the lookup in it and the
  // reading of its result belong in one expression.
  const Json read = parseMetadata(json::find(json::parse(row), "metadata"));
  // Comparing dumps of both sides makes the spacing of the literals irrelevant and prints readable
  // text on a mismatch.
  QCOMPARE(QString::fromStdString(read.dump()), QString::fromStdString(json::parse(metadata).dump()));
}

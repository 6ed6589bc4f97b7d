/*
 * Sorts the forex ledger by rules over each row's type, description and metadata. readRow first
 * brings a row into one form, with the type in upper case and the metadata as an object, and the
 * visibility and kind rules then share the same small tests on it. mergeLinkedLedgerRows is a step
 * of its own: it gathers one account's rows but hides none, so a client's list also needs
 * filterClientVisibleForexTransactions. Nothing is kept between calls but the compiled patterns
 * and the fixed status lists.
 */
#include "features/forex/data/services/client_ledger.h"

#include <QHash>
#include <QRegularExpression>
#include <cmath>

namespace qv {

namespace {

struct LedgerRow {
  QString type;         // upper-cased, empty when absent
  QString description;  // empty when absent
  Json metadata;        // always an object
};

LedgerRow readRow(const Json& row) {
  return {json::text(json::find(row, "type")).toUpper(), json::text(json::find(row, "description")),
          parseMetadata(json::find(row, "metadata"))};
}

// Only a JSON true counts as the flag; the text "true" or the number 1 does not. Failing that, a
// metadata "type" of BALANCE in any case marks the row.
bool isBalanceAdjustment(const LedgerRow& r) {
  const Json* flag = json::find(r.metadata, "isBalanceAdjustment");
  if (flag && flag->is_boolean() && flag->get<bool>()) return true;
  return json::text(json::find(r.metadata, "type")).toUpper() == u"BALANCE";
}

// Compiled once: a ledger's rows are classified many times over on every render
// of the history, and compiling a pattern costs far more than matching it.
QRegularExpression caseless(const char* pattern) {
  return QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption);
}

bool matches(const QString& text, const QRegularExpression& pattern) {
  return pattern.match(text).hasMatch();
}

bool isAdminAdjustment(const QString& description) {
  static const QRegularExpression adminAdjustment = caseless(R"(admin\s+balance\s+adjustment)");
  return matches(description, adminAdjustment);
}

// None when either side is not a number; an increase of at least 0.01 counts.
std::optional<bool> isAddition(const Json* oldValue, const Json* newValue) {
  const auto before = json::numberOrNull(oldValue);
  const auto after = json::numberOrNull(newValue);
  if (!before || !after) return std::nullopt;
  // A change from 100 to 100.005 is therefore false, just like an unchanged or falling value.
  return *after - *before >= 0.01;
}

QString operationOf(const LedgerRow& r) {
  return json::text(json::find(r.metadata, "operation")).toUpper();
}

// A stated operation outranks the balances: ADD skips the comparison and SUBTRACT hides the row at
// once. Whatever passes still needs a description that is not blank.
bool isVisibleBalanceAdjustment(const LedgerRow& r) {
  const QString operation = operationOf(r);
  if (operation != u"ADD") {
    if (operation == u"SUBTRACT") return false;
    const Json* before = json::firstOf(r.metadata, {"previousBalance", "oldBalance"});
    // Compared with false on purpose: when a balance is missing the result is none, which is not
    // equal to false, so a row of unknown direction stays visible.
    if (isAddition(before, json::find(r.metadata, "newBalance")) == false) return false;
  }
  return !r.description.trimmed().isEmpty();
}

bool isVisibleBonusOrCredit(const Json& row, const LedgerRow& r) {
  // The word bounds around "edit" matter because "credit" contains those letters; without them an
  // ordinary credit would count as a removal. The other words match inside longer ones too, such
  // as "debited".
  static const QRegularExpression removal = caseless(R"(removal|removed|subtract|debit|\bedit\b|\bedited\b)");
  if (matches(r.description, removal)) return false;
  const QString operation = operationOf(r);
  if (operation == u"SUBTRACT" || operation == u"REMOVE") return false;
  if (operation == u"ADD") return true;
  const bool bonus = r.type == u"BONUS";
  const Json* before = bonus ? json::firstOf(r.metadata, {"oldBonus", "previousBonus"})
                             : json::firstOf(r.metadata, {"oldCredit", "previousCredit"});
  const Json* after = json::find(r.metadata, bonus ? "newBonus" : "newCredit");
  // Old and new values decide before the amount does: a CREDIT row going from 50 to 20 is hidden
  // even if its amount is positive.
  if (const auto added = isAddition(before, after)) return *added;
  const Json* amountValue = json::find(row, "amount");
  const auto amount = json::numberOrNull(amountValue ? amountValue : json::find(r.metadata, "amount"));
  // A row without a readable amount stays visible, while 0 or a negative amount hides it.
  return !amount || *amount > 0;
}

// The key a ledger row is listed under: its "id", else its "referenceId", as text.
QString ledgerRowKey(const Json& row) {
  return json::text(json::firstOf(row, {"id", "referenceId"}));
}

bool isLinkedToAccount(const Json& row, const ForexAccount& account, int liveCount) {
  const Json metadata = parseMetadata(json::find(row, "metadata"));
  const QString linked = json::text(json::firstOf(metadata, {"forexAccountId", "accountId", "id"})).trimmed();
  if (linked == account.id) return true;
  // Every text contains the empty text, so without this test an account with no accountId would
  // claim all rows.
  if (!account.accountId.isEmpty()) {
    if (linked == account.accountId) return true;
    if (json::text(json::find(row, "description")).contains(account.accountId)) return true;
  }
  // Only a row with no link at all may fall to the LIVE account; one that names some other account
  // never does.
  return linked.isEmpty() && account.type.toUpper() == u"LIVE" && liveCount <= 1;
}

}  // namespace

Json parseMetadata(const Json* value) {
  if (value && value->is_object()) return *value;
  if (value && value->is_string()) {
    const std::string& text = value->get_ref<const std::string&>();
    if (!json::toQString(text).trimmed().isEmpty()) {
      // JSON that decodes to a list or a plain value falls through to the empty object, so callers
      // can look up keys without checking the kind.
      Json decoded = json::parse(text);
      if (decoded.is_object()) return decoded;
    }
  }
  return Json::object();
}

QList<Json> mergeLinkedLedgerRows(const QList<Json>& own, const QList<Json>& all, const ForexAccount& account,
                                  int liveCount) {
  // Insertion order is the order shown; a key met again replaces its row in place.
  QList<Json> rows;
  // The stored positions stay right because rows are only appended or overwritten, never removed
  // or moved.
  QHash<QString, qsizetype> indexByKey;
  const auto put = [&](const QString& key, const Json& row) {
    if (const auto at = indexByKey.constFind(key); at != indexByKey.cend()) {
      rows[*at] = row;
      return;
    }
    indexByKey.insert(key, rows.size());
    rows.append(row);
  };
  for (const Json& row : own) {
    const QString key = ledgerRowKey(row);
    // A row with neither key is listed under the number of rows held so far, so after two rows the
    // next such row gets "2".
    put(key.isEmpty() && !json::firstOf(row, {"id", "referenceId"}) ? QString::number(rows.size()) : key, row);
  }
  for (const Json& row : all) {
    const QString key = ledgerRowKey(row);
    // The account's own row wins over its copy in the wider list, and the link test is spared for
    // it.
    if (!key.isEmpty() && indexByKey.contains(key)) continue;
    if (!isLinkedToAccount(row, account, liveCount)) continue;
    // The prefix keeps these made-up keys apart from the bare numbers given to own rows.
    put(key.isEmpty() ? QStringLiteral("u_") + QString::number(rows.size()) : key, row);
  }
  return rows;
}

bool isClientVisibleForexTransaction(const Json& row) {
  const LedgerRow r = readRow(row);
  // The order counts: an administrator's wording hides a row whatever its type, and a balance
  // adjustment follows its own rule even when its type is BONUS or CREDIT.
  if (isAdminAdjustment(r.description)) return false;
  if (isBalanceAdjustment(r)) return isVisibleBalanceAdjustment(r);
  if (r.type != u"BONUS" && r.type != u"CREDIT") return true;
  return isVisibleBonusOrCredit(row, r);
}

QList<Json> filterClientVisibleForexTransactions(const QList<Json>& rows) {
  QList<Json> visible;
  for (const Json& row : rows) {
    if (isClientVisibleForexTransaction(row)) visible.append(row);
  }
  return visible;
}

ClientLedgerKind classifyClientLedger(const Json& row) {
  static const QRegularExpression bonusWord = caseless(R"(\bbonus\b)");
  static const QRegularExpression creditWord = caseless(R"(\bcredit\b)");
  const LedgerRow r = readRow(row);
  // Bonus is tested before credit, so a CREDIT row described as "Welcome bonus" counts as a bonus.
  if (r.type.contains(u"BONUS") || matches(r.description, bonusWord)) {
    return ClientLedgerKind::bonus;
  }
  if (r.type.contains(u"CREDIT") || matches(r.description, creditWord)) {
    return ClientLedgerKind::credit;
  }
  if (r.type.contains(u"WITHDRAW")) return ClientLedgerKind::withdrawal;
  // Placed between the two types: a flagged WITHDRAW row is still a withdrawal, but a flagged
  // DEPOSIT row becomes other.
  if (isBalanceAdjustment(r) || isAdminAdjustment(r.description)) return ClientLedgerKind::other;
  if (r.type.contains(u"DEPOSIT") || r.type == u"TRANSFER_IN") return ClientLedgerKind::deposit;
  return ClientLedgerKind::other;
}

double clientLedgerAmount(const Json& row) {
  // The sign is lost here, -50 giving 50, so the direction has to come from the row's kind.
  return std::abs(json::numberOrZero(json::find(row, "amount")));
}

bool clientLedgerMovedBalance(const Json& row) {
  static const QStringList completed = {"COMPLETED", "SUCCESS", "APPROVED", "PAID"};
  static const QStringList underWay = {"PENDING", "PROCESSING", "IN_PROGRESS"};
  const QString status = json::text(json::find(row, "status")).trimmed().toUpper();
  if (status.isEmpty() || completed.contains(status)) return true;
  // The row is classified only when its status is under way; other states are settled without
  // running the patterns.
  return underWay.contains(status) && classifyClientLedger(row) == ClientLedgerKind::withdrawal;
}

}  // namespace qv

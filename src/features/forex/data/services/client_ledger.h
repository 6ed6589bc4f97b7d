#pragma once
// Which rows of the forex transaction ledger a client sees, what kind each row
// counts as, the amount shown for it, and whether that amount moved the balance. The ledger also carries rows that an
// administrator made (balance corrections, bonus or credit edits and removals);
// these rules keep them out of the client's history.

#include <QList>

#include "core/json/json_reader.h"
#include "features/forex/data/models/forex_account.h"

namespace qv {

enum class ClientLedgerKind { deposit, withdrawal, bonus, credit, other };

// A row's metadata: an object as it is, or non-blank text holding the JSON of an
// object; anything else (none, other values, text that does not decode) is empty.
Json parseMetadata(const Json* value);

bool isClientVisibleForexTransaction(const Json& row);
QList<Json> filterClientVisibleForexTransactions(const QList<Json>& rows);
ClientLedgerKind classifyClientLedger(const Json& row);
// The absolute amount of the row; 0 when it has none that reads as a number.
double clientLedgerAmount(const Json& row);
// Whether the row's amount has moved the account's balance, by its "status" (any
// case). A row without one, or one completed ("COMPLETED", "SUCCESS", "APPROVED",
// "PAID"), has; so has a withdrawal still "PENDING", "PROCESSING" or
// "IN_PROGRESS", as the backend takes it from the balance when it accepts the
// request, whereas a deposit in those states waits for its gateway. Anything else
// (failed, rejected, expired, cancelled, or a state that says nothing of the
// balance) has not: such a row is listed but adds up to nothing.
bool clientLedgerMovedBalance(const Json& row);

// The ledger of one account from its own rows and the rows of all the user's
// accounts, in that order, each listed once. The backend does not always tie an
// all-accounts row to its account: one is taken when its metadata links it
// ("forexAccountId", else "accountId", else "id") to the account's `id` or MT5
// `accountId`, when its description names the `accountId`, or, with no link at
// all, when the account is the user's only LIVE one (`liveCount` LIVE accounts).
// Own rows are keyed by "id", else "referenceId", else their position; an
// all-accounts row whose key is already there is skipped.
QList<Json> mergeLinkedLedgerRows(const QList<Json>& own, const QList<Json>& all, const ForexAccount& account,
                                  int liveCount);

}  // namespace qv

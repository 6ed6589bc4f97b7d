#pragma once
// Which rows of the forex transaction ledger a client sees, what kind each row
// counts as, and the amount shown for it. The ledger also carries rows that an
// administrator made (balance corrections, bonus or credit edits and removals);
// these rules keep them out of the client's history.

#include <QList>

#include "core/json/json_reader.h"

namespace qv {

enum class ClientLedgerKind { deposit, withdrawal, bonus, credit, other };

bool isClientVisibleForexTransaction(const Json& row);
QList<Json> filterClientVisibleForexTransactions(const QList<Json>& rows);
ClientLedgerKind classifyClientLedger(const Json& row);
// The absolute amount of the row; 0 when it has none that reads as a number.
double clientLedgerAmount(const Json& row);

}  // namespace qv

#pragma once
// Closing several open positions of one account in one request.

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include "core/json/json_reader.h"

namespace qv {

class ForexService;

struct ForexBulkCloseResult {
  QStringList successful;  // ids of the positions the server closed
  QString message;         // the text shown to the user
  // The backend answered that it does not know the account.
  bool accountNotFound = false;
};

// Closes the given positions of the account (its record id) in one request.
// Never fails: a refused or unreadable answer gives no ids and a retry message,
// so the caller removes nothing and the next refresh shows what the server did.
QCoro::Task<ForexBulkCloseResult> executeForexBulkClose(QString accountId, QStringList positionIds,
                                                        ForexService& service);

// Reads the server's answer to a bulk close of `requested` positions.
ForexBulkCloseResult parseBulkCloseResponse(const Json& answer, qsizetype requested);

}  // namespace qv

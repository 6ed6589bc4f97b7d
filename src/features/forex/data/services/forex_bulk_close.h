#pragma once
// Closing several open positions of one account in one request.

#include <QString>
#include <QStringList>

#include "core/json/json_reader.h"

namespace qv {

struct ForexBulkCloseResult {
  QStringList successful;  // ids of the positions the server closed
  QString message;         // the text shown to the user
};

// Reads the server's answer to a bulk close of `requested` positions.
ForexBulkCloseResult parseBulkCloseResponse(const Json& answer, qsizetype requested);

}  // namespace qv

#include "features/forex/data/services/forex_bulk_close.h"

namespace qv {

ForexBulkCloseResult parseBulkCloseResponse(const Json& answer, qsizetype requested) {
  ForexBulkCloseResult result;
  const Json* results = json::find(answer, "results");
  const Json* successful = results ? json::find(*results, "successful") : nullptr;
  if (successful && successful->is_array()) {
    for (const Json& id : *successful) {
      result.successful.append(json::textOrNull(&id).value_or(json::toQString(id.dump())));
    }
  }
  result.message = json::text(json::find(answer, "message"));
  if (result.message.isEmpty()) {
    result.message =
        QStringLiteral("Closed %1 of %2 position(s)").arg(result.successful.size()).arg(requested);
  }
  return result;
}

}  // namespace qv

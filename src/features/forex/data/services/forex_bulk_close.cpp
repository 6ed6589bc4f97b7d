/*
 * Sends the close request through ForexService and turns its outcome into a ForexBulkCloseResult.
 * The answer is parsed inside the same try as the request, so a failure in either ends in the same
 * retry message.
 */
#include "features/forex/data/services/forex_bulk_close.h"

#include "features/forex/data/services/forex_service.h"

namespace qv {

// The ids are taken by value so that they live on while the coroutine is suspended; `service` is a
// reference and must outlive the task.
QCoro::Task<ForexBulkCloseResult> executeForexBulkClose(QString accountId, QStringList positionIds,
                                                        ForexService& service) {
  if (positionIds.isEmpty()) co_return ForexBulkCloseResult{{}, QStringLiteral("No positions to close")};
  bool accountNotFound = false;
  try {
    const Json answer = co_await service.bulkClosePositions(accountId, positionIds);
    co_return parseBulkCloseResponse(answer, positionIds.size());
  } catch (const std::exception& e) {
    accountNotFound = isAccountNotFound(e);
  } catch (...) {
  }
  co_return ForexBulkCloseResult{.successful = {},
                                 .message = QStringLiteral("Close all did not complete. Try again."),
                                 .accountNotFound = accountNotFound};
}

ForexBulkCloseResult parseBulkCloseResponse(const Json& answer, qsizetype requested) {
  ForexBulkCloseResult result;
  const Json* results = json::find(answer, "results");
  const Json* successful = results ? json::find(*results, "successful") : nullptr;
  if (successful && successful->is_array()) {
    for (const Json& id : *successful) {
      // An id that does not read as text is kept as its JSON text, so it still counts in the
      // message below.
      result.successful.append(json::textOrNull(&id).value_or(json::toQString(id.dump())));
    }
  }
  result.message = json::text(json::find(answer, "message"));
  if (result.message.isEmpty()) {
    result.message = QStringLiteral("Closed %1 of %2 position(s)").arg(result.successful.size()).arg(requested);
  }
  return result;
}

}  // namespace qv

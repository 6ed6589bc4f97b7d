/*
 * Classifies backend error texts and keeps the maintenance flag with its message.
 */
#include "core/services/maintenance_service.h"

#include "core/errors/exception_text.h"

namespace qv {

void MaintenanceService::setMaintenanceMode(bool on, std::optional<QString> message) {
  // Flag and message change before the signal, so a slot reads the new pair. Without a message the
  // earlier text stays.
  maintenance_ = on;
  if (message) message_ = std::move(*message);
  emit maintenanceStream(on);
}

bool MaintenanceService::isMaintenanceError(const QString& errorText) {
  const QString text = errorText.toLower();
  // Text is already lower-cased, so "WebSocket ... Not Upgraded" matches the last pair;
  // "websocket" alone does not.
  return text.contains(QLatin1String("503")) || text.contains(QLatin1String("service unavailable")) ||
         text.contains(QLatin1String("maintenance")) ||
         (text.contains(QLatin1String("websocket")) && text.contains(QLatin1String("not upgraded")));
}

bool MaintenanceService::isMaintenanceError(const std::exception& error) {
  return isMaintenanceError(exceptionText(error));
}

void MaintenanceService::handleServiceError(const QString& errorText, const QString&) {
  // Other errors leave the flag as it is.
  if (isMaintenanceError(errorText)) setMaintenanceMode(true, kOfflineMessage);
}

}  // namespace qv

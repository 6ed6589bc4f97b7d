#include "app/forex_session_startup.h"

#include "core/services/notification_service.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/presentation/services/forex_margin_alert_service.h"

namespace qv {

QCoro::Task<void> startForexSession(ServiceRegistry& registry) {
  try {
    auto session = registry.get<ForexSession>();
    co_await session->initialize();
    // Margin alerts follow the session's pushed balances for the whole run.
    auto* alerts =
        new ForexMarginAlertService(session.get(), NotificationService::instance(), Clock::system(), session.get());
    alerts->start();
  } catch (...) {
    // "⚠️ ForexSession init error": diagnostics are discarded; start-up goes on.
  }
}

}  // namespace qv

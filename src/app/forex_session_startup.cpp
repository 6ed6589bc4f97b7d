#include "app/forex_session_startup.h"

#include <memory>

#include "core/async/detached.h"
#include "core/services/notification_service.h"
#include "features/auth/presentation/auth_bloc.h"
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

void startForexSessionOnSignIn(ServiceRegistry& registry) {
  const std::shared_ptr<AuthBloc> auth = registry.get<AuthBloc>();
  const auto signedIn = [bloc = auth.get()] { return std::holds_alternative<AuthAuthenticated>(bloc->state()); };
  if (signedIn()) {
    runDetached(startForexSession(registry));
    return;
  }
  // Once per run, like the start it replaces; the connection ends with the state holder.
  auto once = std::make_shared<QMetaObject::Connection>();
  *once = QObject::connect(auth.get(), &StateHolderBase::changed, auth.get(), [once, signedIn, &registry] {
    if (!signedIn()) return;
    QObject::disconnect(*once);
    runDetached(startForexSession(registry));
  });
}

}  // namespace qv

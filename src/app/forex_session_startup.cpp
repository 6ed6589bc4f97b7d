#include "app/forex_session_startup.h"

#include "features/forex/data/services/forex_session.h"

namespace qv {

QCoro::Task<void> startForexSession(ServiceRegistry& registry) {
  try {
    auto session = registry.get<ForexSession>();
    co_await session->initialize();
  } catch (...) {
    // "⚠️ ForexSession init error": diagnostics are discarded; start-up goes on.
  }
}

}  // namespace qv

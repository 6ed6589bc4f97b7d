#pragma once

#include <QCoro/QCoroTask>

#include "injection/service_registry.h"

namespace qv {

// Start-up's forex step: obtains the terminal session from the registry (which
// builds the REST client and the socket with it) and initialises it. Any failure
// is swallowed: the app runs without whatever did not start.
QCoro::Task<void> startForexSession(ServiceRegistry& registry = ServiceRegistry::instance());

}  // namespace qv

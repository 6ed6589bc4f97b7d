#pragma once

#include <QCoro/QCoroTask>

#include "injection/service_registry.h"

namespace qv {

// Start-up's forex step: obtains the terminal session from the registry (which
// builds the REST client and the socket with it) and initialises it. Any failure
// is swallowed: the app runs without whatever did not start.
QCoro::Task<void> startForexSession(ServiceRegistry& registry = ServiceRegistry::instance());

// Starts the session (as above) when a user is first signed in: at once when one
// already is, else at the sign-in. Signed out, nothing of the terminal runs (its
// sockets, the accounts request, the ticket timer), so the first window and the
// welcome screen carry none of it. Connect it before anything that builds the
// signed-in tree listens to the sign-in state, so that the tree finds the session
// initialised.
void startForexSessionOnSignIn(ServiceRegistry& registry = ServiceRegistry::instance());

}  // namespace qv

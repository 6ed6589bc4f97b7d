#pragma once

#include "app/settings_loading_wrapper.h"
#include "core/time/clock.h"

namespace qv {

// What the root view takes besides the registry.
struct RootViewOptions {
  // Runs the signed-in tree's settings refresh.
  Clock* clock = &Clock::system();
  // The signed-in home shell; none means the home shell on the root view's registry.
  HomeShellFactory homeShell;
};

}  // namespace qv

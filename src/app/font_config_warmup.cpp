#include "app/font_config_warmup.h"

#ifdef QV_FONTCONFIG
#include <fontconfig/fontconfig.h>

#include <thread>
#endif

namespace qv::fontConfigWarmup {

#ifdef QV_FONTCONFIG

namespace {
// Joined by finish, or at exit when the program ends before it.
std::jthread& worker() {
  static std::jthread thread;
  return thread;
}
}  // namespace

void start() {
  static bool started = false;
  if (started) return;
  started = true;
  // Parsing the configuration files and loading the cache index take several
  // milliseconds that would otherwise fall between the services and the first window.
  worker() = std::jthread([] { FcInit(); });
}

void finish() {
  if (worker().joinable()) worker().join();
}

#else

void start() {}
void finish() {}

#endif

}  // namespace qv::fontConfigWarmup

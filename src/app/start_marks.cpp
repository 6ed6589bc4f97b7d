#include "app/start_marks.h"

#include <QtGlobal>
#include <chrono>
#include <cstdio>

namespace qv {

void startMark(const char* name) {
  static const bool enabled = qEnvironmentVariableIntValue("QV_START_MARKS") == 1;
  if (!enabled) return;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const double ms = std::chrono::duration<double, std::milli>(now).count();
  std::fprintf(stderr, "start-mark %s %.2f\n", name, ms);
}

}  // namespace qv

namespace {

// The program's first static initialiser: every library is loaded, relocated and
// initialised by then, so the time to it is the dynamic loader's.
__attribute__((constructor(101))) void librariesLoadedMark() {
  qv::startMark("libraries-loaded");
}

}  // namespace

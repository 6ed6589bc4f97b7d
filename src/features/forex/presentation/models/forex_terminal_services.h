#pragma once
// The services a terminal page hands to the sheets and pages it opens, so they
// work on the same session, socket, REST client and clock as the page itself.

#include <memory>

#include "core/time/clock.h"

namespace qv {

class ForexService;
class ForexSession;
class ForexWebSocketService;

struct ForexTerminalServices {
  std::shared_ptr<ForexSession> session;
  std::shared_ptr<ForexWebSocketService> socket;
  std::shared_ptr<ForexService> service;
  Clock* clock = &Clock::system();
};

}  // namespace qv

#pragma once
// What a terminal page hands the sheets and pages it opens and the blocks it
// embeds (the funding tracker): the same session, socket, REST client and clock
// it got from its owner, so a page built on a test registry never reaches the
// process-wide services.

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

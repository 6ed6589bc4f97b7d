#pragma once
// What the support desk's pages need from their owner: a new state holder for
// each page they open, the app's name for the live chat header, and the clock of
// the search pause and the ages shown.

#include <QString>
#include <functional>
#include <memory>

#include "core/time/clock.h"

namespace qv {

class LiveChatBloc;
class SupportTicketsBloc;
class TicketDetailBloc;

struct SupportDeskDependencies {
  std::function<std::shared_ptr<SupportTicketsBloc>()> ticketsBloc;
  std::function<std::shared_ptr<TicketDetailBloc>()> ticketDetailBloc;
  std::function<std::shared_ptr<LiveChatBloc>()> liveChatBloc;
  QString appName;
  Clock* clock = &Clock::system();
};

}  // namespace qv

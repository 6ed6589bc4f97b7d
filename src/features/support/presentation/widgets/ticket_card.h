#pragma once
// One row of the ticket list: the kind, status and priority badges with the short
// id, the subject and the last message on at most two lines each, then the age
// and the message count. The whole card reacts to a tap.

#include <QWidget>
#include <functional>

#include "core/widgets/qv_card.h"
#include "features/support/presentation/models/ticket_card_look.h"
#include "features/support/presentation/widgets/ticket_header.h"

namespace qv {

class LineLimitedLabel;
class ThemedLabel;

class TicketCard : public QvCard {
  Q_OBJECT
 public:
  TicketCard(const SupportTicketEntity& ticket, const QDateTime& now, std::function<void()> onTap,
             QWidget* parent = nullptr);

  const SupportTicketEntity& ticket() const { return ticket_; }
  const TicketCardLook& look() const { return look_; }
  TicketBadge* kindBadge() const { return kind_; }
  ThemedLabel* shortIdLabel() const { return shortId_; }
  LineLimitedLabel* subjectLabel() const { return subject_; }
  // None without messages.
  LineLimitedLabel* lastMessageLabel() const { return lastMessage_; }
  ThemedLabel* ageLabel() const { return age_; }
  ThemedLabel* countLabel() const { return count_; }

 private:
  SupportTicketEntity ticket_;
  TicketCardLook look_;
  TicketBadge* kind_;
  ThemedLabel* shortId_;
  LineLimitedLabel* subject_;
  LineLimitedLabel* lastMessage_ = nullptr;
  ThemedLabel* age_;
  ThemedLabel* count_ = nullptr;
};

}  // namespace qv

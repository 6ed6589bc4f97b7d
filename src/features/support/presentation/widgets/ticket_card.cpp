/*
 * Builds one ticket's card in a single pass. The constructor first derives a look from the ticket
 * and the given time, then lays out badges, texts and footer from that look, and finally hands the
 * finished body to the base card. No method updates the labels later, so the age stays as of `now`
 * and a changed ticket needs a new card.
 */
#include "features/support/presentation/widgets/ticket_card.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/theme/app_fonts.h"
#include "core/widgets/line_limited_label.h"
#include "core/widgets/themed_label.h"
#include "features/support/presentation/widgets/support_icons.h"

namespace qv {

TicketCard::TicketCard(const SupportTicketEntity& ticket, const QDateTime& now, std::function<void()> onTap,
                       QWidget* parent)
    : QvCard(nullptr, QMargins(16, 14, 16, 14), parent), ticket_(ticket), look_(TicketCardLook::of(ticket, now)) {
  setObjectName(QStringLiteral("ticket_card"));
  setAccessibleName(look_.subject);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  auto* badges = new QHBoxLayout;
  badges->setSpacing(6);
  kind_ = new TicketBadge(look_.kindText, look_.kindColor, TicketBadge::Look::filled, look_.kindIcon);
  badges->addWidget(kind_);
  badges->addWidget(new TicketBadge(look_.statusText, look_.statusColor, TicketBadge::Look::filled));
  badges->addWidget(new TicketBadge(look_.priorityText, look_.priorityColor, TicketBadge::Look::filled));
  // The stretch takes the spare width and pushes the short id to the right edge.
  badges->addStretch(1);
  shortId_ = new ThemedLabel(look_.shortId,
                             [](const GlobalThemeExtensions& t) { return AppFonts::bodySmall(t.textTertiary()); });
  badges->addWidget(shortId_);
  // Joining the column gives the badges and label, created without a parent, their parent widget.
  column->addLayout(badges);

  subject_ = new LineLimitedLabel(
      2, [](const GlobalThemeExtensions& t) { return AppFonts::titleMedium(t.textPrimary()).withWeight(700); });
  subject_->setFullText(look_.subject);
  column->addWidget(subject_);
  // Without a last message the pointer stays null and the row is left out, so no gap remains for
  // it.
  if (look_.lastMessage) {
    lastMessage_ =
        new LineLimitedLabel(2, [](const GlobalThemeExtensions& t) { return AppFonts::bodyMedium(t.textSecondary()); });
    lastMessage_->setFullText(*look_.lastMessage);
    column->addWidget(lastMessage_);
  }

  auto* footer = new QHBoxLayout;
  footer->setSpacing(4);
  const auto tertiary = [](const GlobalThemeExtensions& t) { return t.textTertiary(); };
  // "schedule" is not one of the support glyphs, so it comes from the app's icon set.
  footer->addWidget(new SupportIconView(QStringLiteral("schedule"), 14, tertiary));
  age_ =
      new ThemedLabel(look_.age, [](const GlobalThemeExtensions& t) { return AppFonts::bodySmall(t.textTertiary()); });
  footer->addWidget(age_);
  footer->addStretch(1);
  // Tests that a count is present, not that it is above zero. Without one, count_ stays null.
  if (look_.messageCount) {
    footer->addWidget(new SupportIconView(QStringLiteral("message"), 14, tertiary));
    count_ = new ThemedLabel(QString::number(*look_.messageCount),
                             [](const GlobalThemeExtensions& t) { return AppFonts::bodySmall(t.textTertiary()); });
    footer->addWidget(count_);
  }
  column->addLayout(footer);
  setContent(body);
  setOnTap(std::move(onTap));
}

}  // namespace qv

#pragma once
// The thread's top bar: back, the subject on one line, the status and priority
// badges and the short ticket id.

#include <QWidget>
#include <functional>

#include "features/support/domain/entities/support_ticket_entity.h"

namespace qv {

class ThemedLabel;

// The fixed badge colours: status pending orange, open blue, replied green, closed
// grey; priority low green, medium orange, high red.
QColor ticketStatusColor(TicketStatus status);
QColor ticketImportanceColor(TicketImportance importance);
// "#" and the first `length` characters of the id (all of a shorter one).
QString shortTicketId(const QString& id, int length);

// A small upper-case badge: tinted, in its colour on that colour at 20 % with a
// 40 % border; or filled, in white on its colour, with an optional white glyph.
class TicketBadge : public QWidget {
  Q_OBJECT
 public:
  enum class Look { tinted, filled };

  TicketBadge(const QString& text, QColor color, QWidget* parent = nullptr);
  TicketBadge(const QString& text, QColor color, Look look, const QString& glyph = {}, QWidget* parent = nullptr);
  void setBadge(const QString& text, QColor color);
  QString text() const { return text_; }
  QColor color() const { return color_; }
  Look look() const { return look_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QColor color_;
  Look look_ = Look::tinted;
  QString glyph_;
};

class TicketHeader : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 72;

  TicketHeader(const SupportTicketEntity& ticket, std::function<void()> onBack, QWidget* parent = nullptr);
  void setTicket(const SupportTicketEntity& ticket);

  ThemedLabel* subject() const { return subject_; }
  TicketBadge* statusBadge() const { return status_; }
  TicketBadge* priorityBadge() const { return priority_; }
  ThemedLabel* shortId() const { return shortId_; }
  QSize sizeHint() const override { return {480, kHeight}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ThemedLabel* subject_;
  TicketBadge* status_;
  TicketBadge* priority_;
  ThemedLabel* shortId_;
};

}  // namespace qv

/*
 * Draws the coloured ticket badges and the thread's top bar that holds two of them. Status and
 * importance map to fixed colours, and a badge measures and paints itself from its text, colour,
 * look and glyph. The header builds its labels and badges empty and fills them through setTicket,
 * which the constructor calls last, so the first ticket and later ones take the same path.
 */
#include "features/support/presentation/widgets/ticket_header.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_fonts.h"
#include "core/widgets/back_navigation.h"
#include "core/widgets/plain_tool_tip.h"
#include "core/widgets/themed_label.h"
#include "features/support/presentation/widgets/support_icons.h"

namespace qv {

namespace {

// Both colour maps draw on these: orange is pending and medium, green is replied and low, so a new
// shade here changes both kinds of badge.
const QColor kBadgeOrange(0xFF, 0x98, 0x00);
const QColor kBadgeBlue(0x21, 0x96, 0xF3);
const QColor kBadgeGreen(0x4C, 0xAF, 0x50);
const QColor kBadgeGrey(0x9E, 0x9E, 0x9E);
const QColor kBadgeRed(0xF4, 0x43, 0x36);

constexpr int kTicketBadgeGlyph = 12;

// Measuring and painting both take the font from here, so the width asked for fits the text drawn.
QFont ticketBadgeFont() {
  return AppFonts::labelSmall(Qt::white).withWeight(700).font();
}

}  // namespace

QColor ticketStatusColor(TicketStatus status) {
  switch (status) {
    case TicketStatus::pending:
      return kBadgeOrange;
    case TicketStatus::open:
      return kBadgeBlue;
    case TicketStatus::replied:
      return kBadgeGreen;
    case TicketStatus::closed:
      return kBadgeGrey;
  }
  // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
  // when a new status lacks a case.
  return kBadgeGrey;
}

QColor ticketImportanceColor(TicketImportance importance) {
  switch (importance) {
    case TicketImportance::low:
      return kBadgeGreen;
    case TicketImportance::medium:
      return kBadgeOrange;
    case TicketImportance::high:
      return kBadgeRed;
  }
  return kBadgeGreen;
}

QString shortTicketId(const QString& id, int length) {
  return QStringLiteral("#") + id.left(length);
}

TicketBadge::TicketBadge(const QString& text, QColor color, QWidget* parent)
    : TicketBadge(text, color, Look::tinted, {}, parent) {}

TicketBadge::TicketBadge(const QString& text, QColor color, Look look, const QString& glyph, QWidget* parent)
    : QWidget(parent), text_(text), color_(color), look_(look), glyph_(glyph) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(text);
}

// Look and glyph stay as constructed. The size policy is fixed and the width follows the text, so
// the layout must be told as well as the painter.
void TicketBadge::setBadge(const QString& text, QColor color) {
  text_ = text;
  color_ = color;
  setAccessibleName(text);
  updateGeometry();
  update();
}

QSize TicketBadge::sizeHint() const {
  const QFontMetrics fm(ticketBadgeFont());
  const int glyph = glyph_.isEmpty() ? 0 : kTicketBadgeGlyph + 4;
  // 7 px of padding at each side, plus 12 + 4 for a glyph and its gap: a 40 px text needs 54 px
  // without a glyph and 70 px with one. The offsets in paintEvent must match these.
  return {fm.horizontalAdvance(text_) + glyph + 14,
          std::max(fm.height(), glyph_.isEmpty() ? 0 : kTicketBadgeGlyph) + 6};
}

void TicketBadge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Half a pixel in, the 1 px border of the tinted look covers whole pixels and stays sharp.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QColor textColor = color_;
  if (look_ == Look::filled) {
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    textColor = Qt::white;
  } else {
    QColor fill = color_;
    fill.setAlphaF(0.2);
    QColor border = color_;
    border.setAlphaF(0.4);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
  }
  p.drawRoundedRect(box, 6, 6);
  QRect textBox = rect();
  if (!glyph_.isEmpty()) {
    paintSupportIcon(p, QRectF(7, (height() - kTicketBadgeGlyph) / 2.0, kTicketBadgeGlyph, kTicketBadgeGlyph), glyph_,
                     textColor);
    textBox.setLeft(7 + kTicketBadgeGlyph + 4);
    // In the 70 px example the text box runs from 23 to 62, exactly the 40 px measured, because
    // QRect's right edge is inclusive.
    textBox.setRight(rect().right() - 7);
  }
  p.setPen(textColor);
  p.setFont(ticketBadgeFont());
  p.drawText(textBox, Qt::AlignCenter, text_);
}

TicketHeader::TicketHeader(const SupportTicketEntity& ticket, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent) {
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 8, 16, 8);
  row->setSpacing(8);

  auto* back = new QToolButton(this);
  back->setObjectName(QStringLiteral("ticket_back"));
  BackNavigation::markBackButton(back);
  back->setAccessibleName(QStringLiteral("Back"));
  back->setAutoRaise(true);
  back->setFixedSize(40, 40);
  auto* arrow = new SupportIconView(
      QStringLiteral("arrow_back"), 22, [](const auto&) { return QColor(Qt::white); }, back);
  // Centres the 22 px arrow in the 40 px button: (40 - 22) / 2 = 9.
  arrow->move(9, 9);
  connect(back, &QToolButton::clicked, this, [onBack = std::move(onBack)] {
    // Calling an empty std::function would throw, so without a back action the click does nothing.
    if (onBack) onBack();
  });
  row->addWidget(back);

  auto* column = new QVBoxLayout;
  column->setSpacing(4);
  subject_ = new ThemedLabel({}, [](const auto&) { return AppFonts::titleLarge(Qt::white).withWeight(600); });
  subject_->setElided(true);
  column->addWidget(subject_);
  auto* badges = new QHBoxLayout;
  badges->setSpacing(6);
  status_ = new TicketBadge({}, {}, this);
  priority_ = new TicketBadge({}, {}, this);
  shortId_ = new ThemedLabel({}, [](const auto&) { return AppFonts::bodySmall(QColor(255, 255, 255, 178)); });
  badges->addWidget(status_);
  badges->addWidget(priority_);
  badges->addWidget(shortId_);
  badges->addStretch(1);
  column->addLayout(badges);
  row->addLayout(column, 1);
  setTicket(ticket);
}

void TicketHeader::setTicket(const SupportTicketEntity& ticket) {
  subject_->setText(ticket.subject);
  // The label is elided on one line, so the tool tip carries the whole subject.
  setPlainToolTip(subject_, ticket.subject);
  status_->setBadge(ticketStatusWireName(ticket.status), ticketStatusColor(ticket.status));
  priority_->setBadge(ticketImportanceWireName(ticket.importance), ticketImportanceColor(ticket.importance));
  shortId_->setText(shortTicketId(ticket.id, 6));
}

void TicketHeader::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient gradient(QPointF(0, 0), QPointF(width(), height()));
  gradient.setColorAt(0, QColor(0x1C, 0x26, 0x33));
  gradient.setColorAt(1, QColor(0x12, 0x19, 0x22));
  p.fillRect(rect(), gradient);
  // A soft shadow under the bar.
  QLinearGradient shadow(QPointF(0, height() - 3), QPointF(0, height()));
  shadow.setColorAt(0, QColor(0, 0, 0, 0));
  shadow.setColorAt(1, QColor(0, 0, 0, 90));
  // The shadow lies inside the bar's own last 3 px, so it must be painted after the background or
  // it would be covered.
  p.fillRect(QRect(0, height() - 3, width(), 3), shadow);
}

}  // namespace qv

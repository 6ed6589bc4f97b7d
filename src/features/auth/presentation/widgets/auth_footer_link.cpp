/*
 * Paints two texts in different fonts and colours as one centred line, on top of QAbstractButton,
 * which supplies the pressing and the clicked signal. The size hint and the painting measure with
 * the same two font helpers, so a font changed there changes both.
 */
#include "features/auth/presentation/widgets/auth_footer_link.h"

#include <QFontMetrics>
#include <QPainter>

#include "core/theme/app_fonts.h"
#include "features/auth/presentation/widgets/auth_palette.h"

namespace qv {

AuthFooterLink::AuthFooterLink(const QString& question, const QString& link, QWidget* parent)
    : QAbstractButton(parent), question_(question), link_(link) {
  // Painting uses the two parts, not this text; it gives the button a name for assistive tools.
  setText(question + link);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QFont AuthFooterLink::questionFont() const {
  return AppFonts::bodyMedium(AuthPalette::grey()).font();
}
QFont AuthFooterLink::linkFont() const {
  // Only the font is taken from the style. The link's colour is chosen in paintEvent.
  return AppFonts::inter(AuthPalette::text(), 700, 14).font();
}

QSize AuthFooterLink::sizeHint() const {
  const int w =
      QFontMetrics(questionFont()).horizontalAdvance(question_) + QFontMetrics(linkFont()).horizontalAdvance(link_);
  return QSize(w + 24, 40);
}

void AuthFooterLink::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int questionWidth = QFontMetrics(questionFont()).horizontalAdvance(question_);
  const int linkWidth = QFontMetrics(linkFont()).horizontalAdvance(link_);
  // With a width of 300, a question of 120 and a link of 60, the question starts at 60 and the
  // link at 180. In a widget too narrow for both, x is negative and the two ends are cut alike.
  int x = (width() - questionWidth - linkWidth) / 2;
  painter.setFont(questionFont());
  painter.setPen(AuthPalette::grey());
  painter.drawText(QRect(x, 0, questionWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, question_);
  x += questionWidth;
  painter.setFont(linkFont());
  painter.setPen(isDown() ? AuthPalette::accent() : AuthPalette::navy());
  // drawText clips to its rectangle, so 2 px are added for a last glyph that reaches past its
  // measured advance.
  painter.drawText(QRect(x, 0, linkWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, link_);
}

}  // namespace qv

/*
 * Builds the minus button, the line edit and the plus button in one row and paints the accent line
 * beneath them. Clicks on the buttons come out as the row's own signals, and the text is left
 * unchanged, so whoever listens has to write the new value into the edit. The placeholder colour
 * is kept in step with the theme by followTheme and by palette and style changes, which both end
 * in applyPlaceholderColour.
 */
#include "features/forex/presentation/widgets/mt5_step_row.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

#include "core/theme/global_theme_extensions.h"
#include "core/theme/theme_follow.h"

namespace qv {

namespace {

const QColor kStepRowBlue(0x1A, 0x73, 0xE8);

// A round minus or plus button drawn in blue.
class Mt5StepButton : public QAbstractButton {
 public:
  // Focus comes by Tab only, so clicking a button does not take the focus from the line edit.
  Mt5StepButton(bool plus, QWidget* parent = nullptr) : QAbstractButton(parent), plus_(plus) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);  // repaints on entering and leaving
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(36, 36);
    setAccessibleName(plus ? QStringLiteral("Plus one pip") : QStringLiteral("Minus one pip"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 36 px button leaves a 32 px circle centred on (18, 18); with arms of 7 px the strokes
    // run from 11 to 25.
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    if (isDown() || underMouse()) {
      QColor tint = kStepRowBlue;
      tint.setAlphaF(isDown() ? 0.16 : 0.08);
      p.setPen(Qt::NoPen);
      p.setBrush(tint);
      p.drawEllipse(box);
    }
    p.setPen(QPen(kStepRowBlue, 2, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = box.center();
    const qreal arm = 7;
    p.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
    if (plus_) p.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
  }

 private:
  bool plus_;
};

}  // namespace

Mt5StepRow::Mt5StepRow(const QColor& accent, const QString& hint, Underline underline, QWidget* parent)
    : QWidget(parent), accent_(accent), underline_(underline) {
  auto* row = new QHBoxLayout(this);
  // The 2 px at the bottom keep the children off the underline, which is 1.5 px wide by default.
  row->setContentsMargins(0, 0, 0, 2);
  row->setSpacing(2);
  minus_ = new Mt5StepButton(false);
  plus_ = new Mt5StepButton(true);
  edit_ = new QLineEdit;
  edit_->setAlignment(Qt::AlignCenter);
  edit_->setPlaceholderText(hint);
  // Decimal figures only: a price has no sign.
  edit_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  edit_->setFrame(false);
  edit_->setStyleSheet(
      QStringLiteral("QLineEdit { border: none; background: transparent; padding: 6px 2px; "
                     "font-size: 15px; font-weight: 700; }"));
  followTheme(this, [this] { applyPlaceholderColour(); });
  row->addWidget(minus_);
  row->addWidget(edit_, 1);
  row->addWidget(plus_);
  connect(minus_, &QAbstractButton::clicked, this, &Mt5StepRow::minusClicked);
  connect(plus_, &QAbstractButton::clicked, this, &Mt5StepRow::plusClicked);
}

// The opacity replaces any alpha the accent colour already has; the two are not multiplied.
QColor Mt5StepRow::underlineColor() const {
  QColor c = accent_;
  c.setAlphaF(underline_.opacity);
  return c;
}

// The line sits on the bottom edge: in a row 42 px high, a 1.5 px line covers 40.5 to 42.
void Mt5StepRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(QRectF(0, height() - underline_.width, width(), underline_.width), underlineColor());
}

void Mt5StepRow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) applyPlaceholderColour();
  QWidget::changeEvent(event);
}

// The colour is set on the edit's palette and not on the row's. Returning early when it already
// matches keeps repeated palette and style events from setting the palette again each time.
void Mt5StepRow::applyPlaceholderColour() {
  GlobalThemeExtensions t(this);
  QPalette p = edit_->palette();
  if (p.color(QPalette::PlaceholderText) == t.textTertiary()) return;
  p.setColor(QPalette::PlaceholderText, t.textTertiary());
  edit_->setPalette(p);
}

}  // namespace qv

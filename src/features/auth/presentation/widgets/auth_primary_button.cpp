/*
 * Paints a pill button whose look and readiness follow from two flags, loading and action enabled.
 * Both setters store their flag and call refresh, which sets the widget's enabled state, shows or
 * hides the spinner, places it and asks for a repaint. The spinner is a child widget that draws
 * itself, so paintEvent only leaves room for it and draws the text.
 */
#include "features/auth/presentation/widgets/auth_primary_button.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "core/theme/app_fonts.h"
#include "core/widgets/circular_progress_indicator.h"
#include "features/auth/presentation/widgets/auth_palette.h"

namespace qv {

namespace {
constexpr int kHeight = 56;
constexpr int kSpinner = 18;
constexpr int kGap = 10;
}  // namespace

AuthPrimaryButton::AuthPrimaryButton(const QString& label, const QString& loadingLabel, QWidget* parent)
    : QAbstractButton(parent), loadingLabel_(loadingLabel) {
  setText(label);
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  setFont(AppFonts::inter(Qt::white, 600, 16, 0.2).font());
  spinner_ = new CircularProgressIndicator(kSpinner, 2.0, this);
  spinner_->setColor(QColor(Qt::white));
  spinner_->hide();
  refresh();
}

void AuthPrimaryButton::setLoading(bool loading) {
  if (loading_ == loading) return;
  loading_ = loading;
  refresh();
}

// A change made while loading is only remembered: the button stays disabled until loading ends and
// then takes the latest value.
void AuthPrimaryButton::setActionEnabled(bool enabled) {
  if (actionEnabled_ == enabled) return;
  actionEnabled_ = enabled;
  refresh();
}

QString AuthPrimaryButton::shownText() const {
  return loading_ ? loadingLabel_ : text();
}

QSize AuthPrimaryButton::sizeHint() const {
  return QSize(320, kHeight);
}
QSize AuthPrimaryButton::minimumSizeHint() const {
  return QSize(120, kHeight);
}

// The enabled state is worked out anew here, so a direct setEnabled call from outside lasts only
// until the next change of a flag.
void AuthPrimaryButton::refresh() {
  // The widget's own enabled state is what keeps presses and keys out.
  setEnabled(acceptsPress());
  spinner_->setVisible(loading_);
  // The handler never reads its event, so null is fine here.
  resizeEvent(nullptr);
  update();
}

void AuthPrimaryButton::resizeEvent(QResizeEvent*) {
  // Spinner, gap and loading label are centred as one group. At a width of 320 with a label of 80,
  // the total is 18 + 80 + 10 = 108, so the spinner sits at x = 106. With no loading label it is
  // centred alone.
  const int labelWidth = loadingLabel_.isEmpty() ? 0 : QFontMetrics(font()).horizontalAdvance(loadingLabel_) + kGap;
  const int total = kSpinner + labelWidth;
  spinner_->move((width() - total) / 2, (height() - kSpinner) / 2);
}

void AuthPrimaryButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor fill = AuthPalette::accent();
  QColor ink = Qt::white;
  // Loading is tested first, since a loading button is disabled too and would otherwise turn grey
  // whenever its action is also off.
  if (loading_) {
    fill = AuthPalette::withAlpha(fill, 0.85);
  } else if (!actionEnabled_) {
    fill = AuthPalette::line();
    ink = AuthPalette::grey();
  } else if (isDown()) {
    fill = fill.darker(110);
  }
  QPainterPath pill;
  pill.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
  painter.fillPath(pill, fill);
  painter.setPen(ink);
  painter.setFont(font());
  if (loading_) {
    if (!loadingLabel_.isEmpty()) {
      // Starts from the spinner's place, so the text follows what resizeEvent worked out. The box
      // runs past the right edge, which does no harm to left-aligned text.
      const QRect textBox(spinner_->geometry().right() + kGap, 0, width(), height());
      painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, loadingLabel_);
    }
    return;
  }
  painter.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace qv

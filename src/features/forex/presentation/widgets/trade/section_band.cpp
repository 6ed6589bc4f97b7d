/*
 * Paints a section's header band and lays out the controls at its right end. The label and dot are
 * painted directly, while the controls are child widgets in a layout that begins with a stretch.
 * The label has no place in that layout, so each paint looks up where the controls start and cuts
 * the label there. The two private button classes paint themselves with the same text and icon
 * helpers as the rest of the list.
 */
#include "features/forex/presentation/widgets/trade/section_band.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QtMath>

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/global_theme_extensions.h"
#include "core/widgets/qv_icons.h"
#include "features/forex/presentation/widgets/trade/band_button.h"
#include "features/forex/presentation/widgets/trade/mt5_text_run.h"

namespace qv {

namespace {

constexpr int kPadH = 16;
constexpr int kIconBox = 28;
constexpr int kIconSize = 20;

// The band's "more" action: three dots, a round tint under the pointer.
class MoreButton : public BandButton {
 public:
  explicit MoreButton(QWidget* parent) : BandButton(parent) {
    setFixedSize(kIconBox, kIconBox);
    setToolTip(QStringLiteral("More"));
    setAccessibleName(QStringLiteral("More"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const GlobalThemeExtensions t(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintStateTint(p, t.textSecondary(), 0.10, 0.18, QRectF(rect()));
    // Centres the icon in its larger box: (28 - 20) / 2 = 4 px on each side.
    const qreal inset = (kIconBox - kIconSize) / 2.0;
    QvIcons::paint(p, QRectF(rect()).adjusted(inset, inset, -inset, -inset), QStringLiteral("more_horiz"),
                   t.textSecondary());
  }
};

// A text action of the band: its label in small bold blue, underlined under the pointer.
class BandTextAction : public BandButton {
 public:
  BandTextAction(const QString& text, QWidget* parent) : BandButton(parent) {
    setText(text);
    setAccessibleName(text);
    // The 8 px are the 4 px margins that paintEvent leaves at each side. Rounding the width up
    // keeps the label from being a fraction too wide and cut with "…".
    setFixedSize(qCeil(run().width()) + 8, 24);
  }

 protected:
  Mt5TextRun run() const { return {text(), QColor::fromRgba(SectionBand::kActionBlue), 11.5, 700}; }

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Mt5TextRun label = run();
    const qreal top = (height() - mt5LineBox({label}).height) / 2;
    drawMt5Line(p, top, 4, width() - 4, {label});
    // Keyboard focus shows the same underline, so the action can also be found without a pointer.
    if (underMouse() || hasKeyboardFocus()) {
      p.fillRect(QRectF(4, height() - 4, width() - 8, 1), label.color);
    }
  }
};

}  // namespace

SectionBand::SectionBand(QString label, std::function<void()> onMore, QWidget* parent)
    : QWidget(parent), label_(std::move(label)) {
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(0, 0, kPadH, 0);
  row_->setSpacing(8);
  row_->addStretch(1);
  if (onMore) {
    // The right margin shrinks by the icon's inset, 16 - 4 = 12, so the dots rather than their
    // invisible box end at the band's normal padding.
    row_->setContentsMargins(0, 0, kPadH - (kIconBox - kIconSize) / 2, 0);
    row_->addWidget(more_ = new MoreButton(this));
    more_->setObjectName(QStringLiteral("sectionMore"));
    connect(more_, &QAbstractButton::clicked, this, [action = std::move(onMore)] { action(); });
  }
  connect(&AppThemeHost::instance(), &AppThemeHost::themeChanged, this, qOverload<>(&QWidget::update));
}

void SectionBand::setLabel(QString label) {
  if (label_ == label) return;
  label_ = std::move(label);
  update();
}

void SectionBand::setDot(std::optional<QColor> color) {
  if (dot_ == color) return;
  dot_ = color;
  update();
}

void SectionBand::addTrailing(QWidget* widget) {
  // Successive widgets line up from left to right in the order they are added, with the "more"
  // button staying last.
  row_->insertWidget(more_ ? row_->indexOf(more_) : row_->count(), widget, 0, Qt::AlignVCenter);
}

QAbstractButton* SectionBand::addTextAction(const QString& text, std::function<void()> action) {
  auto* button = new BandTextAction(text, this);
  connect(button, &QAbstractButton::clicked, this, [action = std::move(action)] {
    // An empty action is allowed: the button shows but a click does nothing.
    if (action) action();
  });
  addTrailing(button);
  return button;
}

void SectionBand::setBandHeight(int height) {
  // Kept as well as applied, because sizeHint reports height_ and would otherwise still give the
  // default.
  height_ = height;
  setFixedHeight(height);
  updateGeometry();
}

void SectionBand::paintEvent(QPaintEvent*) {
  const GlobalThemeExtensions t(this);
  QPainter p(this);
  // The background goes first, or it would cover the hairlines.
  p.fillRect(rect(), t.cardBackground());
  p.fillRect(QRect(0, 0, width(), 1), t.dividerColor());
  p.fillRect(QRect(0, height() - 1, width(), 1), t.dividerColor());
  qreal left = kPadH;
  if (dot_) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(*dot_);
    p.drawEllipse(QRectF(left, (height() - kDotSize) / 2.0, kDotSize, kDotSize));
    // With a dot the label starts at 16 + 6 + 8 = 30 instead of 16.
    left += kDotSize + 8;
  }
  // The label ends where the first visible widget at the right begins.
  qreal right = width() - kPadH;
  for (int i = 0; i < row_->count(); ++i) {
    QWidget* w = row_->itemAt(i)->widget();
    // The stretch has no widget and is skipped, as are hidden widgets, whose space the label may
    // use. In a band 400 wide with just the "more" button, that button starts at 400 - 12 - 28 =
    // 360, so the label ends by 356.
    if (w && !w->isHidden()) right = std::min<qreal>(right, w->geometry().left() - 4);
  }
  const Mt5TextRun run{label_, t.textSecondary(), 12, 700};
  const qreal top = (height() - mt5LineBox({run}).height) / 2;
  drawMt5Line(p, top, left, right, {run});
}

}  // namespace qv

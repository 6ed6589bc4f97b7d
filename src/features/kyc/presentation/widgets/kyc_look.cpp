/*
 * Supplies the painting and layout the identity pages build on. The pill and the tinted surface
 * hold a colour function rather than a colour and call it with the current theme whenever they
 * need one. The flow layout measures and places its items with one shared routine, so the height
 * it reports matches the rows it makes. The scroll page nests a width-limited column in a padded
 * canvas; after the column is refilled while shown, settleColumn brings its size up to date.
 */
#include "features/kyc/presentation/widgets/kyc_look.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/theme/app_breakpoints.h"
#include "core/theme/global_theme_extensions.h"

namespace qv {

// Replaces the alpha the colour had; it does not multiply it.
QColor kycTint(QColor color, qreal alpha) {
  color.setAlphaF(alpha);
  return color;
}

// Leaves the painter with no pen, the fill as brush and smoothing on, so callers set their own pen
// before drawing text.
void paintKycRoundedFill(QPainter& painter, const QRectF& box, const QColor& fill, qreal radius) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(box, radius, radius);
}

KycPill::KycPill(const QString& text, KycColorFn color, qreal tintAlpha, QWidget* parent)
    : QWidget(parent), text_(text), color_(std::move(color)), tintAlpha_(tintAlpha) {
  setAccessibleName(text);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor KycPill::color() const {
  return color_(GlobalThemeExtensions(this));
}

QFont KycPill::pillFont() const {
  QFont f = GlobalThemeExtensions(this).labelS().font();
  f.setWeight(QFont::DemiBold);
  return f;
}

// Measured with the font that paintEvent draws with, plus 10 px at each side and 4 px above and
// below: text 60 wide and 14 high gives 80 by 22.
QSize KycPill::sizeHint() const {
  const QFontMetrics metrics(pillFont());
  return QSize(metrics.horizontalAdvance(text_) + 20, metrics.height() + 8);
}

void KycPill::paintEvent(QPaintEvent*) {
  const QColor c = color();
  QPainter painter(this);
  // Half the height as radius makes the ends half circles.
  paintKycRoundedFill(painter, QRectF(rect()), kycTint(c, tintAlpha_), height() / 2.0);
  painter.setPen(c);
  painter.setFont(pillFont());
  painter.drawText(rect(), Qt::AlignCenter, text_);
}

KycTintedSurface::KycTintedSurface(QWidget* content, KycColorFn color, QMargins padding, qreal radius, QWidget* parent)
    : AppSurface(content, padding, radius, parent), color_(std::move(color)) {}

QColor KycTintedSurface::defaultFill(const GlobalThemeExtensions& t) const {
  // The tint laid over the card colour, so the surface stays opaque.
  const QColor base = t.cardBackground();
  const QColor accent = color_(t);
  // The accent's share. With 0.07, a base channel of 1.0 and an accent channel of 0 mix to 0.93.
  const qreal a = t.isDarkMode() ? 0.14 : 0.07;
  return QColor::fromRgbF(base.redF() * (1 - a) + accent.redF() * a, base.greenF() * (1 - a) + accent.greenF() * a,
                          base.blueF() * (1 - a) + accent.blueF() * a);
}

QColor KycTintedSurface::defaultBorder(const GlobalThemeExtensions& t) const {
  return kycTint(color_(t), 0.35);
}

KycFlowLayout::KycFlowLayout(QWidget* parent, int spacing) : QLayout(parent), gap_(spacing) {
  setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, but the widgets in them belong to the parent widget.
KycFlowLayout::~KycFlowLayout() {
  qDeleteAll(items_);
}

void KycFlowLayout::addItem(QLayoutItem* item) {
  items_.append(item);
}

// Qt walks a layout until it gets null, so an index out of range must not fail.
QLayoutItem* KycFlowLayout::itemAt(int index) const {
  return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

// The caller owns the item it gets.
QLayoutItem* KycFlowLayout::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

// A dry run of arrange from the origin: nothing moves, only the height comes back.
int KycFlowLayout::heightForWidth(int width) const {
  return arrange(QRect(0, 0, width, 0), false);
}

// Room for the widest and the tallest item; the height for several rows comes from heightForWidth.
QSize KycFlowLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  return size;
}

void KycFlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

// Places items from the left and returns the height used. With width 100, gap 8 and three items of
// 40 by 20, the first two start at 0 and 48; the third would end at 136, so it goes to y 28 and
// the result is 48.
int KycFlowLayout::arrange(const QRect& rect, bool apply) const {
  int x = rect.x();
  int y = rect.y();
  int rowHeight = 0;
  for (QLayoutItem* item : items_) {
    // Hidden widgets take neither room nor a gap.
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    // The first item of a row never wraps, even when it is wider than the row. QRect::right() is
    // one less than the true edge, hence the + 1.
    if (x > rect.x() && x + hint.width() > rect.right() + 1) {
      x = rect.x();
      y += rowHeight + gap_;
      rowHeight = 0;
    }
    if (apply) item->setGeometry(QRect(QPoint(x, y), hint));
    x += hint.width() + gap_;
    rowHeight = std::max(rowHeight, hint.height());
  }
  return y + rowHeight - rect.y();
}

KycCentredScroll::KycCentredScroll(int maxWidth, QWidget* parent) : QScrollArea(parent) {
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* canvas = new QWidget;
  outer_ = new QVBoxLayout(canvas);
  auto* centred = new QHBoxLayout;
  // The side stretches of 0 get width only once the column has reached its maximum, which centres
  // it.
  centred->addStretch(0);
  column_ = new QWidget;
  column_->setMaximumWidth(maxWidth);
  column_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  centred->addWidget(column_, 1);
  centred->addStretch(0);
  outer_->addLayout(centred);
  // Takes the spare height, so a short column stays at the top.
  outer_->addStretch(1);
  columnLayout_ = new QVBoxLayout(column_);
  columnLayout_->setContentsMargins(0, 0, 0, 0);
  columnLayout_->setSpacing(16);
  setWidget(canvas);
  applyPadding();
}

void KycCentredScroll::clearColumn() {
  while (QLayoutItem* item = columnLayout_->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // Out of the page at once (a click handler inside it may still be running).
      widget->hide();
      // deleteLater waits for the event loop; without this the old widget would stay a child of
      // the column until then.
      widget->setParent(nullptr);
      widget->deleteLater();
    }
    delete item;
  }
}

void KycCentredScroll::settleColumn() {
  if (!column_->isVisible()) return;  // laid out when shown
  for (int i = 0; i < columnLayout_->count(); ++i) {
    QWidget* widget = columnLayout_->itemAt(i)->widget();
    // New widgets count as hidden until first shown. Those hidden by an explicit call carry the
    // attribute as well and stay hidden.
    if (widget && !(widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide))) widget->show();
  }
  // Inner layout first, since the outer one measures the column by it.
  columnLayout_->activate();
  outer_->activate();
  QEvent request(QEvent::LayoutRequest);
  QCoreApplication::sendEvent(this, &request);  // the scroll area sizes its canvas again
}

// The padding follows the width, so it is set again on every resize and show.
void KycCentredScroll::applyPadding() {
  outer_->setContentsMargins(AppBreakpoints::pagePadding(this));
}

void KycCentredScroll::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  applyPadding();
}

void KycCentredScroll::showEvent(QShowEvent* event) {
  QScrollArea::showEvent(event);
  applyPadding();
}

}  // namespace qv

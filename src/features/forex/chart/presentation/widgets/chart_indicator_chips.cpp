/*
 * Lays a strip of chips out once in unscrolled content coordinates and paints it into a pixmap,
 * which is then copied on each paint until something invalidates it. Hit testing, scroll limits
 * and painting share the same rectangles and the one scroll offset, so new labels have to go
 * through relayout before those rectangles are used again. A press remembers the chip under it,
 * and the release runs that chip's callback if it lands on the same chip.
 */
#include "features/forex/chart/presentation/widgets/chart_indicator_chips.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "core/theme/app_fonts.h"
#include "core/widgets/qv_icons.h"
#include "features/forex/chart/domain/indicators/chart_indicator_catalog.h"

namespace qv {

namespace {

constexpr double kIconSize = 13;
constexpr double kPadding = 8;
constexpr double kIconGap = 4;

// Shared by relayout, which measures with it, and paintChips, which draws with it; if the two
// differed, labels would not fit their chips. The white is dropped because just the font is taken.
QFont chipFont() {
  return AppFonts::inter(Qt::white, 700, 11).font();
}

}  // namespace

ChartIndicatorChipRow::ChartIndicatorChipRow(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedHeight(kHeight);
  relayout();
}

void ChartIndicatorChipRow::setIndicatorIds(const QStringList& ids) {
  QStringList known;
  QStringList labels;
  for (const QString& id : ids) {
    // An unknown id is left out of both lists together, so ids_[i] and labels_[i] stay the same
    // study.
    if (const ChartIndicatorSpec* spec = ChartIndicatorCatalog::byId(id)) {
      known.append(id);
      labels.append(spec->shortLabel);
    }
  }
  if (known == ids_ && labels == labels_) return;
  ids_ = std::move(known);
  labels_ = std::move(labels);
  relayout();
}

void ChartIndicatorChipRow::relayout() {
  const QFontMetricsF metrics(chipFont());
  rects_.clear();
  double x = 0;
  const auto add = [&](const QString& text) {
    // One width formula serves both chip kinds, with the icon before the text or after it. A 30 px
    // label gives 8 + 13 + 4 + 30 + 8 = 63, so the following chip starts at 67.
    const double w = kPadding + kIconSize + kIconGap + metrics.horizontalAdvance(text) + kPadding;
    rects_.append(QRectF(x, 0, w, kHeight));
    x += w + kGap;
  };
  add(QStringLiteral("Indicators"));
  for (const QString& label : labels_) add(label);
  // Fewer chips may put the old offset past the new end; a zero step clamps it again.
  scrollBy(0);
  // Still needed after scrollBy, which returns early when the offset did not move.
  invalidate();
}

void ChartIndicatorChipRow::invalidate() {
  // A null pixmap is what tells paintEvent to draw the chips again.
  cache_ = QPixmap();
  update();
}

double ChartIndicatorChipRow::contentWidth() const {
  return rects_.isEmpty() ? 0 : rects_.last().right();
}

void ChartIndicatorChipRow::scrollBy(double dx) {
  // With 500 px of chips in a 300 px row the range is 0 to 200, so 180 + 40 stops at 200. The
  // inner max keeps the upper bound from going below zero, which std::clamp requires.
  const double scroll = std::clamp(scroll_ + dx, 0.0, std::max(contentWidth() - width(), 0.0));
  if (scroll == scroll_) return;
  scroll_ = scroll;
  invalidate();
}

std::optional<int> ChartIndicatorChipRow::chipAt(QPointF point) const {
  // The point arrives in widget coordinates; adding the offset brings it into those of the
  // rectangles. A point in a gap matches no chip.
  const QPointF content = point + QPointF(scroll_, 0);
  for (int i = 0; i < rects_.size(); ++i) {
    if (rects_[i].contains(content)) return i;
  }
  return std::nullopt;
}

void ChartIndicatorChipRow::activate(int chip) {
  if (chip == 0) {
    if (onIndicators) onIndicators();
  } else if (chip > 0 && chip <= ids_.size() && onRemove) {
    // Chip 0 is the lead chip, so chip 1 stands for ids_[0].
    onRemove(ids_[chip - 1]);
  }
}

void ChartIndicatorChipRow::paintEvent(QPaintEvent*) {
  if (cache_.isNull() && width() > 0) {
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels, 600 for a 300 px row at ratio 2, so text stays sharp.
    cache_ = QPixmap(size() * ratio);
    cache_.setDevicePixelRatio(ratio);
    cache_.fill(Qt::transparent);
    QPainter chips(&cache_);
    paintChips(chips);
  }
  QPainter painter(this);
  painter.drawPixmap(0, 0, cache_);
}

void ChartIndicatorChipRow::paintChips(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(-scroll_, 0);
  painter.setFont(chipFont());
  const QColor accent = QColor::fromRgba(kAccent);
  for (int i = 0; i < rects_.size(); ++i) {
    const QRectF r = rects_[i];
    if (r.right() < scroll_ || r.left() > scroll_ + width()) continue;
    const bool lead = i == 0;
    QColor fill = lead ? accent : QColor(0, 0, 0);
    fill.setAlphaF(lead ? 0.14f : 0.55f);
    if (lead) {
      // The light tint sits on white so it reads on both backgrounds.
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(255, 255, 255, 235));
      painter.drawRoundedRect(r, kHeight / 2.0, kHeight / 2.0);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(r, kHeight / 2.0, kHeight / 2.0);
    const QColor ink = lead ? accent : QColor(Qt::white);
    const QRectF icon(r.left() + kPadding, r.center().y() - kIconSize / 2, kIconSize, kIconSize);
    painter.setPen(ink);
    if (lead) {
      QvIcons::paint(painter, icon, QStringLiteral("functions"), ink);
      painter.drawText(QRectF(icon.right() + kIconGap, r.top(), r.width(), r.height()), Qt::AlignVCenter,
                       QStringLiteral("Indicators"));
    } else {
      painter.drawText(QRectF(r.left() + kPadding, r.top(), r.width(), r.height()), Qt::AlignVCenter, labels_[i - 1]);
      QColor close = ink;
      close.setAlphaF(0.85f);
      QvIcons::paint(painter, QRectF(r.right() - kPadding - kIconSize, icon.top(), kIconSize, kIconSize),
                     QStringLiteral("close"), close);
    }
  }
}

void ChartIndicatorChipRow::mousePressEvent(QMouseEvent* event) {
  // Only the primary button taps a chip: a right click must not remove a study.
  pressed_ = event->button() == Qt::LeftButton ? chipAt(event->position()) : std::nullopt;
  // Beside the chips the press belongs to the chart below.
  if (!pressed_) event->ignore();
}

void ChartIndicatorChipRow::mouseReleaseEvent(QMouseEvent* event) {
  // A release whose press the row passed on ends that gesture on the chart:
  // taken here, a level drag begun beside the chips would never end.
  const auto pressed = event->button() == Qt::LeftButton ? std::exchange(pressed_, std::nullopt) : std::nullopt;
  if (!pressed) {
    event->ignore();
    return;
  }
  // Sliding to another chip or off the row before the release cancels the tap.
  if (chipAt(event->position()) == pressed) activate(*pressed);
}

void ChartIndicatorChipRow::wheelEvent(QWheelEvent* event) {
  if (contentWidth() <= width()) {
    event->ignore();  // nothing to scroll: the chart zooms
    return;
  }
  const QPoint delta = event->angleDelta();
  // One wheel notch is 120 units and moves 40 px; turning down gives -120 and so +40. A sideways
  // delta wins over a vertical one.
  scrollBy(-(delta.x() != 0 ? delta.x() : delta.y()) / 120.0 * 40);
}

void ChartIndicatorChipRow::resizeEvent(QResizeEvent*) {
  // A wider row lowers the largest offset, so it is clamped again; the pixmap has the old size and
  // is dropped even if the offset stays.
  scrollBy(0);
  invalidate();
}

void ChartIndicatorChipRow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) invalidate();
  QWidget::changeEvent(event);
}

}  // namespace qv

/*
 * Draws the hairline and icon of a sheet and assembles its tappable entries from them. Theme
 * colours are looked up at each paint rather than stored, so a repaint picks up the current theme.
 */
#include "features/forex/presentation/widgets/trade/mt5_sheet_parts.h"

#include <QHBoxLayout>
#include <QPainter>

#include "core/widgets/qv_icons.h"
#include "features/forex/presentation/widgets/trade/mt5_pressable_row.h"

namespace qv {

Mt5SheetLine::Mt5SheetLine(qreal opacity, QWidget* parent) : QWidget(parent), opacity_(opacity) {
  setFixedHeight(1);
}

void Mt5SheetLine::paintEvent(QPaintEvent*) {
  QColor c = GlobalThemeExtensions(this).borderColor();
  // Scales the theme's own alpha instead of replacing it: a border at 0.5 with opacity 0.5 is
  // drawn at 0.25.
  c.setAlphaF(c.alphaF() * opacity_);
  QPainter(this).fillRect(rect(), c);
}

Mt5SheetIcon::Mt5SheetIcon(QString name, std::optional<QColor> color, int size, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), color_(color), size_(size) {
  setFixedSize(size, size);
}

void Mt5SheetIcon::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QvIcons::paint(p, QRectF(0, 0, size_, size_), name_, color_.value_or(GlobalThemeExtensions(this).textPrimary()));
}

// The row is returned without a parent, so the caller must put it in a layout or own it.
Mt5PressableRow* makeMt5SheetEntry(const Mt5SheetEntry& entry) {
  auto* row = new Mt5PressableRow;
  row->setAccessibleName(entry.label);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(20, entry.verticalPad, 20, entry.verticalPad);
  line->setSpacing(16);
  // With an icon the label starts at 58 (20 + 22 + 16), without one at 20.
  if (!entry.icon.isEmpty()) line->addWidget(new Mt5SheetIcon(entry.icon, entry.iconColor, 22));
  auto* label = new ThemedLabel(entry.label, entry.style);
  label->setTextFormat(Qt::PlainText);
  line->addWidget(label, 1);
  row->setOnTap(entry.onTap);
  return row;
}

}  // namespace qv

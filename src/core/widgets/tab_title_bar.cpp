/*
 * Fills one row from left to right in the order of the calls. Leading blocks come first, and the
 * first tool closes that part through endLeading, which decides once where the free room goes; a
 * leading block added later would land right of the tools.
 */
#include "core/widgets/tab_title_bar.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/theme/app_breakpoints.h"

namespace qv {

TabTitleBar::TabTitleBar(TabTitleBarLook look, QWidget* parent) : QWidget(parent) {
  if (look.height > 0) setFixedHeight(look.height);
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(look.margins);
  row_->setSpacing(look.spacing);
}

QMargins TabTitleBar::paddedMargins(const QWidget* page, int vertical) {
  const QMargins pad = AppBreakpoints::pagePadding(page);
  // With a page padding of 16 at the sides and vertical 4, this gives 16 left, 12 right and 4
  // above and below.
  return QMargins(pad.left(), vertical, pad.right() - 4, vertical);
}

QVBoxLayout* TabTitleBar::titleColumn(QWidget* title, QWidget* second) {
  // Has no parent yet: it gets one when addLeading puts it in the row.
  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addStretch(1);
  column->addWidget(title);
  if (second) column->addWidget(second);
  column->addStretch(1);
  return column;
}

void TabTitleBar::addLeading(QWidget* block, int stretch, Qt::Alignment alignment) {
  row_->addWidget(block, stretch, alignment);
  leadingStretches_ = leadingStretches_ || stretch > 0;
}

void TabTitleBar::addLeading(QLayout* block, int stretch) {
  row_->addLayout(block, stretch);
  leadingStretches_ = leadingStretches_ || stretch > 0;
}

void TabTitleBar::endLeading() {
  if (leadingEnded_) return;
  leadingEnded_ = true;
  // Pushes the tools to the right end; a leading block with a stretch already does so.
  if (!leadingStretches_) row_->addStretch(1);
}

void TabTitleBar::addTrailing(QWidget* tool, Qt::Alignment alignment) {
  endLeading();
  row_->addWidget(tool, 0, alignment);
}

}  // namespace qv

/*
 * Wraps a column in a full-width holder that caps its width and centres it between two equal
 * stretches.
 */
#include "core/widgets/content_column.h"

#include <QHBoxLayout>
#include <QWidget>

namespace qv {

QWidget* centredContentColumn(QWidget* column, int maxWidth) {
  column->setMaximumWidth(maxWidth);
  auto* holder = new QWidget;
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  // The side stretches have factor 0 and the column 1, so the column grows first and only the
  // surplus goes to the sides: 120 each for a holder of 1000 and a cap of 760.
  row->addStretch(0);
  row->addWidget(column, 1);
  row->addStretch(0);
  return holder;
}

}  // namespace qv

/*
 * Stacks two themed labels in a column; later changes to the value go straight to the lower label.
 */
#include "core/widgets/qv_stat.h"

#include <QVBoxLayout>

#include "core/widgets/themed_label.h"

namespace qv {

QvStat::QvStat(const QString& label, const QString& value, double valueSize, QWidget* parent) : QWidget(parent) {
  label_ = new ThemedLabel(label, [](const GlobalThemeExtensions& t) {
    return t.textTheme().labelSmall.withSize(10.5).withLetterSpacing(0.4).withColor(t.textTertiary());
  });
  // `valueSize` is captured by copy because the style function is kept after the constructor
  // returns.
  value_ = new ThemedLabel(value, [valueSize](const GlobalThemeExtensions& t) {
    return t.textTheme().titleMedium.withSize(valueSize).withWeight(700).withColor(t.textPrimary());
  });
  value_->setElided(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(3);
  // Adding the labels to this widget's layout makes the widget their parent, which deletes them.
  column->addWidget(label_);
  column->addWidget(value_);
  // Never taller than the size hint, so label and value stay close together.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

void QvStat::setValue(const QString& value) {
  value_->setText(value);
}

}  // namespace qv

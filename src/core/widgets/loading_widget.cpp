/*
 * Stacks the spinner and the optional message in one column, with equal stretches above and below
 * keeping them in the vertical middle. An empty message creates no label, so message_ stays null
 * and the accessible name falls back to a fixed word.
 */
#include "core/widgets/loading_widget.h"

#include <QVBoxLayout>

#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/themed_label.h"

namespace qv {

LoadingWidget::LoadingWidget(const QString& message, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setSpacing(12);
  column->addStretch(1);
  spinner_ = new CircularProgressIndicator(28, 2.5);
  column->addWidget(spinner_, 0, Qt::AlignHCenter);
  if (!message.isEmpty()) {
    message_ = new ThemedLabel(message, [](const GlobalThemeExtensions& t) { return t.bodyM(); });
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    column->addWidget(message_);
  }
  column->addStretch(1);
  setAccessibleName(message.isEmpty() ? QStringLiteral("Loading") : message);
}

}  // namespace qv

/*
 * Shows a failure as a centred stack of icon, heading, message and retry button. The icon and
 * heading use fixed reds whatever the theme, while the message takes its style from the theme. The
 * button is present even when no retry function was given.
 */
#include "core/widgets/error_widget.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "core/widgets/qv_icon_view.h"
#include "core/widgets/themed_label.h"

namespace qv {

ErrorWidget::ErrorWidget(const QString& message, std::function<void()> onRetry, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(0);
  column->addStretch(1);
  column->addWidget(new QvIconView(QStringLiteral("error_outline"), 64,
                                   [](const GlobalThemeExtensions&) { return QColor(0xEF5350); }),
                    0, Qt::AlignHCenter);
  column->addSpacing(16);
  auto* title = new ThemedLabel(QStringLiteral("Error"), [](const GlobalThemeExtensions& t) {
    return t.textTheme().headlineSmall.withColor(QColor(0xD32F2F));
  });
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  column->addSpacing(8);
  message_ = new ThemedLabel(message, [](const GlobalThemeExtensions& t) { return t.textTheme().bodyMedium; });
  message_->setAlignment(Qt::AlignCenter);
  // Messages can be of any length, so they wrap instead of forcing the widget wider.
  message_->setWordWrap(true);
  column->addWidget(message_);
  column->addSpacing(24);
  retry_ = new QPushButton(QStringLiteral("Try Again"));
  retry_->setCursor(Qt::PointingHandCursor);
  connect(retry_, &QPushButton::clicked, this, [onRetry] {
    // Calling an empty std::function throws, so without a retry function the click does nothing.
    if (onRetry) onRetry();
  });
  column->addWidget(retry_, 0, Qt::AlignHCenter);
  column->addStretch(1);
}

}  // namespace qv

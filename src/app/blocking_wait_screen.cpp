#include "app/blocking_wait_screen.h"

#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/themed_label.h"
#include "features/auth/presentation/widgets/auth_logo_mark.h"

namespace qv {

BlockingWaitScreen::BlockingWaitScreen(const QString& text, QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);  // the theme's background over the whole window
  auto* column = new QVBoxLayout(this);
  column->setSpacing(16);
  column->addStretch(1);

  // The icon is optional: a build without it shows the spinner and text alone.
  const QPixmap icon = AuthLogoMark::assetImage(QStringLiteral("desktop_app_icon.png"));
  if (!icon.isNull()) {
    auto* image = new QLabel;
    image->setObjectName(QStringLiteral("waitScreenIcon"));
    image->setFixedSize(kIconSize, kIconSize);
    const qreal ratio = qGuiApp->devicePixelRatio();  // sharp on high-density screens
    QPixmap shown = icon.scaled(QSize(kIconSize, kIconSize) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    shown.setDevicePixelRatio(ratio);
    image->setPixmap(shown);
    image->setAlignment(Qt::AlignCenter);
    column->addWidget(image, 0, Qt::AlignHCenter);
  }
  column->addWidget(new CircularProgressIndicator, 0, Qt::AlignHCenter);
  text_ = new ThemedLabel(text, &GlobalThemeExtensions::bodyM);
  text_->setTextFormat(Qt::PlainText);
  text_->setAlignment(Qt::AlignCenter);
  column->addWidget(text_);
  column->addStretch(1);
  setAccessibleName(text);
}

QString BlockingWaitScreen::text() const {
  return text_->text();
}

}  // namespace qv

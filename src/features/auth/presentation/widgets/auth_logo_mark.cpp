/*
 * Loads a bundled image once, at construction, and scales it into a fixed square on each paint, or
 * draws an icon when neither file loads. The static loader also serves other widgets that draw the
 * same assets.
 */
#include "features/auth/presentation/widgets/auth_logo_mark.h"

#include <QGuiApplication>
#include <QPainter>

#include "core/widgets/qv_icons.h"
#include "features/auth/presentation/widgets/auth_palette.h"
#include "features/auth/presentation/widgets/fitted_image.h"

namespace qv {

AuthLogoMark::AuthLogoMark(int size, QWidget* parent) : QWidget(parent), size_(size) {
  setFixedSize(size, size);
  image_ = assetImage(QStringLiteral("logo_mark.png"));
  if (image_.isNull()) image_ = assetImage(QStringLiteral("logo.png"));
}

QPixmap AuthLogoMark::assetImage(const QString& relativePath) {
  const QString path = QStringLiteral(":/assets/images/") + relativePath;
  // The application's ratio is the highest of all its screens, so one dense screen is enough to
  // ask for the double-size file. If that file does not load, the ordinary one is used.
  if (qGuiApp && qGuiApp->devicePixelRatio() > 1.0) {
    const QString sharper = doubleSizePath(path);
    if (QPixmap image(sharper, imageFormatOf(sharper).constData()); !image.isNull()) return image;
  }
  return QPixmap(path, imageFormatOf(path).constData());
}

void AuthLogoMark::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF box(0, 0, size_, size_);
  if (!image_.isNull()) {
    // The source rectangle covers the whole pixmap, so either file size fills the same box.
    painter.drawPixmap(box, image_, image_.rect());
  } else {
    QvIcons::paint(painter, box, QStringLiteral("timeline"), AuthPalette::navy());
  }
}

}  // namespace qv

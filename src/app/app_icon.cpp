#include "app/app_icon.h"

#include <QFileInfo>

namespace qv {

QIcon appIcon() {
  QIcon icon;
  const auto add = [&icon](const QString& path, int size) {
    if (QFileInfo::exists(path)) icon.addFile(path, QSize(size, size));
  };
  for (const int size : {16, 24, 32, 48, 64, 128})
    add(QStringLiteral(":/assets/images/app_icon/%1.png").arg(size), size);
  add(QStringLiteral(":/assets/images/desktop_app_icon.png"), 256);
  return icon;
}

}  // namespace qv

#include "app/app_icon.h"

#include <QFileInfo>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <vector>

namespace qv {

namespace {

struct IconFile {
  int size;
  QString path;
};

// Reads a drawing only when a size of the icon is asked for. QIcon::addFile would
// decode every file at once at start-up, though most platforms ask for one size
// or none (the X11 one asks for all of them when a window first shows).
class BundledIconEngine : public QIconEngine {
 public:
  explicit BundledIconEngine(std::vector<IconFile> files) : files_(std::move(files)) {}

  QIconEngine* clone() const override { return new BundledIconEngine(files_); }
  QString key() const override { return QStringLiteral("qv.bundled"); }
  bool isNull() override { return files_.empty(); }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (const IconFile& file : files_) sizes.append(QSize(file.size, file.size));
    return sizes;
  }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int side = std::min({size.width(), size.height(), bestFor(size).size});
    return QSize(side, side);
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }

  // `size` is in device pixels (QIcon multiplies by the scale before asking).
  // The smallest drawing at least as large as asked (the small sizes are drawn
  // bolder, so they are not taken from the large one), scaled down to fit.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode, QIcon::State, qreal) override {
    if (files_.empty() || size.isEmpty()) return {};
    const IconFile& file = bestFor(size);
    // Read as PNG outright: a reader left to detect the format loads every image
    // format plugin installed to ask each one first.
    QImageReader reader(file.path, "png");
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    const int side = std::min({size.width(), size.height(), file.size});
    if (!image.isNull() && side < file.size)
      image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return QPixmap::fromImage(std::move(image));
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPixmap image = scaledPixmap(rect.size() * scale, mode, state, scale);
    if (!image.isNull()) painter->drawPixmap(rect, image);
  }

 private:
  const IconFile& bestFor(const QSize& wanted) const {
    const int side = std::min(wanted.width(), wanted.height());
    for (const IconFile& file : files_)
      if (file.size >= side) return file;
    return files_.back();
  }

  std::vector<IconFile> files_;  // smallest first
};

}  // namespace

QIcon appIcon() {
  std::vector<IconFile> files;
  const auto add = [&files](const QString& path, int size) {
    if (QFileInfo::exists(path)) files.push_back({size, path});
  };
  for (const int size : {16, 24, 32, 48, 64, 128})
    add(QStringLiteral(":/assets/images/app_icon/%1.png").arg(size), size);
  add(QStringLiteral(":/assets/images/desktop_app_icon.png"), 256);
  if (files.empty()) return {};
  return QIcon(new BundledIconEngine(std::move(files)));
}

}  // namespace qv

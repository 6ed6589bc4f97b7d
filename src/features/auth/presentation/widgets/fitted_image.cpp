#include "features/auth/presentation/widgets/fitted_image.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QThreadPool>
#include <QWidget>
#include <climits>
#include <cmath>

namespace qv {

namespace {

// Decoded widths are rounded up to this step.
constexpr int kStep = 64;

// A PNG's size from its header (signature, then the IHDR chunk: width and height,
// big-endian); empty when the bytes are not such a header.
QSize pngHeaderSize(const QByteArray& head) {
  static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
  if (head.size() < 24 || !head.startsWith(QByteArrayView(kSignature, 8)) || head.mid(12, 4) != "IHDR") return {};
  const auto word = [&head](int at) {
    quint32 value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | static_cast<uchar>(head[at + i]);
    return value;
  };
  const quint32 width = word(16);
  const quint32 height = word(20);
  if (width == 0 || height == 0 || width > INT_MAX || height > INT_MAX) return {};
  return QSize(static_cast<int>(width), static_cast<int>(height));
}

// A reader of `path` in the format its suffix names. Left to detect the format,
// Qt's reader loads every image format plugin installed to ask each one before
// its own PNG reader; told the format, it goes to that format's reader at once.
void readAsNamed(QImageReader& reader, const QString& path) {
  reader.setFileName(path);
  reader.setFormat(imageFormatOf(path));
  reader.setAutoDetectImageFormat(false);
}

QSize headerSize(const QString& path) {
  // A PNG's size is read from its header: a paint that only needs the size opens
  // no image reader.
  if (imageFormatOf(path) == "png") {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? pngHeaderSize(file.read(24)) : QSize();
  }
  QImageReader reader;
  readAsNamed(reader, path);
  return reader.canRead() ? reader.size() : QSize();
}

}  // namespace

QByteArray imageFormatOf(const QString& path) {
  return QFileInfo(path).suffix().toLower().toLatin1();
}

QString doubleSizePath(const QString& path) {
  QString sharper = path;
  const qsizetype dot = sharper.lastIndexOf(QLatin1Char('.'));
  return sharper.insert(dot < 0 ? sharper.size() : dot, QStringLiteral("@2x"));
}

FittedImage::FittedImage(QString path, QWidget* owner)
    : path_(std::move(path)), doublePath_(doubleSizePath(path_)), owner_(owner) {}

QSize FittedImage::storedSize() const {
  if (!storedRead_) {
    stored_ = headerSize(path_);
    storedRead_ = true;
  }
  return stored_;
}

const QPixmap& FittedImage::fitted(const QSizeF& box, qreal devicePixelRatio) {
  const QSize stored = storedSize();
  if (stored.isEmpty() || box.isEmpty()) return kept_;
  const QSizeF wanted = QSizeF(stored).scaled(box * devicePixelRatio, Qt::KeepAspectRatio);
  const int wantedWidth = std::max(1, static_cast<int>(std::ceil(wanted.width())));

  // Larger than the stored drawing: the double-size one, when there is one.
  QString source = path_;
  QSize sourceSize = stored;
  if (wantedWidth > stored.width()) {
    if (!doubleRead_) {
      double_ = headerSize(doublePath_);
      doubleRead_ = true;
    }
    if (!double_.isEmpty()) {
      source = doublePath_;
      sourceSize = double_;
    }
  }
  const int width = std::min(sourceSize.width(), (wantedWidth + kStep - 1) / kStep * kStep);
  // Kept when it has as many pixels as can be had and not a third more than needed.
  const int keptWidth = kept_.width();
  if (keptWidth >= std::min(wantedWidth, width) && keptWidth * 3 <= std::max(wantedWidth, width) * 4) return kept_;

  const QSize size(width, std::max(1, qRound(qreal(sourceSize.height()) * width / sourceSize.width())));
  if (source != pendingSource_ || size != pendingSize_) decode(source, size);
  return kept_;
}

void FittedImage::decode(const QString& source, QSize size) {
  pendingSource_ = source;
  pendingSize_ = size;
  const int generation = ++generation_;
  // The result goes back through the application object, which outlives every
  // worker (it waits for the pool when it ends); a widget gone by then is skipped.
  // Only the newest decoding is kept: the box may have changed while an older one ran.
  auto deliver = [this, owner = QPointer<QWidget>(owner_), generation](QImage image) {
    if (!owner || generation != generation_ || image.isNull()) return;  // a failed size stays pending: not tried again
    pendingSource_.clear();
    pendingSize_ = {};
    kept_ = QPixmap::fromImage(std::move(image));
    owner->update();
  };
  QThreadPool::globalInstance()->start([source, size, deliver = std::move(deliver)] {
    QImageReader reader;
    readAsNamed(reader, source);
    if (reader.size() != size) reader.setScaledSize(size);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [deliver, image = reader.read()]() mutable { deliver(std::move(image)); },
        Qt::QueuedConnection);
  });
}

}  // namespace qv

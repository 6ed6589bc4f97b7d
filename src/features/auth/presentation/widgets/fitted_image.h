#pragma once
// A bundled image decoded at the size it is drawn instead of the size it is
// stored: the 800 px hero drawn in a 530 px box holds 1.3 MB instead of 2.5 MB,
// and a pane that is never painted decodes nothing. Decoding runs on a worker
// thread, so the window's first frame does not wait for it: the image follows
// a few frames later.

#include <QPixmap>
#include <QSize>
#include <QString>

class QWidget;

namespace qv {

// The drawing at twice the size of the one at `path`: "<name>@2x.<ext>".
QString doubleSizePath(const QString& path);

// The format a bundled image's name gives ("png" for "logo.png"). Named, it spares
// Qt sniffing the data to guess; Qt still loads every image plugin library first
// (it asks each whether it reads the format before using its own decoder), so a
// size alone is read from the file's header instead (FittedImage::storedSize).
QByteArray imageFormatOf(const QString& path);

class FittedImage {
 public:
  // `path` is the image at its stored size; a drawing at twice that size may
  // stand beside it as "<name>@2x.<ext>" and is used for boxes it fits better.
  // `owner` draws the image and is repainted when a decoded one arrives.
  FittedImage(QString path, QWidget* owner);

  // The stored size (the shape to draw in), read from the file's header only;
  // empty when the image cannot be read.
  QSize storedSize() const;
  bool isNull() const { return storedSize().isEmpty(); }

  // The image fitted into `box` (logical pixels, aspect kept) at the screen's
  // `devicePixelRatio`, in device pixels, so that its size is at least the drawn
  // size: what is decoded so far (null at first). When the kept image has fewer
  // pixels than the box needs, or far more, a decoding at the new size starts
  // (sizes move in steps, so a window resized by hand decodes it a few times,
  // not on every frame).
  const QPixmap& fitted(const QSizeF& box, qreal devicePixelRatio);

  // How many pixels the kept image has (empty before the first decoding ends).
  QSize keptSize() const { return kept_.size(); }

 private:
  void decode(const QString& source, QSize size);

  QString path_;
  QString doublePath_;
  QWidget* owner_;
  mutable QSize stored_;
  mutable bool storedRead_ = false;
  QSize double_;
  bool doubleRead_ = false;
  QPixmap kept_;
  QString pendingSource_;
  QSize pendingSize_;
  int generation_ = 0;
};

}  // namespace qv

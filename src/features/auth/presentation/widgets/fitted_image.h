#pragma once
// A bundled image decoded at the size it is drawn instead of the size it is
// stored: the 800 px hero drawn in a 530 px box holds 1.1 MB instead of 2.5 MB,
// and a pane that is never painted decodes nothing.

#include <QPixmap>
#include <QSize>
#include <QString>

namespace qv {

class FittedImage {
 public:
  // `path` is the image at its stored size; a drawing at twice that size may
  // stand beside it as "<name>@2x.<ext>" and is used for boxes it fits better.
  explicit FittedImage(QString path);

  // The stored size (the shape to draw in), read from the file's header only;
  // empty when the image cannot be read.
  QSize storedSize() const;
  bool isNull() const { return storedSize().isEmpty(); }

  // The image fitted into `box` (logical pixels, aspect kept) at the screen's
  // `devicePixelRatio`, in device pixels, so that its size is at least the drawn
  // size. The decoded image is kept; it is decoded again only when a box needs
  // more pixels than it has or far fewer (sizes move in steps, so a window
  // resized by hand decodes it a few times, not on every frame). Null when the
  // image cannot be read.
  const QPixmap& fitted(const QSizeF& box, qreal devicePixelRatio);

  // How many pixels the kept image has (0 before the first fitted()).
  QSize keptSize() const { return kept_.size(); }

 private:
  QString path_;
  QString doublePath_;
  mutable QSize stored_;
  mutable bool storedRead_ = false;
  QSize double_;
  bool doubleRead_ = false;
  QPixmap kept_;
};

}  // namespace qv

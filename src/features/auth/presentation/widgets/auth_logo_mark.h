#pragma once
// The square logo mark: the logo mark image, else the logo image, else a navy
// chart-line icon of the same size.

#include <QPixmap>
#include <QWidget>

namespace qv {

class AuthLogoMark : public QWidget {
  Q_OBJECT
 public:
  explicit AuthLogoMark(int size, QWidget* parent = nullptr);

  // One of the app's bundled images (":/assets/images/<relativePath>"), its
  // double-size drawing on a high-density screen; null when it cannot be loaded.
  // Its size is in device pixels: callers draw it into a box of their own.
  static QPixmap assetImage(const QString& relativePath);
  bool usesImage() const { return !image_.isNull(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int size_;
  QPixmap image_;
};

}  // namespace qv

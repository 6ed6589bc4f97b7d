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

  // An image under the app's "assets/images" folder; null when it cannot be loaded.
  static QPixmap assetImage(const QString& relativePath);
  bool usesImage() const { return !image_.isNull(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int size_;
  QPixmap image_;
};

}  // namespace qv

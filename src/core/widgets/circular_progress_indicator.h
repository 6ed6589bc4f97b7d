#pragma once
// A spinning arc (or a fixed one for a known fraction), in the primary colour by default.

#include <QWidget>
#include <optional>

class QTimer;

namespace qv {

class CircularProgressIndicator : public QWidget {
  Q_OBJECT
 public:
  explicit CircularProgressIndicator(int size = 28, qreal strokeWidth = 2.5, QWidget* parent = nullptr);

  void setColor(std::optional<QColor> color);
  QColor resolvedColor() const;
  // A fraction 0..1 stops the spinning and shows that much of the circle.
  void setValue(std::optional<double> fraction);
  bool isSpinning() const;

  QSize sizeHint() const override { return QSize(size_, size_); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  int size_;
  qreal stroke_;
  std::optional<QColor> color_;
  std::optional<double> value_;
  QTimer* timer_;
  int phase_ = 0;
};

}  // namespace qv

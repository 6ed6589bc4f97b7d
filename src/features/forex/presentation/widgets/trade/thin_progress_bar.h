#pragma once
// The terminal's thin indeterminate progress line (1.5 px): a segment in the
// primary colour sweeps across a faint track while the bar is shown.

#include <QWidget>

class QTimer;

namespace qv {

class ThinProgressBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr qreal kThickness = 1.5;

  explicit ThinProgressBar(QWidget* parent = nullptr);

  QSize sizeHint() const override { return QSize(120, 2); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QTimer* sweep_;
  int phase_ = 0;  // 0..99, where the segment is
};

}  // namespace qv

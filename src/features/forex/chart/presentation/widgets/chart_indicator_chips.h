#pragma once
// The row of indicator chips over the chart: the "Indicators" chip that opens
// the picker, then one chip per active study with its short label and a close
// mark; a tap on a study's chip removes it. The row scrolls sideways (the mouse
// wheel) when it is wider than its place; a press beside the chips reaches the
// chart, and so does its release.

#include <QList>
#include <QPixmap>
#include <QRectF>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

namespace qv {

class ChartIndicatorChipRow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 24;
  static constexpr double kGap = 4;
  static constexpr QRgb kAccent = 0xFF1A73E8;

  explicit ChartIndicatorChipRow(QWidget* parent = nullptr);

  // The active ids; ids without a catalogue entry get no chip.
  void setIndicatorIds(const QStringList& ids);
  // The ids that have chips, in order.
  const QStringList& chipIds() const { return ids_; }

  // Chip 0 is "Indicators"; chip i + 1 is chipIds()[i]. In the row's content
  // coordinates (before the sideways scroll).
  const QList<QRectF>& chipRects() const { return rects_; }
  std::optional<int> chipAt(QPointF point) const;
  double contentWidth() const;
  double scrollOffset() const { return scroll_; }
  void scrollBy(double dx);
  // A chip's action, as a tap runs it.
  void activate(int chip);

  std::function<void()> onIndicators;
  std::function<void(const QString& id)> onRemove;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void relayout();
  void invalidate();
  // The chips drawn once per change: the row repaints with every chart frame under it.
  void paintChips(QPainter& painter);

  QStringList ids_;
  QStringList labels_;
  QList<QRectF> rects_;
  double scroll_ = 0;
  std::optional<int> pressed_;
  QPixmap cache_;
};

}  // namespace qv

#pragma once
// The chart's radial timeframe and tools wheel: a blue ring with the nine
// timeframes and four tools on it, over a layer that closes it on a tap outside.

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <optional>

#include "features/forex/chart/domain/forex_chart_interval.h"

namespace qv {

// The ring behind the wheel's slots: two circles filled even-odd with a soft
// shadow. The shadow is blurred once per colour and kept.
class RadialRingPainter {
 public:
  static constexpr QRgb kRingColor = 0xFF2B7FFF;
  static constexpr QRgb kShadowColor = 0x59000000;
  static constexpr double kElevation = 8;

  explicit RadialRingPainter(QColor color = QColor::fromRgba(kRingColor)) : color_(color) {}
  // Paints into a 232 × 232 box at the painter's origin.
  void paint(QPainter& painter);
  QColor color() const { return color_; }

 private:
  QColor color_;
  QImage shadow_;
};

class Mt5RadialWheel : public QWidget {
  Q_OBJECT
 public:
  explicit Mt5RadialWheel(QWidget* parent = nullptr);

  void setCurrent(const ForexChartInterval& current);
  void setCrosshairOn(bool on);
  void setHasIndicators(bool has);
  const ForexChartInterval& current() const { return current_; }

  std::function<void(const ForexChartInterval&)> onInterval;
  std::function<void()> onCrosshair;
  std::function<void()> onIndicators;
  std::function<void()> onReset;

  // A slot's action, as a tap on it runs it.
  void activate(int slot);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // The wheel drawn once per change: it repaints with every chart frame under it.
  void paintWheel(QPainter& painter);

  RadialRingPainter ring_;
  QPixmap cache_;
  ForexChartInterval current_ = ForexChartInterval::defaultInterval();
  bool crosshairOn_ = false;
  bool hasIndicators_ = false;
  std::optional<int> pressedSlot_;
};

// Covers the chart while the wheel is open; a tap that reaches it (outside the
// wheel's slots) closes the wheel.
class RadialWheelLayer : public QWidget {
  Q_OBJECT
 public:
  explicit RadialWheelLayer(QWidget* parent = nullptr);
  Mt5RadialWheel* wheel() const { return wheel_; }
  std::function<void()> onOutside;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Mt5RadialWheel* wheel_;
  bool pressed_ = false;
};

}  // namespace qv

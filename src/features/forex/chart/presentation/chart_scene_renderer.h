#pragma once
// The render step: draws a chart scene with plain QPainter calls. Pens and
// brushes are made once per colour and width and kept, so a repaint of an
// unchanged chart allocates nothing of its own.

#include <QBrush>
#include <QPen>
#include <vector>

class QPainter;

namespace qv {

class ChartScene;

class ChartSceneRenderer {
 public:
  void render(QPainter& painter, const ChartScene& scene);

 private:
  const QPen& pen(QColor color, double width);
  const QBrush& brush(QColor color);

  std::vector<QPen> pens_;
  std::vector<QBrush> brushes_;
};

}  // namespace qv

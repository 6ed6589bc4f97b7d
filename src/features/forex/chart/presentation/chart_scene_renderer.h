#pragma once
// The render step: draws a chart scene with plain QPainter calls. Pens, brushes
// and dash textures are made once per colour, width and pattern and kept. Lines
// up to 1 px wide go through Qt's thin-line stroker, one call per batch; wider
// ones of one batch are stroked together as one path of separate segments (Qt's
// wide stroker is slow per call and slower still with joins). Thin lines straight
// across or down (grid, guides, axes, crosshair), dashed or not, are filled on
// whole pixels, several times faster than Qt's antialiased thin lines.

#include <QBrush>
#include <QPainterPath>
#include <QPen>
#include <span>
#include <vector>

class QPainter;

namespace qv {

class ChartScene;
struct ChartOp;

class ChartSceneRenderer {
 public:
  void render(QPainter& painter, const ChartScene& scene);

 private:
  const QPen& pen(QColor color, double width, double dash = 0, double gap = 0, Qt::PenCapStyle cap = Qt::FlatCap);
  void drawLineBatch(QPainter& painter, const QPen& pen, std::span<const QLineF> lines);
  void drawPolyline(QPainter& painter, QColor color, double width, std::span<const QPointF> points);

  const QBrush& brush(QColor color);

  std::vector<QPen> pens_;
  std::vector<QBrush> brushes_;
  // Draws a thin line straight across or down on whole pixels; false for others.
  bool fillStraightLine(QPainter& painter, const ChartOp& op, const QLineF& line);
  void drawDashedLines(QPainter& painter, const ChartOp& op, std::span<const QLineF> lines);
  std::vector<QLineF> slanted_;
  QPainterPath batch_;
};

}  // namespace qv

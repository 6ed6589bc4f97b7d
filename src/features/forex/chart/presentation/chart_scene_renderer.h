#pragma once
// The render step: draws a chart scene with plain QPainter calls. Pens, brushes
// and dot images are made once per colour, width and size and kept, and every
// buffer keeps its capacity, so a frame allocates nothing once warm.
// - Lines and polylines are drawn as separate straight segments in drawLines
//   batches: for flat and square caps Qt fills each segment as a quad, many
//   times faster than its general stroker (a polyline's joins are covered by
//   square caps). Dashes are cut into such segments here, each line's pattern
//   starting at its own start.
// - Thin lines straight across or down (grid, guides, axes, crosshair), dashed or
//   not, are filled on whole pixels, several times faster than antialiased lines.
// - Dots are stamped from small images drawn once per colour, radius and eighth
//   pixel offset, instead of filling a curved path each.
// The chart's own painting keeps the scene's base layer as a picture and draws
// it again only when its primitives, the size or the background change; a frame
// that only moves the crosshair or the trade levels copies the picture and
// draws the top layer over it.

#include <QBrush>
#include <QImage>
#include <QPen>
#include <array>
#include <memory>
#include <span>
#include <vector>

#include "features/forex/chart/presentation/chart_scene.h"

class QPainter;

namespace qv {

class ChartSceneRenderer {
 public:
  // Draws every primitive of the scene, in order, over what is there.
  void render(QPainter& painter, const ChartScene& scene);
  // Paints the whole `size` area: the background and the base layer from the
  // kept picture (drawn again first when it differs), then the top layer.
  void renderLayered(QPainter& painter, const ChartScene& scene, QColor background, QSize size);
  // Times the base picture was drawn.
  int baseRenders() const { return baseRenders_; }

 private:
  // Dots land on eighths of a pixel: their edges then differ from a disc filled
  // in place by at most about a tenth of the colour.
  static constexpr int kDotPhases = 8;
  // The images of one colour and radius, one per offset (x phase * 8 + y phase), drawn on first use.
  struct DotImages {
    QRgb color;
    double radius;
    std::array<QImage, kDotPhases * kDotPhases> byPhase;
  };

  void draw(QPainter& painter, const ChartScene& scene, std::span<const ChartOp> ops);
  const QPen& pen(QColor color, double width, Qt::PenCapStyle cap = Qt::FlatCap);
  const QBrush& brush(QColor color);
  const QImage& dotImage(QColor color, double radius, int phaseX, int phaseY);

  void drawLines(QPainter& painter, const ChartOp& op, std::span<const QLineF> lines);
  void drawDashedLines(QPainter& painter, const ChartOp& op, std::span<const QLineF> lines);
  void drawPolyline(QPainter& painter, const ChartOp& op, std::span<const QPointF> points);
  void drawDots(QPainter& painter, const ChartOp& op, std::span<const QRectF> circles);
  // Draws a thin line straight across or down on whole pixels; false for others.
  bool fillStraightLine(QPainter& painter, const ChartOp& op, const QLineF& line);

  std::vector<QPen> pens_;
  std::vector<QBrush> brushes_;
  std::vector<std::unique_ptr<DotImages>> dots_;
  std::vector<QLineF> segments_;

  QImage base_;
  ChartScene baseScene_;  // the primitives base_ shows
  QColor baseBackground_;
  int baseRenders_ = 0;
};

}  // namespace qv

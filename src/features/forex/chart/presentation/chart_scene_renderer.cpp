#include "features/forex/chart/presentation/chart_scene_renderer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "features/forex/chart/presentation/chart_scene.h"
#include "features/forex/chart/presentation/chart_text_cache.h"

namespace qv {

const QPen& ChartSceneRenderer::pen(QColor color, double width, double dash, double gap, Qt::PenCapStyle cap) {
  // QPen keeps the dash pattern in pen widths; the scene gives it in pixels.
  const bool dashed = dash > 0;
  for (const QPen& p : pens_) {
    if (p.color() != color || p.widthF() != width || p.capStyle() != cap ||
        (p.style() == Qt::CustomDashLine) != dashed) {
      continue;
    }
    if (!dashed) return p;
    const QList<qreal> pattern = p.dashPattern();
    if (pattern.size() == 2 && qFuzzyCompare(pattern[0] * width, dash) && qFuzzyCompare(pattern[1] * width, gap)) {
      return p;
    }
  }
  QPen made(color, width, Qt::SolidLine, cap, Qt::MiterJoin);
  if (dashed) made.setDashPattern({dash / width, std::max(gap, 1e-3) / width});
  pens_.push_back(made);
  return pens_.back();
}

void ChartSceneRenderer::drawLineBatch(QPainter& painter, const QPen& pen, std::span<const QLineF> lines) {
  if (pen.widthF() <= 1) {
    painter.setPen(pen);
    painter.drawLines(lines.data(), int(lines.size()));
    return;
  }
  batch_.clear();
  for (const QLineF& l : lines) {
    batch_.moveTo(l.p1());
    batch_.lineTo(l.p2());
  }
  painter.strokePath(batch_, pen);
}

const QBrush& ChartSceneRenderer::brush(QColor color) {
  for (const QBrush& b : brushes_) {
    if (b.color() == color) return b;
  }
  brushes_.emplace_back(color);
  return brushes_.back();
}

void ChartSceneRenderer::drawPolyline(QPainter& painter, QColor color, double width, std::span<const QPointF> points) {
  if (width <= 1) {
    painter.setPen(pen(color, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(points.data(), int(points.size()));
    return;
  }
  // A wide line is stroked as separate segments in one path: Qt's stroker costs
  // about ten times more with joins. Square caps close the gap a join would fill.
  batch_.clear();
  for (size_t i = 1; i < points.size(); ++i) {
    batch_.moveTo(points[i - 1]);
    batch_.lineTo(points[i]);
  }
  painter.strokePath(batch_, pen(color, width, 0, 0, Qt::SquareCap));
}

void ChartSceneRenderer::drawDashedLines(QPainter& painter, const ChartOp& op, std::span<const QLineF> lines) {
  const QPen& dashedPen = pen(op.color, op.width, op.dash, op.gap);
  if (op.width > 1) {
    drawLineBatch(painter, dashedPen, lines);
    return;
  }
  slanted_.clear();
  for (const QLineF& l : lines) {
    if (!fillStraightLine(painter, op, l)) slanted_.push_back(l);
  }
  if (!slanted_.empty()) drawLineBatch(painter, dashedPen, slanted_);
}

bool ChartSceneRenderer::fillStraightLine(QPainter& painter, const ChartOp& op, const QLineF& l) {
  const bool across = l.y1() == l.y2() && l.x2() > l.x1();
  const bool down = l.x1() == l.x2() && l.y2() > l.y1();
  if (!across && !down) return false;
  // Each dash (or the whole line) a whole-pixel rectangle, its colour thinned by
  // the line's share of a pixel.
  QColor ink = op.color;
  ink.setAlphaF(float(op.color.alphaF() * op.width));
  const double start = across ? l.x1() : l.y1();
  const double length = across ? l.x2() - l.x1() : l.y2() - l.y1();
  const int fixed = int(std::floor(across ? l.y1() : l.x1()));
  const double dash = op.dash > 0 ? op.dash : length;
  const double step = op.dash > 0 ? op.dash + op.gap : length;
  for (double s = 0; s < length; s += step) {
    const int from = int(std::lround(start + s));
    const int to = std::max(from + 1, int(std::lround(start + std::min(s + dash, length))));
    painter.fillRect(across ? QRect(from, fixed, to - from, 1) : QRect(fixed, from, 1, to - from), ink);
  }
  return true;
}

void ChartSceneRenderer::render(QPainter& painter, const ChartScene& scene) {
  for (const ChartOp& op : scene.ops()) {
    switch (op.kind) {
      case ChartOpKind::lines:
        if (op.width > 1) {
          drawLineBatch(painter, pen(op.color, op.width), scene.lines(op));
          break;
        }
        slanted_.clear();
        for (const QLineF& l : scene.lines(op)) {
          if (!fillStraightLine(painter, op, l)) slanted_.push_back(l);
        }
        if (!slanted_.empty()) drawLineBatch(painter, pen(op.color, op.width), slanted_);
        break;
      case ChartOpKind::dashedLines:
        drawDashedLines(painter, op, scene.lines(op));
        break;
      case ChartOpKind::rects: {
        const QBrush& fill = brush(op.color);
        for (const QRectF& r : scene.rects(op)) painter.fillRect(r, fill);
        break;
      }
      case ChartOpKind::roundRects:
        painter.setPen(Qt::NoPen);
        painter.setBrush(brush(op.color));
        for (const QRectF& r : scene.rects(op)) painter.drawRoundedRect(r, op.width, op.width);
        break;
      case ChartOpKind::circles:
        painter.setPen(Qt::NoPen);
        painter.setBrush(brush(op.color));
        for (const QRectF& r : scene.rects(op)) painter.drawEllipse(r);
        break;
      case ChartOpKind::polyline:
        drawPolyline(painter, op.color, op.width, scene.points(op));
        break;
      case ChartOpKind::texts:
        painter.setPen(pen(op.color, 1));
        for (const ChartTextItem& item : scene.texts(op)) ChartTextCache::draw(painter, *item.shaped, item.topLeft);
        break;
      case ChartOpKind::clip:
        painter.setClipRect(scene.rects(op).front());
        break;
      case ChartOpKind::unclip:
        painter.setClipping(false);
        break;
    }
  }
}

}  // namespace qv

#include "features/forex/chart/presentation/chart_scene_renderer.h"

#include <QPainter>

#include "features/forex/chart/presentation/chart_scene.h"
#include "features/forex/chart/presentation/chart_text_cache.h"

namespace qv {

const QPen& ChartSceneRenderer::pen(QColor color, double width) {
  for (const QPen& p : pens_) {
    if (p.color() == color && p.widthF() == width) return p;
  }
  QPen made(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  pens_.push_back(made);
  return pens_.back();
}

const QBrush& ChartSceneRenderer::brush(QColor color) {
  for (const QBrush& b : brushes_) {
    if (b.color() == color) return b;
  }
  brushes_.emplace_back(color);
  return brushes_.back();
}

void ChartSceneRenderer::render(QPainter& painter, const ChartScene& scene) {
  for (const ChartOp& op : scene.ops()) {
    switch (op.kind) {
      case ChartOpKind::lines: {
        painter.setPen(pen(op.color, op.width));
        const auto lines = scene.lines(op);
        painter.drawLines(lines.data(), int(lines.size()));
        break;
      }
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
      case ChartOpKind::polyline: {
        painter.setPen(pen(op.color, op.width));
        painter.setBrush(Qt::NoBrush);
        const auto points = scene.points(op);
        painter.drawPolyline(points.data(), int(points.size()));
        break;
      }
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

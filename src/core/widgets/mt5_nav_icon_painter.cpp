/*
 * Draws the tab icons as strokes whose coordinates are fractions of the given size, so they scale
 * with it. The id picks the branch in paint, and some ids share a drawing. The painter's state is
 * saved first and restored last, so pen and brush changes do not reach the caller; an id without a
 * branch draws nothing.
 */
#include "core/widgets/mt5_nav_icon_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace qv {

bool Mt5NavIconPainter::handles(const QString& id) {
  // Keep this list in step with the branches of paint: an id added only here would be claimed but
  // come out blank.
  static const QStringList ids = {"quotes", "market", "dashboard", "chart", "trade", "history", "insights", "profile"};
  return ids.contains(id);
}

void Mt5NavIconPainter::paint(QPainter& p, const QSizeF& size) const {
  const qreal w = size.width();
  const qreal h = size.height();
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(color_, selected_ ? 2.0 : 1.75, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);

  if (id_ == QLatin1String("quotes") || id_ == QLatin1String("market") || id_ == QLatin1String("dashboard")) {
    // The arm length comes from the width and serves both axes, which keeps the arrowheads at 45
    // degrees. In a 24 by 24 box it is 3.6.
    const qreal top = 0.16 * h, bottom = 0.84 * h, arm = 0.15 * w;
    const qreal up = 0.33 * w, down = 0.67 * w;
    p.drawLine(QPointF(up, bottom), QPointF(up, top));
    p.drawPolyline(QPolygonF({QPointF(up - arm, top + arm), QPointF(up, top), QPointF(up + arm, top + arm)}));
    p.drawLine(QPointF(down, top), QPointF(down, bottom));
    p.drawPolyline(
        QPolygonF({QPointF(down - arm, bottom - arm), QPointF(down, bottom), QPointF(down + arm, bottom - arm)}));
  } else if (id_ == QLatin1String("chart")) {
    const qreal bodyW = 0.22 * w;
    // The centre arrives already scaled, while the four heights are fractions of h. In a 24 by 24
    // box the first candle is centred at 7.68 with its body from 8.16 to 16.32.
    auto candle = [&](qreal cx, qreal wickTop, qreal bodyTop, qreal bodyBottom, qreal wickBottom, bool filled) {
      p.drawLine(QPointF(cx, wickTop * h), QPointF(cx, bodyTop * h));
      p.drawLine(QPointF(cx, bodyBottom * h), QPointF(cx, wickBottom * h));
      const QRectF body(cx - bodyW / 2, bodyTop * h, bodyW, (bodyBottom - bodyTop) * h);
      p.setBrush(filled ? QBrush(color_) : Qt::NoBrush);
      p.drawRoundedRect(body, 1.2, 1.2);
      p.setBrush(Qt::NoBrush);
    };
    candle(0.32 * w, 0.18, 0.34, 0.68, 0.84, selected_);
    candle(0.68 * w, 0.12, 0.26, 0.60, 0.82, false);
  } else if (id_ == QLatin1String("trade")) {
    const QPolygonF points({QPointF(0.16 * w, 0.74 * h), QPointF(0.40 * w, 0.46 * h), QPointF(0.60 * w, 0.60 * h),
                            QPointF(0.84 * w, 0.24 * h)});
    p.drawPolyline(points);
    // Without the pen the dots keep their exact radius, 2.04 at width 24.
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    for (const QPointF& pt : points) p.drawEllipse(pt, 0.085 * w, 0.085 * w);
  } else if (id_ == QLatin1String("history") || id_ == QLatin1String("insights")) {
    const QPointF c(0.52 * w, 0.52 * h);
    const qreal r = 0.36 * w;
    // Angles clockwise from the x axis on screen; Qt's arcs run counter-clockwise.
    const qreal startDeg = -140, sweepDeg = 295;
    QPainterPath arc;
    const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    // Negating both angles turns them into Qt's direction: the arc starts at 140 and sweeps -295,
    // ending at -155. That leaves a gap of 65 degrees at the left.
    arc.arcMoveTo(box, -startDeg);
    arc.arcTo(box, -startDeg, -sweepDeg);
    p.drawPath(arc);
    const qreal a = qDegreesToRadians(startDeg);
    // The arc's starting point, where the arrowhead sits. Screen y grows downwards, so the
    // unnegated angle fits here: in a 24 by 24 box it gives about (5.9, 6.9), at the upper left.
    const QPointF s(c.x() + r * qCos(a), c.y() + r * qSin(a));
    p.drawPolyline(QPolygonF({QPointF(s.x() - 0.02 * w, s.y() - 0.16 * h), QPointF(s.x() - 0.04 * w, s.y() + 0.03 * h),
                              QPointF(s.x() + 0.15 * w, s.y() - 0.01 * h)}));
    p.drawPolyline(QPolygonF({QPointF(c.x(), c.y() - 0.52 * r), c, QPointF(c.x() + 0.44 * r, c.y() + 0.22 * r)}));
  } else if (id_ == QLatin1String("profile")) {
    p.drawEllipse(QPointF(0.5 * w, 0.34 * h), 0.17 * w, 0.17 * w);
    QPainterPath shoulders(QPointF(0.2 * w, 0.82 * h));
    // Two curves meet at the top centre, both level there, so the shoulders show no kink.
    shoulders.quadTo(QPointF(0.2 * w, 0.58 * h), QPointF(0.5 * w, 0.58 * h));
    shoulders.quadTo(QPointF(0.8 * w, 0.58 * h), QPointF(0.8 * w, 0.82 * h));
    p.drawPath(shoulders);
  }
  p.restore();
}

}  // namespace qv

/*
 * Draws a scene's ops through QPainter, with a cheap route for each shape: whole-pixel fills for
 * thin straight lines, separate segments for dashes and thick polylines, stamped images for dots.
 * render() draws all ops in order, while renderLayered() first brings a kept image of the base
 * layer up to date and then draws only the top ops over it. Both go through draw(), which hands
 * each op its run of geometry. Pens, brushes and dot images are looked up by linear search in
 * lists that only grow, and segments_ is scratch space that each user clears first.
 */
#include "features/forex/chart/presentation/chart_scene_renderer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "features/forex/chart/presentation/chart_scene.h"
#include "features/forex/chart/presentation/chart_text_cache.h"

namespace qv {

namespace {

constexpr int kChartRowsPerFill = 64;

}  // namespace

// A new pen may move the others in the vector, so the reference is good only until the next call.
// Callers hand it straight to the painter, which keeps its own copy.
const QPen& ChartSceneRenderer::pen(QColor color, double width, Qt::PenCapStyle cap) {
  for (const QPen& p : pens_) {
    if (p.color() == color && p.widthF() == width && p.capStyle() == cap) return p;
  }
  pens_.emplace_back(color, width, Qt::SolidLine, cap, Qt::MiterJoin);
  return pens_.back();
}

const QBrush& ChartSceneRenderer::brush(QColor color) {
  for (const QBrush& b : brushes_) {
    if (b.color() == color) return b;
  }
  brushes_.emplace_back(color);
  return brushes_.back();
}

const QImage& ChartSceneRenderer::dotImage(QColor color, double radius, int phaseX, int phaseY) {
  auto found = std::find_if(dots_.begin(), dots_.end(),
                            [&](const auto& d) { return d->color == color.rgba() && d->radius == radius; });
  if (found == dots_.end()) {
    // Held by pointer, so an image reference given out earlier survives the growth of dots_.
    dots_.push_back(std::make_unique<DotImages>(DotImages{color.rgba(), radius, {}}));
    found = dots_.end() - 1;
  }
  // Both phases run from 0 to 7: x phase 3 and y phase 5 pick image 29.
  QImage& image = (*found)->byPhase[size_t(phaseX * kDotPhases + phaseY)];
  if (!image.isNull()) return image;
  // One pixel of margin around the disc for its antialiased edge.
  const int side = int(std::ceil(2 * radius)) + 2;
  image = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  const QPointF centre(1 + radius + double(phaseX) / kDotPhases, 1 + radius + double(phaseY) / kDotPhases);
  p.drawEllipse(centre, radius, radius);
  return image;
}

void ChartSceneRenderer::drawLines(QPainter& painter, const ChartOp& op, std::span<const QLineF> lines) {
  if (op.width > 1) {
    painter.setPen(pen(op.color, op.width));
    painter.drawLines(lines.data(), int(lines.size()));
    return;
  }
  segments_.clear();
  // Smoothing is off only for the fills and restored before the slanted lines, which are collected
  // and drawn in one batch afterwards.
  const bool smooth = painter.testRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::Antialiasing, false);
  for (const QLineF& l : lines) {
    if (!fillStraightLine(painter, op, l)) segments_.push_back(l);
  }
  painter.setRenderHint(QPainter::Antialiasing, smooth);
  if (segments_.empty()) return;
  painter.setPen(pen(op.color, op.width));
  painter.drawLines(segments_.data(), int(segments_.size()));
}

void ChartSceneRenderer::drawDashedLines(QPainter& painter, const ChartOp& op, std::span<const QLineF> lines) {
  segments_.clear();
  const bool smooth = painter.testRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::Antialiasing, false);
  for (const QLineF& l : lines) {
    // fillStraightLine cuts the dashes itself, but only stands in for strokes of up to one pixel,
    // so the width is tested first.
    if (op.width <= 1 && fillStraightLine(painter, op, l)) continue;
    const double length = l.length();
    const QPointF unit = (l.p2() - l.p1()) / length;
    // The last dash is cut at the line's end: length 9 with dash 4 and gap 2 gives 0 to 4 and 6 to
    // 9. The scene refuses lines whose length or step would be zero, so the loop ends.
    for (double s = 0; s < length; s += op.dash + op.gap) {
      segments_.emplace_back(l.p1() + unit * s, l.p1() + unit * std::min(s + op.dash, length));
    }
  }
  painter.setRenderHint(QPainter::Antialiasing, smooth);
  if (segments_.empty()) return;
  painter.setPen(pen(op.color, op.width));
  painter.drawLines(segments_.data(), int(segments_.size()));
}

void ChartSceneRenderer::drawPolyline(QPainter& painter, const ChartOp& op, std::span<const QPointF> points) {
  if (op.width <= 1) {
    painter.setPen(pen(op.color, op.width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(points.data(), int(points.size()));
    return;
  }
  segments_.clear();
  for (size_t i = 1; i < points.size(); ++i) segments_.emplace_back(points[i - 1], points[i]);
  painter.setPen(pen(op.color, op.width, Qt::SquareCap));
  painter.drawLines(segments_.data(), int(segments_.size()));
}

void ChartSceneRenderer::drawDots(QPainter& painter, const ChartOp& op, std::span<const QRectF> circles) {
  const QTransform& transform = painter.transform();
  const QPaintDevice* device = painter.device();
  if (transform.type() > QTransform::TxTranslate || (device && device->devicePixelRatio() != 1)) {
    // Scaled (a high density screen): the curved path keeps the disc sharp.
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush(op.color));
    for (const QRectF& r : circles) painter.drawEllipse(r);
    return;
  }
  // Placed on device pixels: the image's corner on a whole pixel, the disc
  // inside it shifted by the rest, rounded to an eighth of a pixel.
  const QPointF shift(transform.dx(), transform.dy());
  for (const QRectF& r : circles) {
    const double radius = r.width() / 2;
    // The extra 1 matches the margin that dotImage leaves around the disc.
    const QPointF corner = r.center() + shift - QPointF(radius + 1, radius + 1);
    const auto whole = [](double v, int& phase) {
      const auto steps = std::lround(v * kDotPhases);
      // Rounds down for negative values too. 10.3 is 82 steps, so pixel 10 and phase 2; -0.3 is -2
      // steps, so pixel -1 and phase 6. Plain division would give pixel 0 and phase -2, which has
      // no image.
      const auto pixel = steps >= 0 ? steps / kDotPhases : -((-steps + kDotPhases - 1) / kDotPhases);
      phase = int(steps - pixel * kDotPhases);
      return double(pixel);
    };
    int phaseX = 0;
    int phaseY = 0;
    const QPointF at(whole(corner.x(), phaseX), whole(corner.y(), phaseY));
    // The painter adds its translation again, so it is taken off here to land on the whole device
    // pixel.
    painter.drawImage(at - shift, dotImage(op.color, radius, phaseX, phaseY));
  }
}

bool ChartSceneRenderer::fillStraightLine(QPainter& painter, const ChartOp& op, const QLineF& l) {
  // Lines running backwards are turned down, so the caller draws them as segments and their dashes
  // still start at the first point. A length above zero also keeps the step below above zero.
  const bool across = l.y1() == l.y2() && l.x2() > l.x1();
  const bool down = l.x1() == l.x2() && l.y2() > l.y1();
  if (!across && !down) return false;
  // Each dash (or the whole line) a whole-pixel rectangle, its colour thinned by
  // the line's share of a pixel (whole pixels: the caller turns antialiasing off,
  // which skips Qt's rasteriser and its allocations).
  QColor ink = op.color;
  // Width 0.5 and alpha 0.8 give alpha 0.4. This holds for widths up to 1, which both callers
  // check.
  ink.setAlphaF(float(op.color.alphaF() * op.width));
  const double start = across ? l.x1() : l.y1();
  const double length = across ? l.x2() - l.x1() : l.y2() - l.y1();
  const int fixed = int(std::floor(across ? l.y1() : l.x1()));
  const double dash = op.dash > 0 ? op.dash : length;
  // For a solid line the step equals the length, so the loop runs once.
  const double step = op.dash > 0 ? op.dash + op.gap : length;
  for (double s = 0; s < length; s += step) {
    const int from = int(std::lround(start + s));
    // Both ends are rounded from the line's start, so errors do not add up along the pattern. A
    // dash from 10.1 to 10.3 would round to nothing and is widened to the pixel 10.
    const int to = std::max(from + 1, int(std::lround(start + std::min(s + dash, length))));
    if (across) {
      painter.fillRect(QRect(from, fixed, to - from, 1), ink);
      continue;
    }
    // Qt hands a blend of more than about a hundred rows to its thread pool, which
    // allocates per job and costs more than it saves for a one-pixel column.
    for (int y = from; y < to; y += kChartRowsPerFill)
      painter.fillRect(QRect(fixed, y, 1, std::min(kChartRowsPerFill, to - y)), ink);
  }
  return true;
}

void ChartSceneRenderer::render(QPainter& painter, const ChartScene& scene) {
  draw(painter, scene, scene.ops());
}

void ChartSceneRenderer::renderLayered(QPainter& painter, const ChartScene& scene, QColor background, QSize size) {
  const QPaintDevice* device = painter.device();
  const qreal ratio = device ? device->devicePixelRatio() : 1.0;
  if (painter.transform().type() > QTransform::TxTranslate) {
    // Scaled or turned (a grab into another device): no picture would match its pixels.
    painter.fillRect(QRect(QPoint(), size), background);
    painter.setRenderHint(QPainter::Antialiasing);
    render(painter, scene);
    return;
  }
  // In device pixels, rounded: 301 x 200 at ratio 1.5 needs an image of 452 x 300.
  const QSize pixels = (QSizeF(size) * ratio).toSize();
  // The cheap tests come first, and the primitives are compared only if the picture could still be
  // used.
  if (base_.size() != pixels || base_.devicePixelRatio() != ratio || baseBackground_ != background ||
      !scene.sameBaseAs(baseScene_)) {
    if (base_.size() != pixels) base_ = QImage(pixels, QImage::Format_RGB32);
    // Set before the painter opens, so that the base is drawn in the same logical coordinates as
    // the top layer.
    base_.setDevicePixelRatio(ratio);
    base_.fill(background);
    QPainter basePainter(&base_);
    basePainter.setRenderHint(QPainter::Antialiasing);
    draw(basePainter, scene, scene.baseOps());
    // This copy is only ever compared, never drawn, so its text pointers may outlive the texts
    // they point to.
    baseScene_.copyBaseFrom(scene);
    baseBackground_ = background;
    ++baseRenders_;
  }
  // The picture has no alpha and was filled with the background, so it covers the whole area and
  // no separate background fill is needed.
  painter.drawImage(QPointF(), base_);
  painter.setRenderHint(QPainter::Antialiasing);
  draw(painter, scene, scene.topOps());
}

void ChartSceneRenderer::draw(QPainter& painter, const ChartScene& scene, std::span<const ChartOp> ops) {
  for (const ChartOp& op : ops) {
    switch (op.kind) {
      case ChartOpKind::lines:
        drawLines(painter, op, scene.lines(op));
        break;
      case ChartOpKind::dashedLines:
        drawDashedLines(painter, op, scene.lines(op));
        break;
      case ChartOpKind::rects: {
        // The reference may be held through the loop because nothing in it adds a brush.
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
        drawDots(painter, op, scene.rects(op));
        break;
      case ChartOpKind::polyline:
        drawPolyline(painter, op, scene.points(op));
        break;
      case ChartOpKind::texts:
        painter.setPen(pen(op.color, 1));
        // The pointer is followed here, so every shaped text in the scene must still exist.
        for (const ChartTextItem& item : scene.texts(op)) ChartTextCache::draw(painter, *item.shaped, item.topLeft);
        break;
      case ChartOpKind::clip:
        // Clips do not nest: a new one replaces the one in force, and the unclip below switches
        // clipping off altogether, even a clip set on the painter beforehand.
        painter.setClipRect(scene.rects(op).front());
        break;
      case ChartOpKind::unclip:
        painter.setClipping(false);
        break;
    }
  }
}

}  // namespace qv

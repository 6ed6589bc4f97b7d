/*
 * Records one chart paint as a list of ops, each naming a run (first, count) in the buffer that
 * holds its kind of geometry. Apart from polylines, the drawing calls append their geometry and
 * either lengthen the last op or add a new one. beginTopLayer stores the sizes of all the buffers,
 * so the base layer is a prefix of each and can be compared or copied without touching the top. A
 * scene is cleared before it is filled again, and a soft clip is judged only when it ends, from
 * the ops recorded since it began.
 */
#include "features/forex/chart/presentation/chart_scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace qv {

void ChartScene::clear() {
  ops_.clear();
  lines_.clear();
  rects_.clear();
  points_.clear();
  texts_.clear();
  top_.reset();
  // A floor left from the last paint would stop merging until the new paint had more ops than
  // that.
  mergeFloor_ = 0;
  softClip_.reset();
}

ChartOp& ChartScene::opFor(ChartOpKind kind, ChartPart part, QColor color, double width, size_t bufferSize, double dash,
                           double gap) {
  // The floor is the op count when a layer or soft clip began. With floor 5 and 5 ops the last op
  // is closed; once a sixth is pushed, that one may grow.
  if (ops_.size() > mergeFloor_) {
    ChartOp& last = ops_.back();
    // The run must end exactly where the next item will land: an op with first 4 and count 3 can
    // take index 7, not index 8.
    if (last.kind == kind && last.part == part && last.color == color && last.width == width && last.dash == dash &&
        last.gap == gap && last.first + last.count == bufferSize) {
      return last;
    }
  }
  // Starts with count 0, because the caller adds one to whichever op it gets back.
  ops_.push_back(ChartOp{kind, part, color, width, dash, gap, bufferSize, 0});
  return ops_.back();
}

void ChartScene::line(ChartPart part, QColor color, double width, QPointF from, QPointF to) {
  // opFor must see the buffer's size before the push, since that is the index the new line gets.
  opFor(ChartOpKind::lines, part, color, width, lines_.size()).count++;
  lines_.emplace_back(from, to);
}

void ChartScene::dashedLine(ChartPart part, QColor color, double width, QPointF from, QPointF to, double dash,
                            double gap) {
  const QPointF delta = to - from;
  // The negated tests also refuse NaN. The renderer divides by the line's length and steps by dash
  // + gap, so a zero length or a zero step must never reach it.
  if (!(std::hypot(delta.x(), delta.y()) > 0) || !(dash > 0) || !(gap >= 0)) return;
  opFor(ChartOpKind::dashedLines, part, color, width, lines_.size(), dash, gap).count++;
  lines_.emplace_back(from, to);
}

void ChartScene::rect(ChartPart part, QColor color, const QRectF& r) {
  opFor(ChartOpKind::rects, part, color, 0, rects_.size()).count++;
  rects_.push_back(r);
}

void ChartScene::roundRect(ChartPart part, QColor color, const QRectF& r, double radius) {
  // The radius travels in the width field, so rectangles with different radii never share an op.
  opFor(ChartOpKind::roundRects, part, color, radius, rects_.size()).count++;
  rects_.push_back(r);
}

void ChartScene::circle(ChartPart part, QColor color, QPointF centre, double radius) {
  opFor(ChartOpKind::circles, part, color, 0, rects_.size()).count++;
  // Kept as the bounding square: centre (10, 20) with radius 3 becomes x 7, y 17, side 6, and the
  // renderer takes half the side as the radius again.
  rects_.emplace_back(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
}

void ChartScene::beginPolyline(ChartPart part, QColor color, double width) {
  // The op is only made in endPolyline, when the number of points is known, so the start and the
  // style wait here.
  polylineStart_ = points_.size();
  polylinePart_ = part;
  polylineColor_ = color;
  polylineWidth_ = width;
}

void ChartScene::endPolyline() {
  const size_t count = points_.size() - polylineStart_;
  if (count < 2) {
    // A lone point is taken back out; left in the buffer, it would make sameBaseAs see a
    // difference that nothing draws.
    points_.resize(polylineStart_);
    return;
  }
  ops_.push_back(
      ChartOp{ChartOpKind::polyline, polylinePart_, polylineColor_, polylineWidth_, 0, 0, polylineStart_, count});
}

void ChartScene::text(ChartPart part, QColor color, const ChartShapedText& shaped, QPointF topLeft) {
  opFor(ChartOpKind::texts, part, color, 0, texts_.size()).count++;
  // Only the pointer is kept, so the shaped text must live until the scene is drawn. The serial is
  // copied so that scenes can be compared without following the pointer.
  texts_.push_back(ChartTextItem{&shaped, topLeft, shaped.serial});
}

void ChartScene::clip(const QRectF& r) {
  // Pushed directly, so each clip op has exactly one rectangle. The part is a filler: opsOf leaves
  // clips out.
  ops_.push_back(ChartOp{ChartOpKind::clip, ChartPart::axis, QColor(), 0, 0, 0, rects_.size(), 1});
  rects_.push_back(r);
}

void ChartScene::unclip() {
  ops_.push_back(ChartOp{ChartOpKind::unclip, ChartPart::axis, QColor(), 0, 0, 0, 0, 0});
}

void ChartScene::beginTopLayer() {
  top_ = LayerStart{ops_.size(), lines_.size(), rects_.size(), points_.size(), texts_.size()};
  // The first op of the top layer never joins the base's last.
  mergeFloor_ = ops_.size();
}

void ChartScene::beginSoftClip(const QRectF& rect) {
  softClip_ = SoftClip{rect, ops_.size()};
  mergeFloor_ = ops_.size();
}

void ChartScene::endSoftClip() {
  if (!softClip_) return;
  const SoftClip clip = *softClip_;
  softClip_.reset();
  // Raised even if no clip turns out to be needed, so later primitives stay out of the stretch's
  // last op.
  mergeFloor_ = ops_.size();
  bool inside = true;
  for (size_t i = clip.ops; inside && i < ops_.size(); ++i) inside = opInside(ops_[i], clip.rect);
  if (inside) return;
  // Only ops move; the geometry runs stay valid because the clip's rectangle goes to the end of
  // rects_. With a start of 5 and 8 ops, the clip becomes op 5, the old 5 to 7 become 6 to 8, and
  // the unclip is op 9. top_ is not adjusted, so a soft clip has to begin and end in the same
  // layer.
  ops_.insert(ops_.begin() + qsizetype(clip.ops),
              ChartOp{ChartOpKind::clip, ChartPart::axis, QColor(), 0, 0, 0, rects_.size(), 1});
  rects_.push_back(clip.rect);
  unclip();
  mergeFloor_ = ops_.size();
}

bool ChartScene::opInside(const ChartOp& op, const QRectF& rect) const {
  // A stroke reaches half its width past its line, antialiasing one pixel more.
  const double reach = op.width / 2 + 1;
  // For a rectangle from 0 to 100 and a width of 2 the reach is 2, so points must lie from 2 to
  // 98. Testing end points is enough, as a segment between two points of a rectangle stays within
  // it.
  const QRectF strokeArea = rect.adjusted(reach, reach, -reach, -reach);
  const auto pointInside = [&](QPointF p) {
    return p.x() >= strokeArea.left() && p.x() <= strokeArea.right() && p.y() >= strokeArea.top() &&
           p.y() <= strokeArea.bottom();
  };
  const QRectF fillArea = rect.adjusted(1, 1, -1, -1);
  switch (op.kind) {
    case ChartOpKind::lines:
    case ChartOpKind::dashedLines:
      return std::all_of(lines(op).begin(), lines(op).end(),
                         [&](const QLineF& l) { return pointInside(l.p1()) && pointInside(l.p2()); });
    case ChartOpKind::polyline:
      return std::all_of(points(op).begin(), points(op).end(), pointInside);
    case ChartOpKind::rects:
    case ChartOpKind::circles:
      return std::all_of(rects(op).begin(), rects(op).end(), [&](const QRectF& r) { return fillArea.contains(r); });
    case ChartOpKind::roundRects:
    case ChartOpKind::texts:
    case ChartOpKind::clip:
    case ChartOpKind::unclip:
      break;
  }
  return false;  // not worth measuring: clipped as asked
}

ChartScene::LayerStart ChartScene::baseSizes() const {
  // Until a top layer begins, everything recorded so far counts as the base.
  return top_.value_or(LayerStart{ops_.size(), lines_.size(), rects_.size(), points_.size(), texts_.size()});
}

namespace {

bool sameChartOp(const ChartOp& a, const ChartOp& b) {
  return a.kind == b.kind && a.part == b.part && a.color == b.color && a.width == b.width && a.dash == b.dash &&
         a.gap == b.gap && a.first == b.first && a.count == b.count;
}

bool sameChartText(const ChartTextItem& a, const ChartTextItem& b) {
  // A freed text's address can be used again, so the serial decides, not the pointer.
  return a.serial == b.serial && a.topLeft.x() == b.topLeft.x() && a.topLeft.y() == b.topLeft.y();
}

// Exact comparison of plain coordinates (QPointF's own == is fuzzy).
template <class T>
bool sameCoordinates(std::span<const T> a, std::span<const T> b) {
  // Comparing bytes makes 0.0 and -0.0 differ, which costs at most a needless redraw of the base.
  static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % sizeof(double) == 0);
  // Empty spans may hold null data, which memcmp must not be given.
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size_bytes()) == 0);
}

}  // namespace

bool ChartScene::sameBaseAs(const ChartScene& other) const {
  const LayerStart mine = baseSizes();
  const LayerStart theirs = other.baseSizes();
  const auto opsA = baseOps();
  const auto opsB = other.baseOps();
  const auto textsA = std::span(texts_).first(mine.texts);
  const auto textsB = std::span(other.texts_).first(theirs.texts);
  return std::equal(opsA.begin(), opsA.end(), opsB.begin(), opsB.end(), sameChartOp) &&
         sameCoordinates(std::span(lines_).first(mine.lines), std::span(other.lines_).first(theirs.lines)) &&
         sameCoordinates(std::span(rects_).first(mine.rects), std::span(other.rects_).first(theirs.rects)) &&
         sameCoordinates(std::span(points_).first(mine.points), std::span(other.points_).first(theirs.points)) &&
         std::equal(textsA.begin(), textsA.end(), textsB.begin(), textsB.end(), sameChartText);
}

void ChartScene::copyBaseFrom(const ChartScene& other) {
  const LayerStart sizes = other.baseSizes();
  ops_.assign(other.ops_.begin(), other.ops_.begin() + qsizetype(sizes.ops));
  lines_.assign(other.lines_.begin(), other.lines_.begin() + qsizetype(sizes.lines));
  rects_.assign(other.rects_.begin(), other.rects_.begin() + qsizetype(sizes.rects));
  points_.assign(other.points_.begin(), other.points_.begin() + qsizetype(sizes.points));
  texts_.assign(other.texts_.begin(), other.texts_.begin() + qsizetype(sizes.texts));
  // With no top layer, baseSizes() of the copy covers all that was copied, which the next
  // sameBaseAs relies on.
  top_.reset();
}

// The pointers lead into ops_ and hold only until the scene is next changed.
std::vector<const ChartOp*> ChartScene::opsOf(ChartPart part) const {
  std::vector<const ChartOp*> out;
  for (const ChartOp& op : ops_) {
    if (op.part == part && op.kind != ChartOpKind::clip && op.kind != ChartOpKind::unclip) out.push_back(&op);
  }
  return out;
}

std::vector<QLineF> ChartScene::linesOf(ChartPart part) const {
  std::vector<QLineF> out;
  for (const ChartOp* op : opsOf(part)) {
    if (op->kind == ChartOpKind::lines || op->kind == ChartOpKind::dashedLines)
      out.insert(out.end(), lines(*op).begin(), lines(*op).end());
  }
  return out;
}

std::vector<QRectF> ChartScene::rectsOf(ChartPart part) const {
  std::vector<QRectF> out;
  for (const ChartOp* op : opsOf(part)) {
    // Circles come back as their bounding squares, mixed with the plain and rounded rectangles in
    // drawing order.
    if (op->kind == ChartOpKind::rects || op->kind == ChartOpKind::roundRects || op->kind == ChartOpKind::circles) {
      out.insert(out.end(), rects(*op).begin(), rects(*op).end());
    }
  }
  return out;
}

std::vector<ChartTextItem> ChartScene::textsOf(ChartPart part) const {
  std::vector<ChartTextItem> out;
  for (const ChartOp* op : opsOf(part)) {
    if (op->kind == ChartOpKind::texts) out.insert(out.end(), texts(*op).begin(), texts(*op).end());
  }
  return out;
}

}  // namespace qv

#pragma once
// What one chart paint draws, as plain primitives in drawing order: the layout
// step fills a scene, the render step draws it, and tests read it without
// pixels. Consecutive primitives of the same kind, part and paint share one
// operation so the render step draws them in one call. The buffers keep their
// capacity from paint to paint.
// A scene has two layers: the base (grids, settled candles and studies, axes,
// header), which stays the same from frame to frame until the data or the view
// changes, and the top drawn over it: the live candle with each study's last
// stretch and the sub-pane legends, which follow the ticks, then the trade levels
// and the crosshair, which follow the live profit and the pointer. The render
// step keeps the base as a picture and draws it again only when its primitives
// differ.

#include <QColor>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <optional>
#include <span>
#include <vector>

namespace qv {

struct ChartShapedText;

// What a primitive belongs to (tests select by it; the render step ignores it).
enum class ChartPart : quint8 {
  priceGrid,
  priceLabel,
  timeGrid,
  timeLabel,
  candleWick,
  candleBody,
  overlayPlot,
  subpaneSeparator,
  subpaneGuide,
  subpaneGuideLabel,
  subpanePlot,
  subpaneLegend,
  axis,
  header,
  entryLine,
  stopLossLine,
  takeProfitLine,
  orderLine,
  tradeLabel,
  priceTag,
  crosshair,
};

// `dashedLines`: each line dashed from its start (dash and gap in the op).
enum class ChartOpKind : quint8 { lines, dashedLines, rects, roundRects, polyline, circles, texts, clip, unclip };

struct ChartOp {
  ChartOpKind kind = ChartOpKind::lines;
  ChartPart part = ChartPart::priceGrid;
  QColor color;
  double width = 0;  // stroke width; the corner radius of round rects
  double dash = 0;   // dashed lines: length of a dash and of a gap
  double gap = 0;
  size_t first = 0;  // into the buffer of the kind
  size_t count = 0;
};

struct ChartTextItem {
  const ChartShapedText* shaped = nullptr;
  QPointF topLeft;
  quint64 serial = 0;  // the shaped text's, which no other shaping reuses
};

class ChartScene {
 public:
  void clear();

  void line(ChartPart part, QColor color, double width, QPointF from, QPointF to);
  // Dashes from `from` towards `to`; the pattern starts at `from`.
  void dashedLine(ChartPart part, QColor color, double width, QPointF from, QPointF to, double dash, double gap);
  void rect(ChartPart part, QColor color, const QRectF& rect);
  void roundRect(ChartPart part, QColor color, const QRectF& rect, double radius);
  void circle(ChartPart part, QColor color, QPointF centre, double radius);
  // A polyline: begin, points, end; fewer than two points draw nothing.
  void beginPolyline(ChartPart part, QColor color, double width);
  void polylinePoint(QPointF point) { points_.push_back(point); }
  void endPolyline();
  void text(ChartPart part, QColor color, const ChartShapedText& shaped, QPointF topLeft);
  void clip(const QRectF& rect);
  void unclip();
  // Clips what comes until endSoftClip() to `rect` only if some of it reaches
  // outside: a clip costs the painter heap allocations each frame, and the few
  // primitives of the live candle seldom need one.
  void beginSoftClip(const QRectF& rect);
  void endSoftClip();
  // What follows is drawn over the base layer.
  void beginTopLayer();

  std::span<const ChartOp> ops() const { return ops_; }
  std::span<const ChartOp> baseOps() const { return std::span(ops_).first(topStart()); }
  std::span<const ChartOp> topOps() const { return std::span(ops_).subspan(topStart()); }
  // Whether the base layers of both scenes draw the same primitives.
  bool sameBaseAs(const ChartScene& other) const;
  // Makes this scene's base a copy of `other`'s (no top layer); keeps capacity.
  void copyBaseFrom(const ChartScene& other);
  std::span<const QLineF> lines(const ChartOp& op) const { return {lines_.data() + op.first, op.count}; }
  std::span<const QRectF> rects(const ChartOp& op) const { return {rects_.data() + op.first, op.count}; }
  std::span<const QPointF> points(const ChartOp& op) const { return {points_.data() + op.first, op.count}; }
  std::span<const ChartTextItem> texts(const ChartOp& op) const { return {texts_.data() + op.first, op.count}; }

  // Reading for tests: every primitive of one part, in drawing order.
  // Solid and dashed lines alike, one entry per line (a dashed line is not cut into dashes).
  std::vector<QLineF> linesOf(ChartPart part) const;
  std::vector<QRectF> rectsOf(ChartPart part) const;
  std::vector<ChartTextItem> textsOf(ChartPart part) const;
  std::vector<const ChartOp*> opsOf(ChartPart part) const;

 private:
  ChartOp& opFor(ChartOpKind kind, ChartPart part, QColor color, double width, size_t bufferSize, double dash = 0,
                 double gap = 0);

  std::vector<ChartOp> ops_;
  std::vector<QLineF> lines_;
  std::vector<QRectF> rects_;
  std::vector<QPointF> points_;
  std::vector<ChartTextItem> texts_;
  // Where the top layer starts, in ops and in each buffer; none while building the base.
  struct LayerStart {
    size_t ops = 0;
    size_t lines = 0;
    size_t rects = 0;
    size_t points = 0;
    size_t texts = 0;
  };
  std::optional<LayerStart> top_;
  // Ops before this index take no more primitives (a layer or a soft clip began).
  size_t mergeFloor_ = 0;
  struct SoftClip {
    QRectF rect;
    size_t ops = 0;
  };
  std::optional<SoftClip> softClip_;
  bool opInside(const ChartOp& op, const QRectF& rect) const;
  size_t topStart() const { return top_ ? top_->ops : ops_.size(); }
  LayerStart baseSizes() const;
  size_t polylineStart_ = 0;
  ChartPart polylinePart_ = ChartPart::overlayPlot;
  QColor polylineColor_;
  double polylineWidth_ = 0;
};

}  // namespace qv

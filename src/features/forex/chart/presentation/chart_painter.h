#pragma once
// The chart painter's layout step: turns one frame's inputs into the primitives
// of a ChartScene, in the drawing order of the chart (price grid, time grid,
// candles and overlays, sub-panes, axes, header, positions, pending orders,
// crosshair). It holds no state between frames and decides nothing about data:
// the chart view picks the candles, range, spacing and studies.

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <span>
#include <vector>

#include "features/forex/chart/domain/candle.h"
#include "features/forex/chart/domain/chart_geometry.h"
#include "features/forex/chart/domain/chart_view_records.h"
#include "features/forex/chart/domain/indicators/chart_indicator_definition.h"
#include "features/forex/chart/presentation/chart_colors.h"
#include "features/forex/data/models/forex_order.h"
#include "features/forex/data/models/forex_position.h"

namespace qv {

class ChartScene;
class ChartTextCache;
struct ChartShapedText;
enum class ChartPart : quint8;

// One active study's plots, cut to the visible candles; views into buffers the
// chart keeps (the indicator engine's and its own), valid for one frame.
struct ChartStudyView {
  const ChartIndicatorSpec* spec = nullptr;
  std::span<const ChartIndicatorPlot> plots;
};

struct ChartPaintInput {
  std::span<const Candle> candles;  // visible, oldest first
  std::span<const ForexPosition> positions;
  // The entry label of each position (positionEntryLabel), made when the positions
  // came in; without them the painter makes its own.
  std::span<const QString> entryLabels;
  std::span<const ForexOrder> orders;
  const DraggedLevel<ForexPosition>* draggedLevel = nullptr;
  int digits = 5;
  double spacing = 6.5;
  PriceRange range;
  std::optional<QPointF> crosshair;
  qint64 intervalMs = 900'000;
  std::span<const ChartStudyView> overlays;
  std::span<const ChartStudyView> subpanes;  // at most three are drawn
  ChartColors colors = ChartColors::forBrightness(true);
  QString symbol;
  QString intervalLabel;
  QString subtitle;
  bool marketClosed = false;
};

// Maps a study value to a y: clamped into a sub-pane's band, or the main area's
// unclamped price mapping.
struct ChartValueToY {
  double high = 1;
  double span = 1;  // high − low, at least 1e-9
  double top = 0;
  double height = 0;
  bool clamped = false;
  double operator()(double v) const;
};

class ChartPainter {
 public:
  static constexpr int kPriceIntervals = 14;
  static constexpr int kPriceIntervalsWithSubpanes = 10;
  static constexpr double kTimeLabelSpacing = 86;
  // The least room between two time labels.
  static constexpr double kTimeLabelGap = 6;
  static constexpr double kPriceTagWidth = 62;

  ChartPainter(ChartTextCache& texts, ChartScene& scene) : texts_(texts), scene_(scene) {}

  // Clears the scene and lays out one frame of `size`.
  void layout(const ChartPaintInput& input, QSizeF size);

  // Which candles and study points a drawing step covers. The last candle is the
  // live one: it and what hangs on it (each study's last points, the sub-pane
  // legends) go in the top layer, so a tick leaves the base picture as it is.
  enum class Span { settled, live };

  // Pieces of the layout, named as the chart's drawing steps.
  void drawIndicatorPlot(ChartPart part, const ChartIndicatorPlot& plot, const ChartValueToY& valueToY,
                         double plotRight, double xOrigin, double baseY, Span span);
  // `range` is subpaneRange(study), worked out by the caller.
  void drawSubpaneStudy(const ChartStudyView& study, const PriceRange& range, double plotRight, double paneBottom,
                        double paneTop, double xOrigin, Span span);
  // Adds one trade line with its label and price tag; drawLevels() places and
  // draws them all, so that labels and tags that would overlap are stacked.
  void addTradeLevel(ChartPart part, QColor color, bool dashed, QStringView label, double mainBottom, double price,
                     bool showOutsideRange);
  void priceTag(QStringView text, QColor color, double y, double mainBottom);
  void dashedLine(ChartPart part, QColor color, double width, QPointF from, QPointF to, double dash = 4,
                  double gap = 3);

  // The value range of a sub-pane study: fixed bounds, else the data's widened
  // by the guide levels, with the fallbacks for no data and flat data.
  static PriceRange subpaneRange(const ChartStudyView& study);

 private:
  void drawPriceGrid(double mainBottom, int intervals);
  void drawPriceLabels(double mainBottom, int intervals);
  void drawTimeGrid();
  void drawCandles(Span span);
  // The live candle's index: everything from it on is drawn in the top layer.
  qsizetype liveIndex() const;
  void clipTo(const QRectF& rect, Span span);
  void endClip(Span span);
  void drawSubpaneGuides(const ChartStudyView& study, double plotRight, const ChartValueToY& valToY);
  void drawHeader();
  void addPositions(double mainBottom);
  void addOrders(double mainBottom);
  // Stacks the added levels' labels (below the chip row) and price tags (on the axis).
  void placeLevels(double mainBottom);
  void drawLevels();
  // Whether a price axis label spanning [top, bottom] would lie under a level's price tag.
  bool underPriceTag(double top, double bottom) const;
  void drawCrosshair(double mainBottom);

  ChartTextCache& texts_;
  ChartScene& scene_;
  const ChartPaintInput* in_ = nullptr;
  QSizeF size_;
  double plotRight_ = 0;
  double plotBottom_ = 0;
  double xOrigin_ = 0;
  ChartValueToY priceToY_;

  struct TradeLevel {
    ChartPart part;
    QColor color;
    bool dashed = false;
    bool inRange = false;
    double y = 0;
    const ChartShapedText* label = nullptr;
    const ChartShapedText* tag = nullptr;  // in range only
    QRectF labelBox;
    QRectF tagBox;
  };
  std::vector<TradeLevel> levels_;
};

}  // namespace qv

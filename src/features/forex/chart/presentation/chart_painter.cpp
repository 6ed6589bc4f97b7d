/*
 * Turns one frame's input into scene primitives, in two layers. layout() fixes the geometry and
 * the price mapping, then gathers and stacks the trade levels, because the price labels drawn
 * later must know where the level tags ended up. The settled candles and studies, grids, axes and
 * header go into the base layer; after beginTopLayer() come the live candle, price labels, levels
 * and crosshair. The drawing steps share the input pointer, plot edges and price mapping as
 * members that layout() sets first, so they depend on being run from inside it.
 */
#include "features/forex/chart/presentation/chart_painter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "features/forex/chart/presentation/chart_scene.h"
#include "features/forex/chart/presentation/chart_text_cache.h"
#include "features/forex/chart/presentation/chart_text_line.h"
#include "features/forex/chart/presentation/models/chart_value_texts.h"

namespace qv {

namespace {

constexpr double kGridStroke = 0.7;
constexpr double kAxisStroke = 0.8;
constexpr double kGridDash = 2.5;
constexpr double kGridGap = 3;

// Clamps into [lo, hi], pinned to `lo` when the area is too small for the range.
double clampPinned(double v, double lo, double hi) {
  // Unlike std::clamp, this order of min and max allows hi to be below lo, and the outer max lets
  // lo win: lo 2 with hi -12 gives 2.
  return std::max(lo, std::min(v, hi));
}

bool isUsable(double v) {
  return std::isfinite(v);
}

// Works on its own copy, so a level's stored colour stays opaque for its price tag.
QColor withOpacity(QColor c, double opacity) {
  c.setAlphaF(float(opacity));
  return c;
}

// The side of a position or order upper-cased, as the label shows it.
bool isBuySide(QStringView side) {
  // Whatever does not match BUY is coloured by the callers as a sell, an empty side included.
  return side.compare(u"BUY", Qt::CaseInsensitive) == 0;
}

ChartTextLine& appendLots(ChartTextLine& line, double lots) {
  // A lot size that is NaN or infinite is shown as 0.01.
  return std::isfinite(lots) ? line.appendFixed(lots, 2) : line.append(u"0.01");
}

}  // namespace

double ChartValueToY::operator()(double v) const {
  // The axis is flipped, since y grows downwards: high lands on top. With high 1.2, span 0.2, top
  // 20 and height 400, the value 1.15 has share 0.25 and lands at y 120.
  double share = (high - v) / span;
  // In a sub-pane, a value beyond the range is drawn on the band's edge.
  if (clamped) share = std::clamp(share, 0.0, 1.0);
  return top + share * height;
}

void ChartPainter::layout(const ChartPaintInput& input, QSizeF size) {
  scene_.clear();
  levels_.clear();  // a painter laid out again keeps its buffer, not the last frame's levels
  // The helpers read in_ without checking it, so it has to be set before the first of them runs.
  in_ = &input;
  size_ = size;
  // Further sub-panes are ignored; the cap also keeps the indexes into paneRanges within its fixed
  // size.
  const auto subpaneCount = int(std::min<size_t>(input.subpanes.size(), ChartGeometry::kMaxSubpanes));
  const ChartGeometry geometry(size, subpaneCount);
  plotRight_ = geometry.plotRight();
  plotBottom_ = geometry.plotBottom();
  const double mainBottom = geometry.mainBottom();
  xOrigin_ = geometry.xOrigin(qsizetype(input.candles.size()), input.spacing);
  // The floor of 1e-9 keeps a flat range from dividing by zero in the mapping.
  priceToY_ = ChartValueToY{input.range.high, std::max(input.range.high - input.range.low, 1e-9),
                            ChartGeometry::kTopInset, mainBottom - ChartGeometry::kTopInset, false};

  // Trade levels first: the price axis leaves out the labels their tags cover.
  addPositions(mainBottom);
  addOrders(mainBottom);
  // Stacking must be finished before drawPriceLabels(), whose overlap test reads the final tag
  // boxes.
  placeLevels(mainBottom);
  const int priceIntervals = subpaneCount > 0 ? kPriceIntervalsWithSubpanes : kPriceIntervals;
  drawPriceGrid(mainBottom, priceIntervals);
  // Each sub-pane's value range, worked out once for both parts.
  std::array<PriceRange, ChartGeometry::kMaxSubpanes> paneRanges{};
  for (int j = 0; j < subpaneCount; ++j) paneRanges[size_t(j)] = subpaneRange(input.subpanes[size_t(j)]);
  // The candles and studies twice: the settled part in the base layer, then the
  // live candle and what follows it on top.
  const auto drawSeries = [&](Span span) {
    // Without candles liveIndex() is -1, which drawCandles() would turn into a huge size_t bound.
    // The sub-panes are left out as well.
    if (input.candles.empty()) return;
    // From the top inset down: a study above the price range stays off the header.
    clipTo(QRectF(0, ChartGeometry::kTopInset, plotRight_, mainBottom - ChartGeometry::kTopInset), span);
    drawCandles(span);
    // Overlay histogram bars start from price 0. When the whole range is above zero that lies
    // below the plot, and the clip cuts the bars at the edge.
    const double baseY = priceToY_(0);
    for (const ChartStudyView& study : input.overlays) {
      for (const ChartIndicatorPlot& plot : study.plots) {
        drawIndicatorPlot(ChartPart::overlayPlot, plot, priceToY_, plotRight_, xOrigin_, baseY, span);
      }
    }
    endClip(span);
    if (subpaneCount > 0) {
      // The sub-panes share the space under the main area equally: three in 240 pixels get 80
      // each.
      const double paneHeight = (plotBottom_ - mainBottom) / subpaneCount;
      for (int j = 0; j < subpaneCount; ++j) {
        const double top = mainBottom + j * paneHeight;
        drawSubpaneStudy(input.subpanes[size_t(j)], paneRanges[size_t(j)], plotRight_, top + paneHeight, top, xOrigin_,
                         span);
      }
    }
  };
  // The grid goes in before the candles so that they cover it.
  if (!input.candles.empty()) drawTimeGrid();
  drawSeries(Span::settled);
  // Drawn after the settled series, so candles and plots do not cover the axis lines within the
  // base layer.
  scene_.line(ChartPart::axis, input.colors.axis, kAxisStroke, {plotRight_, 0}, {plotRight_, plotBottom_});
  scene_.line(ChartPart::axis, input.colors.axis, kAxisStroke, {0, plotBottom_}, {plotRight_, plotBottom_});
  drawHeader();
  // From here on the primitives belong to the top layer; a step moved across this line changes
  // which picture it is part of.
  scene_.beginTopLayer();
  drawSeries(Span::live);
  // The axis labels go with the levels: dragging a level past one leaves the base picture as it is.
  drawPriceLabels(mainBottom, priceIntervals);
  drawLevels();
  drawCrosshair(mainBottom);
  // The input belongs to the caller, so no pointer to it is kept after the frame.
  in_ = nullptr;
}

void ChartPainter::drawPriceGrid(double mainBottom, int intervals) {
  const ChartPaintInput& in = *in_;
  const double top = ChartGeometry::kTopInset;
  for (int i = 0; i <= intervals; ++i) {
    // Both ends are included, so 10 intervals give 11 lines, from the top inset down to
    // mainBottom.
    const double y = top + (mainBottom - top) * i / intervals;
    scene_.dashedLine(ChartPart::priceGrid, in.colors.grid, kGridStroke, {0, y}, {plotRight_, y}, kGridDash, kGridGap);
  }
}

// Walks the same steps as drawPriceGrid() but in the other layer; both need the same interval
// count or the labels leave their lines.
void ChartPainter::drawPriceLabels(double mainBottom, int intervals) {
  const ChartPaintInput& in = *in_;
  const double top = ChartGeometry::kTopInset;
  ChartTextLine label;
  for (int i = 0; i <= intervals; ++i) {
    const double y = top + (mainBottom - top) * i / intervals;
    // Price falls by the same fraction as y rises: with high 1.2, low 1.0 and 10 intervals, step 3
    // reads 1.14.
    const double price = in.range.high - i * (in.range.high - in.range.low) / intervals;
    const ChartShapedText& text =
        texts_.text(ChartTextStyle::axisLabel, label.clear().appendFixed(price, in.digits).view(), 58);
    const double labelTop = y - text.size.height() / 2;
    // Relies on the tag boxes already stacked by placeLevels().
    if (underPriceTag(labelTop, labelTop + text.size.height())) continue;
    scene_.text(ChartPart::priceLabel, in.colors.text, text, {plotRight_ + 5, labelTop});
  }
}

void ChartPainter::drawTimeGrid() {
  const ChartPaintInput& in = *in_;
  const auto count = qsizetype(in.candles.size());
  // Whole candles per grid line, rounded up so that lines are at least kTimeLabelSpacing apart: 86
  // / 6.5 is 13.2, so 14 candles, or 91 pixels. The spacing must be above zero.
  const auto step = std::max<qsizetype>(1, qsizetype(std::ceil(kTimeLabelSpacing / in.spacing)));
  // The half step puts x at the candle's centre, matching drawCandles().
  const auto xOf = [&](qsizetype i) { return xOrigin_ + (double(i) + 0.5) * in.spacing; };
  for (qsizetype i = 0; i < count; i += step) {
    const double x = xOf(i);
    if (x < 0 || x > plotRight_) continue;
    scene_.dashedLine(ChartPart::timeGrid, in.colors.grid, kGridStroke, {x, 0}, {x, plotBottom_}, kGridDash, kGridGap);
  }
  // One day is 86,400,000 ms; from there up the labels use the date form.
  const bool dateForm = in.intervalMs >= 86'400'000;
  // Labels are placed one behind: one that would overprint the last placed is
  // skipped, unless the last was pushed in from the axis end (off its grid line),
  // which then gives way.
  struct Placed {
    const ChartShapedText* text;
    double left;
    bool pushedIn;
    double right() const { return left + text->size.width(); }
  };
  // The last accepted label, not yet sent to the scene, so it can still be replaced.
  std::optional<Placed> held;
  const auto place = [&](const Placed& label) {
    scene_.text(ChartPart::timeLabel, in.colors.text, *label.text, {label.left, plotBottom_ + 5});
  };
  for (qsizetype i = 0; i < count; i += step) {
    const double x = xOf(i);
    if (x < 0 || x > plotRight_) continue;
    const ChartShapedText& text = texts_.timeLabel(in.candles[size_t(i)].time, dateForm);
    const double w = text.size.width();
    const double centred = x - w / 2;
    // With plotRight_ 600, a label 40 wide at x 590 would start at 570; it is pushed back to 558
    // to end 2 pixels before the axis.
    const double left = clampPinned(centred, 2, plotRight_ - w - 2);
    // clampPinned() returns a value within the bounds unchanged, so the exact comparison is true
    // only for a label that was moved.
    const Placed label{&text, left, left != centred};
    if (held && left < held->right() + kTimeLabelGap) {
      // Say labels are 100 wide and the first, at x 5, was pushed from -45 to 2. It ends at 102,
      // the next would start at 46, so the next one takes its place. A label held on its own grid
      // line stays and the new one is dropped.
      if (held->pushedIn) held = label;
      continue;
    }
    if (held) place(*held);
    held = label;
  }
  // The loop draws a label only when a later one follows, so the last is still waiting here.
  if (held) place(*held);
}

// The settled part is drawn once into the picture: a plain clip. The live part
// is drawn every frame: clipped only when it reaches outside.
void ChartPainter::clipTo(const QRectF& rect, Span span) {
  if (span == Span::live) {
    scene_.beginSoftClip(rect);
  } else {
    scene_.clip(rect);
  }
}

// Needs the same span as the matching clipTo(), because the two kinds of clip are closed by
// different calls.
void ChartPainter::endClip(Span span) {
  if (span == Span::live) {
    scene_.endSoftClip();
  } else {
    scene_.unclip();
  }
}

qsizetype ChartPainter::liveIndex() const {
  return qsizetype(in_->candles.size()) - 1;
}

void ChartPainter::drawCandles(Span span) {
  const ChartPaintInput& in = *in_;
  // At spacing 6.5 a body is 4.16 wide; the floor of 1.8 takes over once candles are closer than
  // about 2.8 pixels.
  const double w = std::max(0.64 * in.spacing, 1.8);
  // The two spans meet at the live index without overlap. With a single candle the settled one is
  // empty.
  const size_t from = span == Span::live ? size_t(liveIndex()) : 0;
  const size_t to = span == Span::live ? in.candles.size() : size_t(liveIndex());
  // Calls draw(candle, x, colour) for each candle near the width, rising ones first,
  // so that each colour lands in one batch.
  const auto eachCandle = [&](auto draw) {
    for (const bool rising : {true, false}) {
      const QColor color = rising ? in.colors.up : in.colors.down;
      for (size_t i = from; i < to; ++i) {
        const Candle& c = in.candles[i];
        // A candle that closes where it opened counts as rising.
        if ((c.close >= c.open) != rising) continue;
        const double x = xOrigin_ + (double(i) + 0.5) * in.spacing;
        // The margin of w keeps candles that are partly inside the plot.
        if (x + w < 0 || x - w > plotRight_) continue;
        draw(c, x, color);
      }
    }
  };
  // Wicks, then the bodies over them.
  eachCandle([&](const Candle& c, double x, QColor color) {
    scene_.line(ChartPart::candleWick, color, 1.05, {x, priceToY_(c.high)}, {x, priceToY_(c.low)});
  });
  eachCandle([&](const Candle& c, double x, QColor color) {
    const double yOpen = priceToY_(c.open);
    const double yClose = priceToY_(c.close);
    const double top = std::min(yOpen, yClose);
    // A candle with equal open and close would have no height; its body is extended downwards to
    // 1.3 pixels so it stays visible.
    const double bottom = std::max({yOpen, yClose, top + 1.3});
    scene_.rect(ChartPart::candleBody, color, QRectF(x - w / 2, top, w, bottom - top));
  });
}

// Value i belongs to candle i and shares its x, so plots and candles must be cut at the same first
// candle. A plot may be shorter than the candles or run past them.
void ChartPainter::drawIndicatorPlot(ChartPart part, const ChartIndicatorPlot& plot, const ChartValueToY& valueToY,
                                     double plotRight, double xOrigin, double baseY, Span span) {
  const ChartPlotValues& values = plot.values;
  if (values.isEmpty()) return;
  const double spacing = in_->spacing;
  const auto xOf = [&](qsizetype i) { return xOrigin + (double(i) + 0.5) * spacing; };
  // Points (dots, bars, the ends of dashed segments) from the live index on are
  // live; points past the candles (studies drawn ahead) are live too.
  const qsizetype split = std::min(liveIndex(), values.size());
  const qsizetype from = span == Span::live ? split : 0;
  const qsizetype to = span == Span::live ? values.size() : split;
  switch (plot.style) {
    case ChartPlotStyle::line: {
      // The live part starts at the point before, so the two parts join.
      bool open = false;
      // With the split at 99 the live line begins again at point 98, which the settled line ended
      // on.
      for (qsizetype i = std::max<qsizetype>(from - 1, 0); i < to; ++i) {
        const double v = values[i];
        // A missing value closes the current polyline, leaving a gap; the next usable value starts
        // a new one.
        if (!isUsable(v)) {
          if (open) scene_.endPolyline();
          open = false;
          continue;
        }
        if (!open) scene_.beginPolyline(part, plot.color, plot.strokeWidth);
        open = true;
        scene_.polylinePoint({xOf(i), valueToY(v)});
      }
      if (open) scene_.endPolyline();
      break;
    }
    case ChartPlotStyle::dashed:
      // Segment i joins points i - 1 and i and goes with its right end, so the first live segment
      // reaches back to the last settled point. Point 0 has nothing to join, hence the start at 1.
      for (qsizetype i = std::max<qsizetype>(from, 1); i < to; ++i) {
        if (!isUsable(values[i]) || !isUsable(values[i - 1])) continue;
        scene_.dashedLine(part, plot.color, plot.strokeWidth, {xOf(i - 1), valueToY(values[i - 1])},
                          {xOf(i), valueToY(values[i])}, 3.5, 2.5);
      }
      break;
    case ChartPlotStyle::dots:
      for (qsizetype i = from; i < to; ++i) {
        const double x = xOf(i);
        if (!isUsable(values[i]) || x < 0 || x > plotRight) continue;
        scene_.circle(part, plot.color, {x, valueToY(values[i])}, 2.1);
      }
      break;
    case ChartPlotStyle::histogram: {
      // The sign picks the colour; the plot's own colour is not used.
      const double w = std::max(0.52 * spacing, 1.5);
      // One pass per sign keeps rectangles of one colour together, as in drawCandles(). Zero
      // counts as positive.
      for (const bool positive : {true, false}) {
        const QColor color = QColor::fromRgba(positive ? ChartColors::kHistogramUp : ChartColors::kHistogramDown);
        for (qsizetype i = from; i < to; ++i) {
          const double v = values[i];
          const double x = xOf(i);
          if (!isUsable(v) || (v >= 0) != positive || x + w < 0 || x - w > plotRight) continue;
          const double y = valueToY(v);
          // Negative values put y below the baseline, so the smaller y is the top and the height
          // is taken without its sign.
          scene_.rect(part, color, QRectF(x - w / 2, std::min(y, baseY), w, std::abs(baseY - y)));
        }
      }
      break;
    }
  }
}

PriceRange ChartPainter::subpaneRange(const ChartStudyView& study) {
  const ChartIndicatorSpec& spec = *study.spec;
  if (spec.fixedMin && spec.fixedMax) return {*spec.fixedMin, *spec.fixedMax};
  // A fixed bound starts at its value and the scan leaves it alone; a free bound starts at the far
  // infinity, so the first finite value replaces it.
  double low = spec.fixedMin.value_or(std::numeric_limits<double>::infinity());
  double high = spec.fixedMax.value_or(-std::numeric_limits<double>::infinity());
  for (const ChartIndicatorPlot& plot : study.plots) {
    for (const double v : plot.values) {
      if (!std::isfinite(v)) continue;
      if (!spec.fixedMin) low = std::min(low, v);
      if (!spec.fixedMax) high = std::max(high, v);
    }
  }
  for (const double level : spec.levels) {
    if (!spec.fixedMin) low = std::min(low, level);
    if (!spec.fixedMax) high = std::max(high, level);
  }
  // Still infinite means no finite value or guide level was found for a free bound. The fallback
  // replaces both bounds, even if one was fixed.
  if (!std::isfinite(low) || !std::isfinite(high)) return {-1, 1};
  // Flat data at 5 becomes 4 to 6, which puts the line mid-pane; a fixed bound moves here too.
  if (std::abs(high - low) < 1e-9) return {low - 1, high + 1};
  // Taken before low changes, so both free sides get the same margin: 10 to 60 becomes 4 to 66,
  // and with a fixed minimum of 0 a high of 50 becomes 56.
  const double span = high - low;
  if (!spec.fixedMin) low -= 0.12 * span;
  if (!spec.fixedMax) high += 0.12 * span;
  return {low, high};
}

void ChartPainter::drawSubpaneStudy(const ChartStudyView& study, const PriceRange& range, double plotRight,
                                    double paneBottom, double paneTop, double xOrigin, Span span) {
  const ChartPaintInput& in = *in_;
  // The top 14 pixels are left for the legend and the bottom 4 stay empty: a pane from 400 to 480
  // has its band from 414 to 476. The floor of 1 keeps the height positive in a tiny pane.
  const double bandTop = paneTop + 14;
  const double bandHeight = std::max(paneBottom - 4 - bandTop, 1.0);
  const ChartValueToY valToY{range.high, std::max(range.high - range.low, 1e-9), bandTop, bandHeight, true};
  // Done before the clip is set, because the separator and the guide labels extend past plotRight
  // into the axis column.
  if (span == Span::settled) {
    scene_.line(ChartPart::subpaneSeparator, in.colors.axis, kAxisStroke, {0, paneTop}, {size_.width(), paneTop});
    drawSubpaneGuides(study, plotRight, valToY);
  }
  clipTo(QRectF(0, paneTop, plotRight, paneBottom - paneTop), span);
  // The mapping is clamped, so for a range of 20 to 80 the zero line is the band's bottom and bars
  // grow from there.
  const double baseY = valToY(0);
  for (const ChartIndicatorPlot& plot : study.plots) {
    drawIndicatorPlot(ChartPart::subpanePlot, plot, valToY, plotRight, xOrigin, baseY, span);
  }
  endClip(span);
  // The legend shows the last values: it goes with the live part.
  if (span == Span::settled) return;
  ChartTextLine label;

  // Legend: the short label, then each plot's last valid value in the plot's colour.
  double x = 6;
  // For a plot of normal width this is plotRight - 4; each piece is given the room left between x
  // and this limit.
  const double limit = 6 + std::max(plotRight - 10, 0.0);
  const double y = paneTop + 2;
  label.clear().append(study.spec->shortLabel).append(u" ");
  const ChartShapedText& title = texts_.text(ChartTextStyle::legendTitle, label.view(), limit - x);
  scene_.text(ChartPart::subpaneLegend, in.colors.strongText, title, {x, y});
  x += title.size.width();
  for (const ChartIndicatorPlot& plot : study.plots) {
    std::optional<double> last;
    // Searches backwards past missing values, so the legend may show an older value than the
    // newest point.
    for (qsizetype i = plot.values.size() - 1; i >= 0; --i) {
      if (std::isfinite(plot.values[i])) {
        last = plot.values[i];
        break;
      }
    }
    // A plot without a finite value gets no legend entry, and pieces that would start beyond the
    // limit are dropped.
    if (!last || x >= limit) continue;
    label.clear().append(plot.label).append(u": ").appendFixed(*last, legendDecimals(*last, in.digits)).append(u"  ");
    const ChartShapedText& piece = texts_.text(ChartTextStyle::legendValue, label.view(), limit - x);
    scene_.text(ChartPart::subpaneLegend, plot.color, piece, {x, y});
    x += piece.size.width();
  }
}

void ChartPainter::drawSubpaneGuides(const ChartStudyView& study, double plotRight, const ChartValueToY& valToY) {
  const ChartPaintInput& in = *in_;
  for (const double level : study.spec->levels) {
    const double y = valToY(level);
    scene_.dashedLine(ChartPart::subpaneGuide, in.colors.grid, kGridStroke, {0, y}, {plotRight, y}, kGridDash,
                      kGridGap);
  }
  ChartTextLine label;
  for (const double level : study.spec->levels) {
    const double y = valToY(level);
    // Whole levels such as 70 are written without decimals, others with one.
    const int decimals = level == std::floor(level) ? 0 : 1;
    const ChartShapedText& text =
        texts_.text(ChartTextStyle::guideLabel, label.clear().appendFixed(level, decimals).view(), 58);
    scene_.text(ChartPart::subpaneGuideLabel, in.colors.text, text, {plotRight + 4, y - text.size.height() / 2});
  }
}

void ChartPainter::drawHeader() {
  const ChartPaintInput& in = *in_;
  ChartTextLine line;
  const double limit = 6 + std::max(plotRight_ - 12, 0.0);
  double x = 6;
  // Pieces of several sizes share one baseline.
  const double baseline = 4 + texts_.ascentOf(ChartTextStyle::headerSymbol);
  // Advances x after each piece, so the order of calls is the order on screen. Once the limit is
  // reached, later pieces are left out.
  const auto place = [&](ChartTextStyle style, QColor color, QStringView text) {
    if (x >= limit || text.isEmpty()) return;
    const ChartShapedText& shaped = texts_.text(style, text, limit - x);
    // Subtracting each style's own ascent lines up the baselines: with the baseline at 18, an
    // ascent of 10 puts the top at 8.
    scene_.text(ChartPart::header, color, shaped, {x, baseline - shaped.ascent});
    x += shaped.size.width();
  };
  place(ChartTextStyle::headerSymbol, QColor::fromRgba(ChartColors::kBuy),
        line.clear().append(in.symbol).append(u" ").view());
  place(ChartTextStyle::headerCaret, in.colors.text, u"\u25BE ");
  place(ChartTextStyle::headerInterval, in.colors.strongText, in.intervalLabel);
  const QStringView subtitle = QStringView(in.subtitle).trimmed();
  // A blank subtitle is left out together with its separating dot.
  if (!subtitle.isEmpty()) {
    place(ChartTextStyle::headerDetail, in.colors.text, line.clear().append(u" \u00B7 ").append(subtitle).view());
  }
  if (in.marketClosed) place(ChartTextStyle::headerNotice, in.colors.text, u" \u00B7 Market closed");
}

void ChartPainter::addPositions(double mainBottom) {
  const ChartPaintInput& in = *in_;
  ChartTextLine label;
  // Labels are matched to positions by index, so they are used only when the counts agree;
  // otherwise each label is built here.
  const bool labelled = in.entryLabels.size() == in.positions.size();
  for (size_t i = 0; i < in.positions.size(); ++i) {
    const ForexPosition& p = in.positions[i];
    if (!p.isLiveOpen()) continue;
    const QColor side = QColor::fromRgba(isBuySide(p.side) ? ChartColors::kBuy : ChartColors::kSell);
    const QString entry = labelled ? in.entryLabels[i] : positionEntryLabel(p, in.digits);
    // The entry line is solid and is still listed when its price is out of view, unlike the stop
    // and target below.
    addTradeLevel(ChartPart::entryLine, side, false, entry, mainBottom, p.entryPrice, true);

    const auto levelOf = [&](LevelKind kind, const std::optional<double>& stored) -> std::optional<double> {
      if (!stored) return std::nullopt;  // a level the position lacks is not drawn, even while dragged
      const DraggedLevel<ForexPosition>* dragged = in.draggedLevel;
      // While a level is dragged, its price replaces the stored one, so line, label and tag follow
      // the drag. Both kind and id must match, which leaves the position's other level in place.
      if (dragged && dragged->kind == kind && dragged->position.id == p.id) return dragged->price;
      return stored;
    };
    if (const auto sl = levelOf(LevelKind::stopLoss, p.stopLossPrice)) {
      label.clear().append(u"SL ").appendFixed(*sl, in.digits);
      addTradeLevel(ChartPart::stopLossLine, QColor::fromRgba(ChartColors::kSell), true, label.view(), mainBottom, *sl,
                    false);
    }
    if (const auto tp = levelOf(LevelKind::takeProfit, p.takeProfitPrice)) {
      label.clear().append(u"TP ").appendFixed(*tp, in.digits);
      addTradeLevel(ChartPart::takeProfitLine, QColor::fromRgba(ChartColors::kBuy), true, label.view(), mainBottom, *tp,
                    false);
    }
  }
}

void ChartPainter::addOrders(double mainBottom) {
  const ChartPaintInput& in = *in_;
  ChartTextLine label;
  for (const ForexOrder& o : in.orders) {
    // Written as a negated comparison so that a NaN price is skipped along with zero and negative
    // ones.
    if (!o.price || !(*o.price > 0)) continue;
    // A buy order of type limit for 0.1 lots at 1.085 reads BUY LIMIT 0.10 @ 1.08500 with five
    // digits.
    label.clear().appendUpper(o.side).append(u" ").appendUpper(o.type).append(u" ");
    appendLots(label, o.lots).append(u" @ ").appendFixed(*o.price, in.digits);
    const QColor side = QColor::fromRgba(isBuySide(o.side) ? ChartColors::kBuy : ChartColors::kSell);
    addTradeLevel(ChartPart::orderLine, side, true, label.view(), mainBottom, *o.price, true);
  }
}

void ChartPainter::addTradeLevel(ChartPart part, QColor color, bool dashed, QStringView label, double mainBottom,
                                 double price, bool showOutsideRange) {
  const PriceRange& range = in_->range;
  // The comparisons are strict, so a price exactly on either end of the range still gets its line
  // and tag.
  const bool above = price > range.high;
  const bool below = price < range.low;
  if ((above || below) && !showOutsideRange) return;
  // A price out of range is pinned to the nearest edge. That y then only positions the label,
  // since drawLevels() skips the line.
  TradeLevel level{
      part, color, dashed, !above && !below,
      clampPinned(priceToY_(price), ChartGeometry::kLevelLineTop, mainBottom - ChartGeometry::kLevelLineBottomInset)};
  if (level.inRange) {
    ChartTextLine tag;
    // Only the address is stored, here and for the label, so the cached text must stay valid until
    // drawLevels() has used it.
    level.tag = &texts_.text(ChartTextStyle::priceTag, tag.appendFixed(price, in_->digits).view());
    const double h = level.tag->size.height() + 4;
    // Centred on the line but kept inside the main area; the inner max keeps the upper bound from
    // dropping below 0, which std::clamp requires.
    level.tagBox =
        QRectF(plotRight_, std::clamp(level.y - h / 2, 0.0, std::max(mainBottom - h, 0.0)), kPriceTagWidth, h);
  }
  ChartTextLine text;
  // The arrow tells on which side of the visible range the price lies.
  if (above) text.append(u"\u25B2 ");
  if (below) text.append(u"\u25BC ");
  text.append(label);
  // The 16 pixels are the box's left offset of 6 and its padding of 10, so a label that fills its
  // room ends at plotRight_.
  level.label = &texts_.text(ChartTextStyle::tradeLabel, text.view(), std::max(plotRight_ - 16, 0.0));
  const double h = level.label->size.height();
  // The label sits just above its line: with y 200 and text height 14 the box runs from 181 to
  // 199.
  const double top = clampPinned(level.y - h - 5, ChartGeometry::kLevelLabelTop, mainBottom - 20);
  level.labelBox = QRectF(6, top, level.label->size.width() + 10, h + 4);
  levels_.push_back(level);
}

void ChartPainter::placeLevels(double mainBottom) {
  if (levels_.empty()) return;
  std::vector<double> wished;
  std::vector<double> heights;
  // The box argument is a pointer to member, so the same code stacks either the labels or the
  // tags.
  const auto stack = [&](auto box, double gap, double lo, double hi, bool tagsOnly) {
    wished.clear();
    heights.clear();
    // Runs parallel to wished and heights, because levels without a tag are skipped and the
    // indexes no longer match levels_. The pointers hold as long as nothing is added to levels_.
    std::vector<TradeLevel*> placed;
    for (TradeLevel& level : levels_) {
      if (tagsOnly && !level.tag) continue;
      placed.push_back(&level);
      wished.push_back((level.*box).top());
      heights.push_back((level.*box).height());
    }
    const std::vector<double> tops = ChartGeometry::stackApart(wished, heights, gap, lo, hi);
    // Moves the box without resizing it and leaves level.y alone, so the line stays at its price
    // when its label or tag is shifted.
    for (size_t i = 0; i < placed.size(); ++i) (placed[i]->*box).moveTop(tops[i]);
  };
  // Labels all sit at the left edge: one column; tags share the price axis.
  stack(&TradeLevel::labelBox, 2, ChartGeometry::kLevelLabelTop, std::max(mainBottom - 2, 0.0), false);
  stack(&TradeLevel::tagBox, 1, 0, std::max(mainBottom, 0.0), true);
}

bool ChartPainter::underPriceTag(double top, double bottom) const {
  return std::any_of(levels_.begin(), levels_.end(), [&](const TradeLevel& level) {
    // Boxes that merely touch do not count: a tag from 100 to 118 leaves a label starting at 118
    // visible.
    return level.tag && top < level.tagBox.bottom() && bottom > level.tagBox.top();
  });
}

void ChartPainter::drawLevels() {
  for (const TradeLevel& level : levels_) {
    // A level out of range gets no line or tag, and its tag pointer is null; only the label below
    // is drawn.
    if (level.inRange) {
      const QColor lineColor = withOpacity(level.color, 0.9);
      if (level.dashed) {
        dashedLine(level.part, lineColor, 1.0, {0, level.y}, {plotRight_, level.y}, 4, 3);
      } else {
        scene_.line(level.part, lineColor, 1.25, {0, level.y}, {plotRight_, level.y});
      }
      scene_.rect(ChartPart::priceTag, level.color, level.tagBox);
      scene_.text(ChartPart::priceTag, Qt::white, *level.tag, {plotRight_ + 5, level.tagBox.top() + 2});
    }
    scene_.roundRect(ChartPart::tradeLabel, withOpacity(level.color, 0.92), level.labelBox, 4);
    scene_.text(ChartPart::tradeLabel, Qt::white, *level.label, {level.labelBox.left() + 5, level.labelBox.top() + 2});
  }
}

// Placed like a level's tag but drawn at once, without stacking. The crosshair calls it after
// drawLevels(), so its tag lies over theirs.
void ChartPainter::priceTag(QStringView text, QColor color, double y, double mainBottom) {
  const ChartShapedText& shaped = texts_.text(ChartTextStyle::priceTag, text);
  const double h = shaped.size.height() + 4;
  const double top = std::clamp(y - h / 2, 0.0, std::max(mainBottom - h, 0.0));
  scene_.rect(ChartPart::priceTag, color, QRectF(plotRight_, top, kPriceTagWidth, h));
  scene_.text(ChartPart::priceTag, Qt::white, shaped, {plotRight_ + 5, top + 2});
}

void ChartPainter::dashedLine(ChartPart part, QColor color, double width, QPointF from, QPointF to, double dash,
                              double gap) {
  scene_.dashedLine(part, color, width, from, to, dash, gap);
}

void ChartPainter::drawCrosshair(double mainBottom) {
  const ChartPaintInput& in = *in_;
  if (!in.crosshair) return;
  const QPointF p = *in.crosshair;
  // Over the header strip above the top inset, or outside the plot, no part of the crosshair
  // appears.
  if (p.x() < 0 || p.x() > plotRight_ || p.y() < ChartGeometry::kTopInset || p.y() > plotBottom_) return;
  // The vertical line crosses the sub-panes too, to mark the same time in them.
  scene_.line(ChartPart::crosshair, in.colors.crosshair, 0.9, {p.x(), 0}, {p.x(), plotBottom_});
  scene_.line(ChartPart::crosshair, in.colors.crosshair, 0.9, {0, p.y()}, {plotRight_, p.y()});
  if (p.y() > mainBottom) return;  // over a sub-pane: no price tag
  // The inverse of the price mapping: a quarter of the way down a range of 1.0 to 1.2 gives 1.15.
  // The floor of 1 avoids dividing by zero when the main area has no height.
  const double share = (p.y() - ChartGeometry::kTopInset) / std::max(mainBottom - ChartGeometry::kTopInset, 1.0);
  const double price = in.range.high - share * (in.range.high - in.range.low);
  ChartTextLine tag;
  priceTag(tag.appendFixed(price, in.digits).view(), in.colors.crosshair, p.y(), mainBottom);
}

}  // namespace qv

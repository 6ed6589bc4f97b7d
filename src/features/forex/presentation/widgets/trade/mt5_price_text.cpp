/*
 * Splits a price into text runs, measures them and paints them, either in a widget or straight
 * onto a caller's painter. Price and digit changes go through recut(), which stores the runs; the
 * size hint and painting then read that stored cut, not the number. Measuring and painting must
 * use the same font sizes and weights, because right alignment starts from the measured width.
 */
#include "features/forex/presentation/widgets/trade/mt5_price_text.h"

#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "core/theme/tabular_figures.h"
#include "features/forex/presentation/utils/mt5_formatters.h"
#include "features/forex/presentation/widgets/trade/mt5_text_run.h"

namespace qv {

namespace {

constexpr int kRunWeight = 700;
constexpr int kLargeWeight = 800;

const TabularFigures& figures(double size, int weight) {
  return Mt5TextRun{QString(), QColor(), size, weight}.figures();
}

// Where the baseline of a line of `size` pixels sits when the line is exactly
// that tall (line height 1.0): the font's ascent and descent share the height.
qreal baselineIn(const QFontMetricsF& m, double size) {
  const qreal total = m.ascent() + m.descent();
  // With ascent 15, descent 5 and size 10 the baseline is 7.5 below the line's top. A font
  // reporting no height puts it at the bottom instead of dividing by zero.
  return total > 0 ? size * m.ascent() / total : size;
}

}  // namespace

Mt5PriceCut cutMt5Price(std::optional<double> price, int digits) {
  if (!price || !std::isfinite(*price) || *price <= 0) return {.missing = true};
  const int d = std::clamp(digits, 0, 8);
  const QString s = QString::number(*price, 'f', d);
  Mt5PriceCut cut;
  // From five decimals up the last one becomes the pipette: 1.23456 at 5 digits gives "1.23", "45"
  // and "6".
  if (d >= 5 && s.size() >= 3) {
    cut.pipette = s.right(1);
    const QString rest = s.chopped(1);
    if (rest.size() > 2) {
      cut.large = rest.right(2);
      cut.leading = rest.chopped(2);
    } else {
      cut.large = rest;
    }
  } else if (d >= 2 && s.contains(u'.')) {
    // With two to four decimals there is no pipette and every decimal is large: 151.234 at 3
    // digits gives "151." and "234".
    const qsizetype dot = s.indexOf(u'.');
    cut.leading = s.left(dot + 1);
    cut.large = s.mid(dot + 1);
  } else if (s.size() > 2) {
    // Without decimals the last two figures are large: 43250 at 0 digits gives "432" and "50".
    cut.large = s.right(2);
    cut.leading = s.chopped(2);
  } else {
    cut.large = s;
  }
  return cut;
}

qreal mt5PriceWidth(const Mt5PriceCut& cut, const Mt5PriceSizes& sizes) {
  if (cut.missing) return figures(sizes.small, kRunWeight).width(kMt5Missing);
  qreal w = figures(sizes.small, kRunWeight).width(cut.leading) + figures(sizes.large, kLargeWeight).width(cut.large);
  if (!cut.pipette.isEmpty()) w += Mt5PriceText::kPipetteShift + figures(sizes.pipette, kRunWeight).width(cut.pipette);
  return w;
}

qreal mt5PriceHeight(const Mt5PriceSizes& sizes) {
  return sizes.large + Mt5PriceText::kPipetteRaise;
}

// Leaves the painter's pen changed and sets no clip, so a caller whose box may be too narrow has
// to clip the overflow itself.
void paintMt5Price(QPainter& p, const QRectF& box, const Mt5PriceCut& cut, const Mt5PriceSizes& sizes,
                   const QColor& color) {
  p.setPen(color);
  const qreal lineTop = box.top() + Mt5PriceText::kPipetteRaise;
  const qreal total = mt5PriceWidth(cut, sizes);
  // Right-aligned; a price wider than the box keeps its start and loses its end.
  qreal x = total <= box.width() ? box.right() - total : box.left();

  if (cut.missing) {
    const TabularFigures& dash = figures(sizes.small, kRunWeight);
    dash.draw(p, QPointF(x, lineTop + baselineIn(dash.metrics(), sizes.small)), kMt5Missing);
    return;
  }
  const TabularFigures& large = figures(sizes.large, kLargeWeight);
  const qreal baseline = lineTop + baselineIn(large.metrics(), sizes.large);
  // Both runs stand on the large run's baseline, and each draw returns the advance that places the
  // next run.
  if (!cut.leading.isEmpty()) x += figures(sizes.small, kRunWeight).draw(p, QPointF(x, baseline), cut.leading);
  x += large.draw(p, QPointF(x, baseline), cut.large);
  if (!cut.pipette.isEmpty()) {
    // Set at the top of the line, then nudged up and right.
    const TabularFigures& pip = figures(sizes.pipette, kRunWeight);
    // The raise cancels the one in lineTop, so the pipette's line starts exactly at the top of the
    // box.
    const qreal pipBaseline = lineTop + baselineIn(pip.metrics(), sizes.pipette) - Mt5PriceText::kPipetteRaise;
    pip.draw(p, QPointF(x + Mt5PriceText::kPipetteShift, pipBaseline), cut.pipette);
  }
}

Mt5PriceText::Mt5PriceText(std::optional<double> price, int digits, QColor color, Mt5PriceSizes sizes, QWidget* parent)
    : QWidget(parent), price_(price), digits_(digits), color_(color), sizes_(sizes) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  recut();
}

void Mt5PriceText::setPrice(std::optional<double> price) {
  if (price == price_) return;
  price_ = price;
  recut();
}

void Mt5PriceText::setDigits(int digits) {
  if (digits == digits_) return;
  digits_ = digits;
  recut();
}

void Mt5PriceText::setColor(QColor color) {
  if (color == color_) return;
  color_ = color;
  update();
}

void Mt5PriceText::setSizes(Mt5PriceSizes sizes) {
  if (sizes == sizes_) return;
  sizes_ = sizes;
  updateGeometry();
  update();
}

void Mt5PriceText::recut() {
  const Mt5PriceCut next = cutMt5Price(price_, digits_);
  // A tick too small to alter the shown decimals stops here, without a repaint.
  if (next == cut_) return;
  // Tabular figures share one width, so comparing lengths is enough: 1.23456 to 1.23457 only
  // repaints, while 9.99999 to 10.00001 lengthens the leading run and asks for a new layout.
  const bool widthChanged = next.leading.size() != cut_.leading.size() || next.large.size() != cut_.large.size() ||
                            next.pipette.size() != cut_.pipette.size() || next.missing != cut_.missing;
  cut_ = next;
  if (widthChanged) updateGeometry();
  update();
}

// Rounded up, since a box even a fraction narrower than the price would switch painting to left
// alignment.
QSize Mt5PriceText::sizeHint() const {
  // Room above the line for the raised pipette.
  return QSize(qCeil(mt5PriceWidth(cut_, sizes_)), qCeil(mt5PriceHeight(sizes_)));
}

QSize Mt5PriceText::minimumSizeHint() const {
  // Zero width lets a layout squeeze the price below its hint; the height stays, so the raised
  // pipette still fits.
  return QSize(0, sizeHint().height());
}

void Mt5PriceText::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setClipRect(rect());
  paintMt5Price(p, QRectF(rect()), cut_, sizes_, color_);
}

}  // namespace qv

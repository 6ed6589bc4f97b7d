#pragma once
// A live price in the MT5 look: the last decimal (the pipette) small and raised,
// the two figures before it large, the rest small; a dash for no price.

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

class QPainter;

namespace qv {

// The three runs a price is drawn in; `missing` when only the dash is shown.
struct Mt5PriceCut {
  QString leading;
  QString large;
  QString pipette;
  bool missing = false;

  bool operator==(const Mt5PriceCut&) const = default;
};

// Cuts `price` written with `digits` decimals (clamped to 0..8, never grouped);
// missing for none, NaN, an infinity or a price not above 0.
Mt5PriceCut cutMt5Price(std::optional<double> price, int digits);

// Font sizes of the three runs; the dash uses the small one.
struct Mt5PriceSizes {
  double large = 22;
  double small = 15.5;
  double pipette = 11.5;

  static Mt5PriceSizes quotesRow() { return {22, 15.5, 11.5}; }
  static Mt5PriceSizes orderTicket() { return {28, 19, 14}; }
  static Mt5PriceSizes oneClickBar() { return {21, 14, 11}; }

  bool operator==(const Mt5PriceSizes&) const = default;
};

// Width of `cut` at `sizes`, and the height of its line with room for the raised pipette.
qreal mt5PriceWidth(const Mt5PriceCut& cut, const Mt5PriceSizes& sizes);
qreal mt5PriceHeight(const Mt5PriceSizes& sizes);
// Draws `cut` right-aligned in `box` (a price wider than the box keeps its start);
// painted lists draw their prices with it, as the widget does.
void paintMt5Price(QPainter& painter, const QRectF& box, const Mt5PriceCut& cut, const Mt5PriceSizes& sizes,
                   const QColor& color);

class Mt5PriceText : public QWidget {
  Q_OBJECT
 public:
  // The pipette is moved this far up and right of the line's top.
  static constexpr qreal kPipetteRaise = 3;
  static constexpr qreal kPipetteShift = 0.5;

  Mt5PriceText(std::optional<double> price, int digits, QColor color, Mt5PriceSizes sizes = Mt5PriceSizes::quotesRow(),
               QWidget* parent = nullptr);

  void setPrice(std::optional<double> price);
  void setDigits(int digits);
  void setColor(QColor color);
  void setSizes(Mt5PriceSizes sizes);

  std::optional<double> price() const { return price_; }
  const Mt5PriceCut& cut() const { return cut_; }
  QColor color() const { return color_; }
  const Mt5PriceSizes& sizes() const { return sizes_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void recut();

  std::optional<double> price_;
  int digits_;
  QColor color_;
  Mt5PriceSizes sizes_;
  Mt5PriceCut cut_;
};

}  // namespace qv

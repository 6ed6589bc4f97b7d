#pragma once
// Tabular figures for the texts the terminal paints itself. Qt 6.4 cannot switch
// on a font's "tnum" feature, so every digit is set on one fixed advance (the
// widest digit of the font) and centred in it: columns of prices line up and a
// ticking price never shifts its neighbours. Other characters keep their own
// advance. Rows repaint on every tick, so each text is shaped once and its glyphs
// kept (by the object and its copies).

#include <QFont>
#include <QFontMetricsF>
#include <QPointF>
#include <QString>
#include <memory>

class QPainter;

namespace qv {

class TabularFigures {
 public:
  explicit TabularFigures(const QFont& font);

  // The advance every digit gets.
  qreal digitAdvance() const { return digitAdvance_; }
  qreal width(const QString& text) const;
  // Draws `text` with its baseline starting at `origin`; returns the advance drawn.
  qreal draw(QPainter& painter, QPointF origin, const QString& text) const;
  // `text` cut at its end with "…" so that it fits `maxWidth` (the whole text when it fits).
  QString elided(const QString& text, qreal maxWidth) const;

  const QFont& font() const { return font_; }
  const QFontMetricsF& metrics() const { return metrics_; }

 private:
  struct Shaped;
  struct Shapes;
  static Shaped shape(const QFont& font, const QFontMetricsF& metrics, const QString& text);
  const Shaped& shaped(QStringView text) const;

  QFont font_;
  QFontMetricsF metrics_;
  qreal digitAdvance_ = 0;
  std::shared_ptr<Shapes> shapes_;
};

}  // namespace qv

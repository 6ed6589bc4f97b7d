/*
 * Paints a round badge whose letters and colour are both worked out from the symbol at each paint.
 * Only the symbol is stored, so changing it needs no more than a repaint. Letters, colour and
 * accessible name share one cleaned form: "eur/usd" and "EURUSD" look the same.
 */
#include "core/widgets/qv_symbol_badge.h"

#include <QLinearGradient>
#include <QPainter>

#include "core/theme/app_fonts.h"

namespace qv {

namespace {
QString cleaned(const QString& symbol) {
  return QString(symbol).remove(QLatin1Char('/')).toUpper();
}
}  // namespace

QvSymbolBadge::QvSymbolBadge(const QString& symbol, int diameter, QWidget* parent)
    : QWidget(parent), diameter_(diameter) {
  setFixedSize(diameter, diameter);
  setSymbol(symbol);
}

void QvSymbolBadge::setSymbol(const QString& symbol) {
  symbol_ = symbol;
  setAccessibleName(cleaned(symbol));
  update();
}

QString QvSymbolBadge::badgeText(const QString& symbol) {
  return cleaned(symbol).left(2);
}

// The order and number of colours decide which one a symbol gets; changing either recolours
// existing symbols.
const QList<QColor>& QvSymbolBadge::palette() {
  static const QList<QColor> colors = {QColor(0x3D5AFE), QColor(0x00B8D4), QColor(0x7C4DFF), QColor(0xFF6D00),
                                       QColor(0x00BFA5), QColor(0xD500F9), QColor(0x2962FF), QColor(0xFFAB00)};
  return colors;
}

// "AB" hashes to 65 * 31 + 66 = 2081, and 2081 % 8 = 1 picks the second colour. An empty symbol
// hashes to 0 and gets the first.
QColor QvSymbolBadge::paletteColor(const QString& symbol) {
  // A fixed string hash, the same in every run and on every machine.
  qint32 hash = 0;
  // Multiplied as unsigned so that long symbols wrap around; signed overflow would be undefined.
  for (QChar ch : cleaned(symbol)) hash = static_cast<qint32>(static_cast<quint32>(hash) * 31u + ch.unicode());
  // Widened before abs(), since the lowest 32-bit value has no positive counterpart in 32 bits.
  const qint64 index = std::abs(static_cast<qint64>(hash)) % palette().size();
  return palette().at(static_cast<int>(index));
}

void QvSymbolBadge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor base = color();
  QColor from = base, to = base;
  from.setAlphaF(0.95f);
  to.setAlphaF(0.65f);
  QLinearGradient gradient(QPointF(0, 0), QPointF(diameter_, diameter_));
  gradient.setColorAt(0, from);
  gradient.setColorAt(1, to);
  p.setPen(Qt::NoPen);
  p.setBrush(gradient);
  p.drawEllipse(QRectF(0, 0, diameter_, diameter_));
  TextStyle style = AppFonts::inter(Qt::white, 800, diameter_ * 0.34, 0.5);
  p.setFont(style.font());
  p.setPen(Qt::white);
  p.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace qv

#pragma once
// A round badge with the first two characters of a symbol on a gradient of a
// palette colour picked by a stable hash of the symbol.

#include <QWidget>

namespace qv {

class QvSymbolBadge : public QWidget {
  Q_OBJECT
 public:
  explicit QvSymbolBadge(const QString& symbol, int diameter = 22, QWidget* parent = nullptr);

  void setSymbol(const QString& symbol);
  QString text() const { return badgeText(symbol_); }
  QColor color() const { return paletteColor(symbol_); }

  // "EUR/USD" -> "EU", "x" -> "X".
  static QString badgeText(const QString& symbol);
  static QColor paletteColor(const QString& symbol);
  static const QList<QColor>& palette();

  QSize sizeHint() const override { return QSize(diameter_, diameter_); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString symbol_;
  int diameter_;
};

}  // namespace qv

#pragma once
// Line icons of the shell's tabs, drawn in one colour; thicker when selected.

#include <QColor>
#include <QSizeF>
#include <QString>

class QPainter;

namespace qv {

class Mt5NavIconPainter {
 public:
  Mt5NavIconPainter(QString id, QColor color, bool selected)
      : id_(std::move(id)), color_(std::move(color)), selected_(selected) {}

  // The ids it draws: quotes, market, dashboard, chart, trade, history, insights, profile.
  static bool handles(const QString& id);

  void paint(QPainter& painter, const QSizeF& size) const;
  // Only a change of id, colour or selection needs a repaint.
  bool shouldRepaint(const Mt5NavIconPainter& old) const {
    return old.id_ != id_ || old.color_ != color_ || old.selected_ != selected_;
  }

 private:
  QString id_;
  QColor color_;
  bool selected_;
};

}  // namespace qv

#pragma once
// The tab icons: painted line icons for the shell's tab ids, a standard icon for any other id.

#include <QWidget>

#include "core/widgets/mt5_nav_icon_painter.h"

namespace qv {

// A size-by-size box showing one tab icon.
class QvNavIconGraphic : public QWidget {
  Q_OBJECT
 public:
  QvNavIconGraphic(const QString& id, const QColor& color, bool selected, int size, QWidget* parent = nullptr);

  void setState(const QColor& color, bool selected);
  QString id() const { return id_; }
  bool isPainted() const { return Mt5NavIconPainter::handles(id_); }
  // The standard icon's name when the id has no painted icon.
  QString standardIconName() const;

  QSize sizeHint() const override { return QSize(size_, size_); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString id_;
  QColor color_;
  bool selected_;
  int size_;
};

class QvNavIcons {
 public:
  static QvNavIconGraphic* graphic(const QString& id, const QColor& color, bool selected, int size,
                                   QWidget* parent = nullptr);
  // The standard icon name for a tab id: quotes swap_vert, chart candlestick, trade
  // timeline, history history, profile person; any other id a circle.
  static QString of(const QString& id, bool selected);
};

}  // namespace qv

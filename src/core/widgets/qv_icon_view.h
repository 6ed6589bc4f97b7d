#pragma once
// One QvIcons icon at a fixed size, its colour from the theme through a function.

#include <QWidget>
#include <functional>

namespace qv {

class GlobalThemeExtensions;

class QvIconView : public QWidget {
  Q_OBJECT
 public:
  using ColorFn = std::function<QColor(const GlobalThemeExtensions&)>;
  QvIconView(const QString& name, int size, ColorFn color, QWidget* parent = nullptr);

  QString name() const { return name_; }
  QColor color() const;
  QSize sizeHint() const override { return QSize(size_, size_); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString name_;
  int size_;
  ColorFn color_;
};

}  // namespace qv

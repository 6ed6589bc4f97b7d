#pragma once
// The one-pixel line between rows, sections and panes, in the theme's divider
// colour. Pages differ only in how strong the line is, where it starts and how
// it is drawn; those are the look's fields, so every divider is this class.

#include <QWidget>

namespace qv {

struct HairlineLook {
  // Multiplies the divider colour's own opacity.
  double opacity = 1.0;
  // Left inset of a horizontal line (a rail's rows start after their margin).
  int indent = 0;
  // 0 fills the pixel; a width draws an antialiased line that thin through its middle.
  double strokeWidth = 0;
  Qt::Orientation orientation = Qt::Horizontal;
};

class HairlineDivider : public QWidget {
  Q_OBJECT
 public:
  explicit HairlineDivider(HairlineLook look = {}, QWidget* parent = nullptr);

  const HairlineLook& look() const { return look_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  HairlineLook look_;
};

}  // namespace qv

#pragma once
// Parts of the terminal's small bottom sheets: a hairline, an icon in a fixed or
// a theme colour, and a pressable entry (an icon and a label) that runs an action.

#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/widgets/themed_label.h"

namespace qv {

class Mt5PressableRow;

// A full-width line in the theme's border colour at `opacity`.
class Mt5SheetLine : public QWidget {
 public:
  explicit Mt5SheetLine(qreal opacity, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  qreal opacity_;
};

// A small icon in a fixed colour, or in the primary text colour when none is given.
class Mt5SheetIcon : public QWidget {
 public:
  Mt5SheetIcon(QString name, std::optional<QColor> color, int size, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString name_;
  std::optional<QColor> color_;
  int size_;
};

struct Mt5SheetEntry {
  QString icon;  // none when empty
  std::optional<QColor> iconColor;
  QString label;
  ThemedLabel::StyleFn style;
  int verticalPad = 13;
  std::function<void()> onTap;
};

// One entry row; its accessible name is its label.
Mt5PressableRow* makeMt5SheetEntry(const Mt5SheetEntry& entry);

}  // namespace qv

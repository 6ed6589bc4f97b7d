#pragma once
// The header row of a terminal tab (trade book, history, chart, profile): a
// leading block (a title with a line under it, an account switcher, the
// trader's avatar and name), room, then tools at the right end. Tabs differ in
// height, margins and spacing; those are the look.
//
//   auto* bar = new TabTitleBar({.height = 56, .margins = TabTitleBar::paddedMargins(this)});
//   bar->addLeading(TabTitleBar::titleColumn(title_, pnl_));
//   bar->addTrailing(refresh);

#include <QMargins>
#include <QWidget>

class QHBoxLayout;
class QLayout;
class QVBoxLayout;

namespace qv {

struct TabTitleBarLook {
  // A fixed height; 0 leaves it to the content.
  int height = 0;
  QMargins margins{0, 0, 0, 0};
  int spacing = 4;
};

class TabTitleBar : public QWidget {
  Q_OBJECT
 public:
  explicit TabTitleBar(TabTitleBarLook look = {}, QWidget* parent = nullptr);

  // The page's padding at the sides (4 px less at the right, where the tools'
  // own margin is) and `vertical` above and below.
  static QMargins paddedMargins(const QWidget* page, int vertical = 4);
  // A title with a second line under it, centred in the bar's height.
  static QVBoxLayout* titleColumn(QWidget* title, QWidget* second);

  // Leading blocks go left to right. One with a stretch takes the room between
  // them and the tools; without one, the room is left empty.
  void addLeading(QWidget* block, int stretch = 0, Qt::Alignment alignment = {});
  void addLeading(QLayout* block, int stretch = 0);
  // Tools go at the right end, left to right.
  void addTrailing(QWidget* tool, Qt::Alignment alignment = {});
  QHBoxLayout* row() const { return row_; }

 private:
  void endLeading();

  QHBoxLayout* row_;
  bool leadingStretches_ = false;
  bool leadingEnded_ = false;
};

}  // namespace qv

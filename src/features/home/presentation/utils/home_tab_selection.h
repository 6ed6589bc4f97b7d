#pragma once
// Which shell tab is in front and which tabs have had their page built. Every
// change of the tab in front is published on TabActivity.

#include <QList>
#include <QSet>

#include "features/home/presentation/utils/home_tabs.h"

namespace qv {

class HomeTabSelection {
 public:
  // Starts on `initialIndex` (the first tab when out of range), its page counted as built.
  explicit HomeTabSelection(QList<HomeTab> tabs = homeTabs(), int initialIndex = 0);

  const QList<HomeTab>& tabs() const { return tabs_; }
  int currentIndex() const { return current_; }
  QString currentId() const { return tabs_.value(current_).id; }
  bool isVisited(const QString& id) const { return visited_.contains(id); }

  // A click or shortcut: false (nothing happens) when `index` is out of range or
  // already in front.
  bool select(int index);
  // By id after resolving aliases: false when no tab has that id; otherwise the
  // tab is put in front, even when it already is.
  bool navigateTo(const QString& id);

 private:
  QList<HomeTab> tabs_;
  int current_ = 0;
  QSet<QString> visited_;
};

}  // namespace qv

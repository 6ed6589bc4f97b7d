/*
 * Keeps the current index and the visited ids in step and tells TabActivity which tab is in front.
 * A refused request changes none of the three.
 */
#include "features/home/presentation/utils/home_tab_selection.h"

#include "core/services/tab_activity.h"

namespace qv {

HomeTabSelection::HomeTabSelection(QList<HomeTab> tabs, int initialIndex) : tabs_(std::move(tabs)) {
  current_ = initialIndex >= 0 && initialIndex < tabs_.size() ? initialIndex : 0;
  if (!tabs_.isEmpty()) {
    visited_.insert(currentId());
    TabActivity::setCurrentTab(currentId());
  }
}

bool HomeTabSelection::select(int index) {
  if (index < 0 || index >= tabs_.size() || index == current_) return false;
  visited_.insert(tabs_[index].id);
  TabActivity::setCurrentTab(tabs_[index].id);
  current_ = index;
  return true;
}

bool HomeTabSelection::navigateTo(const QString& id) {
  const QString resolved = resolveHomeTabAlias(id);
  const int index = homeTabIndexOf(tabs_, resolved);
  if (index < 0) return false;
  // The resolved id is stored, since isVisited is asked with real tab ids: "wallet" marks
  // "profile" as visited.
  visited_.insert(resolved);
  current_ = index;
  TabActivity::setCurrentTab(resolved);
  return true;
}

}  // namespace qv

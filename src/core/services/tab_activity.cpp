/*
 * Keeps the front tab's id in one static object, made at first use.
 */
#include "core/services/tab_activity.h"

namespace qv {

TabActivity& TabActivity::instance() {
  static TabActivity activity;
  return activity;
}

QString TabActivity::currentTab() {
  return instance().current_;
}

void TabActivity::setCurrentTab(const QString& id) {
  TabActivity& self = instance();
  if (self.current_ == id) return;
  // Stored before the signal, so a slot calling currentTab() reads the new id.
  self.current_ = id;
  emit self.currentTabChanged(id);
}

}  // namespace qv

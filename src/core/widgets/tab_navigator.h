#pragma once
// A window's tab shell seen from the pages pushed above it: a pushed page has no
// shell among its ancestors, so it finds the shell under the first page of its
// page stack and asks it for a tab by id.
//
//   PageStack* stack = PageStack::of(this);
//   stack->popToFirst();
//   if (TabNavigator* shell = TabNavigator::under(stack->first())) shell->navigateToTab("chart");

#include <QString>
#include <QWidget>

namespace qv {

class TabNavigator {
 public:
  virtual ~TabNavigator() = default;

  // Selects the tab `id`; an unknown id changes nothing.
  virtual void navigateToTab(const QString& id) = 0;

  // `root` itself when it is a navigator, else the first one among its descendants; null when none.
  static TabNavigator* under(QWidget* root) {
    if (!root) return nullptr;
    if (auto* self = dynamic_cast<TabNavigator*>(root)) return self;
    for (QWidget* child : root->findChildren<QWidget*>()) {
      if (auto* navigator = dynamic_cast<TabNavigator*>(child)) return navigator;
    }
    return nullptr;
  }
};

}  // namespace qv

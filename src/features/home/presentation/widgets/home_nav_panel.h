#pragma once
// What the rail and the sidebar share: one destination button per tab, the tab
// in front marked, clicks on the others passed to the shell, and the user entry
// that opens the profile tab.

#include <QWidget>
#include <functional>

#include "features/home/presentation/utils/home_tabs.h"
#include "features/home/presentation/utils/nav_profile.h"

class QAbstractButton;

namespace qv {

class HomeNavPanel : public QWidget {
  Q_OBJECT
 public:
  HomeNavPanel(QList<HomeTab> tabs, int currentIndex, std::function<void(int)> onSelect, QWidget* parent = nullptr);

  void setCurrentIndex(int index);
  int currentIndex() const { return current_; }
  QAbstractButton* destination(int index) const { return destinations_.value(index); }
  virtual void setProfile(const NavProfile& profile) = 0;

 signals:
  void profileRequested();

 protected:
  const QList<HomeTab>& tabs() const { return tabs_; }
  // Adds the destination of the next tab; the one in front ignores clicks.
  void addDestination(QAbstractButton* destination);

 private:
  void render();

  QList<HomeTab> tabs_;
  int current_;
  std::function<void(int)> onSelect_;
  QList<QAbstractButton*> destinations_;
};

}  // namespace qv

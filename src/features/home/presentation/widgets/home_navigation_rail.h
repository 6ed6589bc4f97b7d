#pragma once
// The shell's navigation from 720 to 1199 px: the user's avatar on top, then one
// destination per tab (painted icon with its label below).

#include "features/home/presentation/widgets/home_nav_panel.h"

namespace qv {

class NavAvatar;

class HomeNavigationRail : public HomeNavPanel {
  Q_OBJECT
 public:
  static constexpr int kMinWidth = 76;

  HomeNavigationRail(QList<HomeTab> tabs, int currentIndex, std::function<void(int)> onSelect,
                     QWidget* parent = nullptr);

  void setProfile(const NavProfile& profile) override;
  NavAvatar* avatar() const { return avatar_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  NavAvatar* avatar_;
};

}  // namespace qv

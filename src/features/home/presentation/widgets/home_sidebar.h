#pragma once
// The shell's navigation from 1200 px: 220 wide on the card background, the user
// on top, one row per tab with its Ctrl shortcut, and the shortcut hint at the foot.

#include "features/home/presentation/widgets/home_nav_panel.h"

namespace qv {

class NavAvatar;
class ThemedLabel;

class HomeSidebar : public HomeNavPanel {
  Q_OBJECT
 public:
  static constexpr int kWidth = 220;

  HomeSidebar(QList<HomeTab> tabs, int currentIndex, std::function<void(int)> onSelect, QWidget* parent = nullptr);

  void setProfile(const NavProfile& profile) override;
  QAbstractButton* header() const { return header_; }
  NavAvatar* avatar() const { return avatar_; }
  QString displayName() const;
  QString hint() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QAbstractButton* header_;
  NavAvatar* avatar_;
  ThemedLabel* name_;
  ThemedLabel* hint_;
};

}  // namespace qv

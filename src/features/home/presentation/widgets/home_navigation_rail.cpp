/*
 * Builds the narrow navigation column and paints its background and destinations. The base panel
 * holds the tabs, the index and the click handling; here each tab gets a button, registered
 * through addDestination(), which paints itself from its checked state and the current theme. The
 * avatar's click is forwarded as profileRequested.
 */
#include "features/home/presentation/widgets/home_navigation_rail.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/theme/global_theme_extensions.h"
#include "core/widgets/mt5_nav_icon_painter.h"
#include "core/widgets/plain_tool_tip.h"
#include "features/home/presentation/widgets/nav_avatar.h"

namespace qv {

namespace {

constexpr int kRailIconSize = 22;
constexpr int kDestinationHeight = 64;

class RailDestination : public QAbstractButton {
 public:
  RailDestination(HomeTab tab, QWidget* parent) : QAbstractButton(parent), tab_(std::move(tab)) {
    setCheckable(true);
    setText(tab_.label);
    setAccessibleName(tab_.label);
    setToolTip(tab_.label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(kDestinationHeight);
  }

 protected:
  // A click would normally toggle a checkable button. Doing nothing here leaves the mark to the
  // panel's setChecked() calls.
  void nextCheckState() override {}

  void paintEvent(QPaintEvent*) override {
    const GlobalThemeExtensions t(this);
    const bool selected = isChecked();
    const QColor color = selected ? t.colors().primary : t.textTertiary();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // In the 84 px wide rail the indicator starts at x = (84 - 56) / 2 = 14 and spans y = 6 to 38.
    // The radius of 16 used below is half its height, so the ends are round.
    const QRectF indicator((width() - 56) / 2.0, 6, 56, 32);
    if (selected || isDown()) {
      QPainterPath pill;
      pill.addRoundedRect(indicator, 16, 16);
      p.fillPath(pill, t.theme().navIndicator);
    }
    p.save();
    p.translate(indicator.center().x() - kRailIconSize / 2.0, indicator.center().y() - kRailIconSize / 2.0);
    Mt5NavIconPainter(tab_.id, color, selected).paint(p, QSizeF(kRailIconSize, kRailIconSize));
    p.restore();
    const QFont font = AppFonts::labelMedium(color).withWeight(selected ? 700 : 500).font();
    p.setFont(font);
    p.setPen(selected ? t.textPrimary() : t.textSecondary());
    // Starts 4 px under the indicator: 38 + 4 = 42, and 18 px of height end at 60, within the 64
    // px button.
    const QRectF line(2, indicator.bottom() + 4, width() - 4, 18);
    p.drawText(line, Qt::AlignCenter, QFontMetrics(font).elidedText(tab_.label, Qt::ElideRight, int(line.width())));
  }

 private:
  HomeTab tab_;
};

}  // namespace

HomeNavigationRail::HomeNavigationRail(QList<HomeTab> tabs, int currentIndex, std::function<void(int)> onSelect,
                                       QWidget* parent)
    : HomeNavPanel(std::move(tabs), currentIndex, std::move(onSelect), parent) {
  setMinimumWidth(kMinWidth);
  setFixedWidth(kMinWidth + 8);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 16, 0, 16);
  column->setSpacing(4);
  column->addWidget(avatar_ = new NavAvatar(18), 0, Qt::AlignHCenter);
  // Signal to signal: whoever listens to the panel need not know about the avatar.
  connect(avatar_, &NavAvatar::clicked, this, &HomeNavPanel::profileRequested);
  // The destinations sit towards the top: a tenth of the free room above them.
  column->addStretch(1);
  // The parameter of the same name has been moved from and hides the accessor, so this-> is needed
  // to reach the panel's own list.
  for (const HomeTab& tab : this->tabs()) {
    auto* destination = new RailDestination(tab, this);
    column->addWidget(destination);
    addDestination(destination);
  }
  // Shares the free height 1 to 9 with the stretch above: of 200 spare pixels, 20 go above the
  // destinations and 180 below.
  column->addStretch(9);
}

void HomeNavigationRail::setProfile(const NavProfile& profile) {
  avatar_->setProfile(profile.initial(), profile.avatarUrl);
  setPlainToolTip(avatar_, profile.displayName);
  avatar_->setAccessibleName(profile.displayName);
}

void HomeNavigationRail::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), GlobalThemeExtensions(this).theme().navBackground);
}

}  // namespace qv

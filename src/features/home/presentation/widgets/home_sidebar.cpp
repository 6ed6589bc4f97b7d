/*
 * Builds the wide navigation column: a clickable header with avatar and name, a row per tab and a
 * hint at the foot. Rows are registered with the base panel, which marks the current one and
 * reports clicks; they paint icon, label and shortcut text themselves. The shortcuts are just
 * displayed here, with no key handling attached. Header and avatar clicks both end in
 * profileRequested.
 */
#include "features/home/presentation/widgets/home_sidebar.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/theme/global_theme_extensions.h"
#include "core/widgets/mt5_nav_icon_painter.h"
#include "core/widgets/themed_label.h"
#include "features/home/presentation/widgets/nav_avatar.h"

namespace qv {

namespace {

constexpr int kSidebarIconSize = 20;
constexpr int kRowHeight = 44;

QString shortcutOf(int position) {
  return QStringLiteral("Ctrl+%1").arg(position);
}

// A plain clickable area holding other widgets.
class HeaderButton : public QAbstractButton {
 public:
  using QAbstractButton::QAbstractButton;

 protected:
  // QAbstractButton leaves this method pure virtual, so it has to exist; the visible content comes
  // from the child widgets.
  void paintEvent(QPaintEvent*) override {}
};

class SidebarDestination : public QAbstractButton {
 public:
  // The position counts from 1 and goes into the shortcut text: the first row shows "Ctrl+1". The
  // accessible name joins both parts, as in "Label, Ctrl+1".
  SidebarDestination(HomeTab tab, int position, QWidget* parent)
      : QAbstractButton(parent), tab_(std::move(tab)), hint_(shortcutOf(position)) {
    setCheckable(true);
    setText(tab_.label);
    setAccessibleName(tab_.label + QStringLiteral(", ") + hint_);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setMinimumHeight(kRowHeight);
  }

 protected:
  // Clicking must not toggle the row, as the panel decides which one is checked.
  void nextCheckState() override {}

  void paintEvent(QPaintEvent*) override {
    const GlobalThemeExtensions t(this);
    const bool selected = isChecked();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Leaves 2 px above and below, so a 44 px row has a 40 px high shape and neighbouring tints do
    // not touch.
    const QRectF box = QRectF(rect()).adjusted(0, 2, 0, -2);
    QPainterPath shape;
    shape.addRoundedRect(box, 8, 8);
    if (selected || isDown()) {
      QColor tint = t.colors().primary;
      tint.setAlphaF(0.10f);
      p.fillPath(shape, tint);
    }
    const QColor iconColor = selected ? t.colors().primary : t.textTertiary();
    p.save();
    p.translate(12, box.center().y() - kSidebarIconSize / 2.0);
    Mt5NavIconPainter(tab_.id, iconColor, selected).paint(p, QSizeF(kSidebarIconSize, kSidebarIconSize));
    p.restore();

    // The shortcut is measured and placed first because the label gets the room that is left. In a
    // 196 px row with a 40 px shortcut, the shortcut starts at 196 - 12 - 40 = 144.
    const QFont hintFont = AppFonts::labelSmall(t.textTertiary()).font();
    const double hintWidth = QFontMetricsF(hintFont).horizontalAdvance(hint_);
    p.setFont(hintFont);
    p.setPen(t.textTertiary());
    const QRectF hintBox(box.right() - 12 - hintWidth, box.top(), hintWidth, box.height());
    p.drawText(hintBox, Qt::AlignVCenter | Qt::AlignRight, hint_);

    const TextStyle style = selected ? AppFonts::labelLarge(t.colors().primary).withWeight(700)
                                     : AppFonts::labelLarge(t.textSecondary()).withWeight(500);
    const QFont font = style.font();
    p.setFont(font);
    p.setPen(style.color);
    // The label starts after margin, icon and gap at 12 + 20 + 12 = 44 and stops 8 px before the
    // shortcut. With that shortcut at 144 it has 136 - 44 = 92 px, and longer text is elided.
    const QRectF labelBox(12 + kSidebarIconSize + 12, box.top(), hintBox.left() - 8 - (12 + kSidebarIconSize + 12),
                          box.height());
    p.drawText(labelBox, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(font).elidedText(tab_.label, Qt::ElideRight, int(labelBox.width())));
  }

 private:
  HomeTab tab_;
  QString hint_;
};

}  // namespace

HomeSidebar::HomeSidebar(QList<HomeTab> tabs, int currentIndex, std::function<void(int)> onSelect, QWidget* parent)
    : HomeNavPanel(std::move(tabs), currentIndex, std::move(onSelect), parent) {
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 16, 12, 16);
  column->setSpacing(2);

  header_ = new HeaderButton(this);
  header_->setCursor(Qt::PointingHandCursor);
  header_->setFocusPolicy(Qt::NoFocus);
  auto* headerRow = new QHBoxLayout(header_);
  headerRow->setContentsMargins(4, 4, 4, 4);
  headerRow->setSpacing(10);
  headerRow->addWidget(avatar_ = new NavAvatar(17));
  // The stretch of 1 gives the name the width beside the avatar, and eliding keeps a long name
  // within the fixed sidebar.
  headerRow->addWidget(
      name_ = new ThemedLabel(
          {}, [](const GlobalThemeExtensions& t) { return AppFonts::titleMedium(t.textPrimary()).withWeight(700); }),
      1);
  name_->setElided(true);
  connect(header_, &QAbstractButton::clicked, this, &HomeNavPanel::profileRequested);
  // The avatar reports mouse releases through its own signal, so it is connected as well as the
  // header around it.
  connect(avatar_, &NavAvatar::clicked, this, &HomeNavPanel::profileRequested);
  column->addWidget(header_);
  column->addSpacing(16);

  // Uses the accessor through this->, since the constructor's parameter was moved into the base
  // and is no longer usable. Rows are added in tab order because addDestination() numbers them by
  // call order.
  for (int i = 0; i < this->tabs().size(); ++i) {
    auto* destination = new SidebarDestination(this->tabs()[i], i + 1, this);
    column->addWidget(destination);
    addDestination(destination);
  }
  // Takes up the spare height, which pushes the hint to the bottom edge.
  column->addStretch(1);
  column->addWidget(hint_ = new ThemedLabel(homeShortcutHint(int(this->tabs().size())), &GlobalThemeExtensions::bodyS));
  hint_->setWordWrap(true);
}

// Feeds the avatar and the name label together, and names the header for screen readers, as that
// button has no text of its own.
void HomeSidebar::setProfile(const NavProfile& profile) {
  avatar_->setProfile(profile.initial(), profile.avatarUrl);
  name_->setText(profile.displayName);
  header_->setAccessibleName(profile.displayName);
}

QString HomeSidebar::displayName() const {
  return name_->text();
}

QString HomeSidebar::hint() const {
  return hint_->text();
}

void HomeSidebar::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), GlobalThemeExtensions(this).cardBackground());
}

}  // namespace qv

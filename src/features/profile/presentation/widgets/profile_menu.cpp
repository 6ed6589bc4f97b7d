/*
 * Builds the profile menu from a table of bands and rows, paints each row by hand and carries out
 * the row's action. A row runs its onTap from a click, a key or its switch; the menu points that
 * at its own activate(), which toggles the theme, asks about sign-out or pushes a page. Display
 * state comes in by another path: setProfile sets the badges and refreshThemeRow updates the theme
 * row. rows_ and actions_ are filled in step, so an index into one fits the other.
 */
#include "features/profile/presentation/widgets/profile_menu.h"

#include <QCoro/QCoroTask>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/async/detached.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/global_theme_extensions.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/hairline_divider.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/qv_icons.h"
#include "features/auth/presentation/auth_bloc.h"
#include "features/forex/presentation/widgets/trade/mt5_text_run.h"
#include "features/forex/presentation/widgets/trade/section_band.h"
#include "features/profile/presentation/widgets/profile_switch_item.h"
#include "features/theme/presentation/theme_bloc.h"

namespace qv {

namespace {

constexpr int kRowPadH = 16;
constexpr int kTile = 36;
constexpr int kTileIcon = 20;
constexpr int kChevron = 18;
constexpr double kTitleSize = 14;
constexpr double kSubtitleSize = 12;
constexpr double kBadgeSize = 10;

QColor withAlpha(QColor color, qreal alpha) {
  color.setAlphaF(float(alpha));
  return color;
}

}  // namespace

// ---- Row ------------------------------------------------------------------------

Mt5ProfileRow::Mt5ProfileRow(Spec spec, QWidget* parent) : QWidget(parent), spec_(std::move(spec)) {
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Without an action the row keeps the arrow cursor and takes no keyboard focus, and activate()
  // does nothing.
  setCursor(spec_.onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setFocusPolicy(spec_.onTap ? Qt::StrongFocus : Qt::NoFocus);
  setAccessibleName(spec_.title);
  setAccessibleDescription(spec_.subtitle);
  if (spec_.hasSwitch) {
    switch_ = new ProfileSwitch(this);
    // Set before the signal is connected, so the starting value cannot run the row's action.
    switch_->setChecked(spec_.switchOn);
    // The switch's own new value is not used: the row's action decides.
    connect(switch_, &ProfileSwitch::toggled, this, [this](bool) { activate(); });
  }
  // Theme colours are read while painting, so a repaint is enough to follow a theme change.
  connect(&AppThemeHost::instance(), &AppThemeHost::themeChanged, this, qOverload<>(&QWidget::update));
}

QColor Mt5ProfileRow::titleColor() const {
  return spec_.titleColor.value_or(GlobalThemeExtensions(this).textPrimary());
}

void Mt5ProfileRow::setBadge(std::optional<ProfileBadge> badge) {
  if (spec_.badge == badge) return;
  spec_.badge = std::move(badge);
  update();
}

void Mt5ProfileRow::setIconAndSubtitle(const QString& icon, const QString& subtitle) {
  if (spec_.icon == icon && spec_.subtitle == subtitle) return;
  spec_.icon = icon;
  spec_.subtitle = subtitle;
  // The subtitle is painted rather than held in a label, so the description has to be updated
  // along with it for assistive tools.
  setAccessibleDescription(subtitle);
  update();
}

void Mt5ProfileRow::setSwitchOn(bool on) {
  spec_.switchOn = on;
  if (switch_) switch_->setChecked(on);
}

void Mt5ProfileRow::activate() {
  if (spec_.onTap) spec_.onTap();
}

void Mt5ProfileRow::mouseReleaseEvent(QMouseEvent* event) {
  // A left press dragged off the row before release does not count as a click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    event->accept();
    activate();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void Mt5ProfileRow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
    event->accept();
    activate();
    return;
  }
  QWidget::keyPressEvent(event);
}

void Mt5ProfileRow::focusInEvent(QFocusEvent* event) {
  // Shift+Tab reports the backtab reason, so both directions count. Focus gained by a click clears
  // the flag.
  keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
  update();
  QWidget::focusInEvent(event);
}

void Mt5ProfileRow::focusOutEvent(QFocusEvent* event) {
  keyboardFocus_ = false;
  update();
  QWidget::focusOutEvent(event);
}

// Lays the row out from both ends: the tile at the left, the switch or chevron at the right, and
// the text in what remains. `right` moves inwards as parts are placed, so the order of these steps
// matters.
void Mt5ProfileRow::paintEvent(QPaintEvent*) {
  const GlobalThemeExtensions t(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (keyboardFocus_) p.fillRect(rect(), withAlpha(spec_.accent, 0.06));

  // The icon tile.
  const QRectF tile(kRowPadH, (height() - kTile) / 2.0, kTile, kTile);
  p.setPen(Qt::NoPen);
  p.setBrush(withAlpha(spec_.accent, 0.12));
  p.drawRoundedRect(tile, 9, 9);
  // Centres the icon in its tile: (36 - 20) / 2 leaves 8 on each side.
  const qreal inset = (kTile - kTileIcon) / 2.0;
  QvIcons::paint(p, tile.adjusted(inset, inset, -inset, -inset), spec_.icon, spec_.accent);

  // The right end: the switch (a child widget) or a chevron.
  qreal right = width() - kRowPadH;
  if (switch_) {
    const QSize s = switch_->sizeHint();
    // No layout manages the switch, so it is placed here, from the row's current width. The 12
    // taken off below keeps the text clear of it.
    switch_->setGeometry(int(right) - s.width(), (height() - s.height()) / 2, s.width(), s.height());
    right -= s.width() + 12;
  } else {
    const QRectF chevron(right - kChevron, (height() - kChevron) / 2.0, kChevron, kChevron);
    QvIcons::paint(p, chevron, QStringLiteral("chevron_right"), t.textTertiary());
    right -= kChevron + 12;
  }

  // Title with its badge chip, then the subtitle on one line.
  const qreal left = tile.right() + 14;
  const Mt5TextRun title{spec_.title, titleColor(), kTitleSize, 700};
  const Mt5TextRun subtitle{spec_.subtitle, t.textSecondary(), kSubtitleSize, 400};
  const qreal titleHeight = mt5LineBox({title}).height;
  const qreal subtitleHeight = mt5LineBox({subtitle}).height;
  // Title, a gap of 3 and subtitle are centred as one block: line heights of 17 and 15 in a row of
  // 64 put the top at 14.5.
  const qreal top = (height() - titleHeight - 3 - subtitleHeight) / 2;
  qreal titleRight = right;
  if (spec_.badge) {
    const Mt5TextRun badge{spec_.badge->text, spec_.badge->color, kBadgeSize, 700};
    const qreal chipWidth = badge.width() + 12;
    // The chip sits 8 after the title, but a long title cannot push it past `right`. In a row 360
    // wide with a chevron, `right` is 314, so a chip 60 wide starts at 254 at the latest and the
    // title's limit becomes 250.
    const qreal chipLeft = std::min(left + title.width() + 8, right - chipWidth);
    const QRectF chip(chipLeft, top + (titleHeight - 18) / 2, chipWidth, 18);
    p.setBrush(withAlpha(spec_.badge->color, 0.14));
    p.setPen(QPen(withAlpha(spec_.badge->color, 0.45), 0.8));
    p.drawRoundedRect(chip, 5, 5);
    drawMt5Line(p, chip.top() + (chip.height() - mt5LineBox({badge}).height) / 2, chip.left() + 6, chip.right(),
                {badge});
    titleRight = chip.left() - 4;
  }
  drawMt5Line(p, top, left, titleRight, {title});
  drawMt5Line(p, top + titleHeight + 3, left, right, {subtitle});
}

// ---- Divider --------------------------------------------------------------------

// ---- Menu -----------------------------------------------------------------------

ProfileMenu::ProfileMenu(Dependencies deps, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), theme_(deps_.theme), auth_(deps_.auth) {
  setObjectName(QStringLiteral("profileMenu"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const auto& bands = profileMenuBands();
  for (const ProfileMenuBandSpec& band : bands) {
    auto* header = new SectionBand(band.label);
    bands_.append(header);
    column->addWidget(header);
    for (qsizetype i = 0; i < band.rows.size(); ++i) {
      const ProfileMenuRowSpec& spec = band.rows[i];
      // Copied out so that the callback holds its own value and does not refer to the loop's spec.
      const ProfileMenuAction action = spec.action;
      Mt5ProfileRow::Spec row{.icon = spec.icon, .title = spec.title, .subtitle = spec.subtitle};
      row.onTap = [this, action] { activate(action); };
      if (action == ProfileMenuAction::theme) row.hasSwitch = true;
      if (action == ProfileMenuAction::signOut) {
        row.accent = kProfileMenuRed;
        row.titleColor = kProfileMenuRed;
      }
      auto* widget = new Mt5ProfileRow(std::move(row));
      rows_.append(widget);
      actions_.append(action);
      column->addWidget(widget);
      // Between the rows of a band, and after the last row of the menu.
      if (i + 1 < band.rows.size() || &band == &bands.last())
        column->addWidget(new HairlineDivider({.opacity = 0.45, .strokeWidth = 0.6}));
    }
  }
  // Needs the rows built above. It gives the badges their state for no profile until the owner
  // supplies one.
  setProfile(std::nullopt);
  if (theme_) connect(theme_, &StateHolderBase::changed, this, &ProfileMenu::refreshThemeRow);
  // The theme row is worked out from both the holder's state and the darkness actually shown, so a
  // change in either one refreshes it.
  connect(&AppThemeHost::instance(), &AppThemeHost::themeChanged, this, &ProfileMenu::refreshThemeRow);
  refreshThemeRow();
}

// Gives null for an action without a row. setProfile and refreshThemeRow use the result unchecked,
// so the table has to keep its kyc, twoFactor and theme rows.
Mt5ProfileRow* ProfileMenu::row(ProfileMenuAction action) const {
  const qsizetype i = actions_.indexOf(action);
  return i < 0 ? nullptr : rows_[i];
}

void ProfileMenu::setProfile(const std::optional<ProfileEntity>& profile) {
  row(ProfileMenuAction::kyc)->setBadge(profileKycBadge(profile));
  row(ProfileMenuAction::twoFactor)->setBadge(profileTwoFactorBadge(profile));
}

void ProfileMenu::refreshThemeRow() {
  // The darkness shown is passed along with the theme state; without a theme holder, the initial
  // state stands in for the latter.
  const bool shownDark = AppThemeHost::of(this).isDark();
  const ProfileThemeRow state =
      theme_ ? profileThemeRow(theme_->state(), shownDark) : profileThemeRow(ThemeState{ThemeInitial{}}, shownDark);
  Mt5ProfileRow* themeRow = row(ProfileMenuAction::theme);
  themeRow->setIconAndSubtitle(state.icon, state.subtitle);
  themeRow->setSwitchOn(state.dark);
}

void ProfileMenu::activate(ProfileMenuAction action) {
  switch (action) {
    case ProfileMenuAction::theme:
      // Only requests the change. The row is brought up to date when the holder's changed signal
      // reaches refreshThemeRow.
      if (theme_) theme_->add(ThemeToggleRequested{});
      return;
    case ProfileMenuAction::signOut:
      confirmSignOut();
      return;
    default:
      break;
  }
  if (!deps_.pageFor) return;
  // The stack is looked up before the page is made, so no page is created when there is nothing to
  // push it on.
  PageStack* stack = PageStack::of(this);
  if (!stack) return;
  if (QWidget* page = deps_.pageFor(action)) runDetached(openPage(action, stack, page));
}

QCoro::Task<void> ProfileMenu::openPage(ProfileMenuAction action, PageStack* stack, QWidget* page) {
  // The menu can be destroyed while the page is open. The guarded pointer is tested after the
  // wait, before any member is touched.
  QPointer<ProfileMenu> self(this);
  co_await stack->pushForResult<bool>(page);
  if (self && self->deps_.pageClosed) self->deps_.pageClosed(action);
}

QCoro::Task<void> ProfileMenu::confirmSignOut() {
  // Further sign-out presses are dropped while the question is open, so only one dialog is shown
  // at a time.
  if (confirming_) co_return;
  QPointer<ProfileMenu> self(this);
  confirming_ = true;
  ConfirmOptions options;
  options.title = QStringLiteral("Sign Out of Terminal");
  options.message = QStringLiteral("Are you sure you want to disconnect your trading session?");
  options.confirmLabel = QStringLiteral("Sign Out");
  options.cancelLabel = QStringLiteral("Cancel");
  options.destructive = true;
  options.confirmColor = kProfileMenuRed;
  const bool confirmed = co_await ConfirmDialog::ask(this, options);
  // Comes before the flag is cleared, since confirming_ is a member and the menu may have gone
  // during the wait.
  if (!self) co_return;
  confirming_ = false;
  if (confirmed && auth_) auth_->add(AuthLogoutRequested{});
}

}  // namespace qv

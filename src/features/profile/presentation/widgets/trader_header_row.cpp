/*
 * Lays out the avatar, the name with its badge, a second line and an edit button, and paints the
 * avatar, badge and login line by hand. Data comes in through set(), which hands each child its
 * part and shows either the e-mail or the login line. That visibility is the state loginLine() and
 * lineText() go by. Clicks run the callbacks given to the constructor, the avatar and the edit
 * button sharing one.
 */
#include "features/profile/presentation/widgets/trader_header_row.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/global_theme_extensions.h"
#include "core/widgets/qv_icons.h"
#include "core/widgets/themed_label.h"

namespace qv {

namespace {

constexpr int kAvatarSide = 44;
// Used by both sizeHint() and paintEvent() of the login line, so the measured width follows the
// drawn icon.
constexpr int kCopyIcon = 13;

// Only the font is taken from the style, so the black is dropped and each painter sets its own
// pen. Measuring and drawing must pass the same size and weight, or the texts no longer fit their
// size hints.
QFont headerRowFont(double size, int weight) {
  return AppFonts::inter(Qt::black, weight, size).font();
}

// The square avatar: the initials on an accent tint.
class InitialsAvatar : public QAbstractButton {
 public:
  // The initials live in the button's own text(), which TraderHeaderRow::set() fills and
  // paintEvent() draws.
  InitialsAvatar() {
    setFixedSize(kAvatarSide, kAvatarSide);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Edit Profile"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const QColor accent = QColor::fromRgba(ProfileTabColors::kAccentBlue);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = accent;
    fill.setAlphaF(underMouse() ? 0.22f : 0.14f);
    p.setPen(QPen(accent, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.setFont(headerRowFont(16, 800));
    p.setPen(accent);
    p.drawText(rect(), Qt::AlignCenter, text());
  }
};

}  // namespace

// The fixed policy makes sizeHint() the real size, so the chip keeps its full text while the name
// beside it gives way.
KycBadgeChip::KycBadgeChip(QWidget* parent) : QAbstractButton(parent) {
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The width depends on the text, so a new badge needs a new layout as well as a repaint. The
// accessible name is set by hand because the text is kept in badge_, not in the button's text().
void KycBadgeChip::setBadge(const KycBadge& badge) {
  if (badge == badge_) return;
  badge_ = badge;
  setAccessibleName(badge.text);
  updateGeometry();
  update();
}

QSize KycBadgeChip::sizeHint() const {
  const QFontMetricsF m(headerRowFont(10, 800));
  // Rounded up so the text is not clipped, plus 7 on each side: an advance of 41.3 gives 42 + 14 =
  // 56.
  return QSize(qCeil(m.horizontalAdvance(badge_.text)) + 14, 20);
}

void KycBadgeChip::paintEvent(QPaintEvent*) {
  // fromRgba() keeps the alpha byte, so badge colours must carry it: a value with alpha 0 would
  // draw the text invisible.
  const QColor color = QColor::fromRgba(badge_.color);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor fill = color;
  fill.setAlphaF(underMouse() ? 0.24f : 0.14f);
  QColor border = color;
  border.setAlphaF(0.5f);
  p.setPen(QPen(border, 1));
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  p.setFont(headerRowFont(10, 800));
  p.setPen(color);
  p.drawText(rect(), Qt::AlignCenter, badge_.text);
}

// The preferred width may shrink below sizeHint(); paintEvent() then cuts the texts.
ProfileLoginButton::ProfileLoginButton(QWidget* parent) : QAbstractButton(parent) {
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setToolTip(QStringLiteral("Copy account number"));
}

void ProfileLoginButton::setLine(const ProfileLoginLine& line) {
  if (line == line_) return;
  line_ = line;
  setAccessibleName(line.login);
  updateGeometry();
  update();
}

QSize ProfileLoginButton::sizeHint() const {
  const QFontMetricsF m(headerRowFont(12, 500));
  // Adds up the same gaps paintEvent() steps through. With a login 100 wide and an mt5 text 80
  // wide this is 100 + 4 + 13, then 6 + 80, so 203; the hint is 205.
  qreal w = m.horizontalAdvance(line_.login) + 4 + kCopyIcon;
  if (!line_.mt5.isEmpty()) w += 6 + m.horizontalAdvance(line_.mt5);
  return QSize(qCeil(w) + 2, 18);
}

void ProfileLoginButton::paintEvent(QPaintEvent*) {
  const GlobalThemeExtensions t(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QFont font = headerRowFont(12, 500);
  const QFontMetricsF m(font);
  p.setFont(font);
  const QRectF box(rect());
  // The texts are cut at the right edge, never wrapped.
  const QString login = m.elidedText(line_.login, Qt::ElideRight, box.width());
  p.setPen(t.textSecondary());
  p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, login);
  // Measured from the cut text, so the icon follows what is really drawn. For a login 100 wide the
  // icon starts at 104 and the mt5 text at 104 + 13 + 6 = 123.
  qreal x = m.horizontalAdvance(login) + 4;
  QvIcons::paint(p, QRectF(x, (height() - kCopyIcon) / 2.0, kCopyIcon, kCopyIcon), QStringLiteral("copy"),
                 t.textTertiary());
  x += kCopyIcon + 6;
  // The mt5 text is left out once no room remains: starting at 123, a box 120 wide drops it and
  // one 150 wide leaves it 27 to be cut into.
  if (!line_.mt5.isEmpty() && x < box.width()) {
    p.setPen(QColor::fromRgba(ProfileTabColors::kAccentBlue));
    const QRectF rest(x, 0, box.width() - x, box.height());
    p.drawText(rest, Qt::AlignLeft | Qt::AlignVCenter, m.elidedText(line_.mt5, Qt::ElideRight, rest.width()));
  }
}

TraderHeaderRow::TraderHeaderRow(Actions actions, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setSpacing(12);
  avatar_ = new InitialsAvatar;
  avatar_->setObjectName(QStringLiteral("profileAvatar"));
  row->addWidget(avatar_);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(3);
  auto* nameRow = new QHBoxLayout;
  nameRow->setSpacing(8);
  name_ = new ThemedLabel({}, [](const GlobalThemeExtensions& t) { return AppFonts::inter(t.textPrimary(), 800, 16); });
  // Eliding lets the name give up width first when the row is narrow.
  name_->setElided(true);
  name_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  nameRow->addWidget(name_, 0);
  badge_ = new KycBadgeChip;
  badge_->setObjectName(QStringLiteral("kycBadge"));
  nameRow->addWidget(badge_, 0, Qt::AlignVCenter);
  // Takes the spare width, so the badge stays right behind the name instead of drifting to the
  // edge.
  nameRow->addStretch(1);
  texts->addLayout(nameRow);
  email_ =
      new ThemedLabel({}, [](const GlobalThemeExtensions& t) { return AppFonts::inter(t.textSecondary(), 500, 12); });
  email_->setElided(true);
  texts->addWidget(email_);
  login_ = new ProfileLoginButton;
  login_->setObjectName(QStringLiteral("loginLine"));
  texts->addWidget(login_);
  row->addLayout(texts, 1);

  edit_ = new QToolButton;
  edit_->setObjectName(QStringLiteral("editProfile"));
  edit_->setToolTip(QStringLiteral("Edit Profile"));
  edit_->setAccessibleName(QStringLiteral("Edit Profile"));
  edit_->setAutoRaise(true);
  edit_->setCursor(Qt::PointingHandCursor);
  edit_->setIconSize(QSize(20, 20));
  // The icon is made with a fixed colour, so it has to be rebuilt on each theme change. The first
  // call is needed because the signal reports later changes only.
  const auto paintEdit = [this] {
    edit_->setIcon(QvIcons::icon(QStringLiteral("edit"), GlobalThemeExtensions(this).textSecondary(), 20));
  };
  paintEdit();
  connect(&AppThemeHost::instance(), &AppThemeHost::themeChanged, edit_, paintEdit);
  row->addWidget(edit_, 0, Qt::AlignVCenter);

  // Each handler keeps its own copy of the callback, as actions ends with the constructor. An
  // empty callback makes the click do nothing.
  connect(avatar_, &QAbstractButton::clicked, this, [f = actions.onEdit] {
    if (f) f();
  });
  connect(edit_, &QAbstractButton::clicked, this, [f = actions.onEdit] {
    if (f) f();
  });
  connect(badge_, &QAbstractButton::clicked, this, [f = actions.onKyc] {
    if (f) f();
  });
  connect(login_, &QAbstractButton::clicked, this, [f = actions.onCopy] {
    if (f) f();
  });
}

// Call it before the row is first shown: until then neither the e-mail nor the login line is
// hidden. Without an account login_ keeps its former line but is hidden, so readers must test its
// visibility first.
void TraderHeaderRow::set(const ProfileIdentity& identity, const std::optional<ForexAccount>& account) {
  avatar_->setText(identity.initials);
  avatar_->update();
  name_->setText(identity.displayName);
  badge_->setBadge(identity.badge);
  email_->setText(identity.email);
  email_->setVisible(!account);
  if (account) login_->setLine(ProfileLoginLine::of(*account));
  login_->setVisible(account.has_value());
}

// Defined here because the header only forward-declares QToolButton, and the conversion to its
// base needs the full type.
QAbstractButton* TraderHeaderRow::editButton() const {
  return edit_;
}

ProfileLoginButton* TraderHeaderRow::loginLine() const {
  // isVisibleTo() asks whether the line would show if this row did, so the answer holds even while
  // the row itself is off screen, where isVisible() would be false.
  return login_->isVisibleTo(this) ? login_ : nullptr;
}

QString TraderHeaderRow::nameText() const {
  return name_->text();
}

QString TraderHeaderRow::lineText() const {
  if (!login_->isVisibleTo(this)) return email_->text();
  const ProfileLoginLine& line = login_->line();
  // For example "Login: 123" and "· MT5 #456" read as "Login: 123 · MT5 #456"; without an mt5 text
  // no trailing blank is left.
  return line.mt5.isEmpty() ? line.login : line.login + QLatin1Char(' ') + line.mt5;
}

}  // namespace qv

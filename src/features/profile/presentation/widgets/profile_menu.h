#pragma once
// The profile tab's menu: three bands of rows leading to the account pages, the
// theme switch and sign-out. The owner says which page each row pushes; the
// theme row acts on the window's theme holder and sign-out on the app's
// sign-in holder, after a confirmation.
//
//   auto* menu = new ProfileMenu({.theme = app->themeBloc(), .auth = authBloc,
//                                 .pageFor = [=](ProfileMenuAction a) -> QWidget* { ... }});
//   menu->setProfile(profile);  // the badges

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "features/profile/presentation/models/profile_menu_model.h"

namespace QCoro {
template <class T>
class Task;
}

namespace qv {

class AuthBloc;
class PageStack;
class ProfileSwitch;
class SectionBand;
class ThemeBloc;

// One menu row: a tinted icon tile, the bold title with an optional badge chip,
// a one-line subtitle, and a switch or a chevron at the right. The whole row is
// one target (click, Enter or Space).
class Mt5ProfileRow : public QWidget {
  Q_OBJECT
 public:
  struct Spec {
    QString icon;
    QString title;
    QString subtitle;
    std::function<void()> onTap;  // none: the row does nothing
    bool hasSwitch = false;
    bool switchOn = false;
    std::optional<ProfileBadge> badge;
    QColor accent = kProfileMenuBlue;
    std::optional<QColor> titleColor;  // none: the primary text colour
  };

  static constexpr int kHeight = 64;

  explicit Mt5ProfileRow(Spec spec, QWidget* parent = nullptr);

  const QString& title() const { return spec_.title; }
  const QString& subtitle() const { return spec_.subtitle; }
  const QString& icon() const { return spec_.icon; }
  QString badgeText() const { return spec_.badge ? spec_.badge->text : QString(); }
  std::optional<QColor> badgeColor() const { return spec_.badge ? std::optional(spec_.badge->color) : std::nullopt; }
  QColor titleColor() const;
  // Null without a switch.
  ProfileSwitch* toggle() const { return switch_; }

  void setBadge(std::optional<ProfileBadge> badge);
  void setIconAndSubtitle(const QString& icon, const QString& subtitle);
  void setSwitchOn(bool on);
  // Runs the row's action, as a click does.
  void activate();

  QSize sizeHint() const override { return QSize(360, kHeight); }
  QSize minimumSizeHint() const override { return QSize(200, kHeight); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  Spec spec_;
  bool keyboardFocus_ = false;  // tinted only when reached from the keyboard
  ProfileSwitch* switch_ = nullptr;
};

class ProfileMenu : public QWidget {
  Q_OBJECT
 public:
  struct Dependencies {
    // The window's theme holder (the one the window follows) and the app-wide sign-in holder.
    ThemeBloc* theme = nullptr;
    AuthBloc* auth = nullptr;
    // The page a row pushes on the window's page stack; none leaves the row inert.
    std::function<QWidget*(ProfileMenuAction)> pageFor;
    // Runs once the page a row pushed has closed, however it closed.
    std::function<void(ProfileMenuAction)> pageClosed;
  };

  explicit ProfileMenu(Dependencies deps, QWidget* parent = nullptr);

  // The badges follow this profile; none shows "VERIFY ID" and no two-factor badge.
  void setProfile(const std::optional<ProfileEntity>& profile);

  Mt5ProfileRow* row(ProfileMenuAction action) const;
  const QList<SectionBand*>& bands() const { return bands_; }
  // The rows from top to bottom.
  const QList<Mt5ProfileRow*>& rows() const { return rows_; }

 private:
  void activate(ProfileMenuAction action);
  QCoro::Task<void> openPage(ProfileMenuAction action, PageStack* stack, QWidget* page);
  void refreshThemeRow();
  QCoro::Task<void> confirmSignOut();

  Dependencies deps_;
  QPointer<ThemeBloc> theme_;
  QPointer<AuthBloc> auth_;
  QList<SectionBand*> bands_;
  QList<Mt5ProfileRow*> rows_;
  QList<ProfileMenuAction> actions_;
  bool confirming_ = false;
};

}  // namespace qv

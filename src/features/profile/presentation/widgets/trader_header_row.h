#pragma once
// The top row of the profile tab: a square avatar with the trader's initials,
// the name with the identity-verification chip, and under it the e-mail or, with
// an account, "Login: <number>", a copy mark and "· MT5 #<login>"; an edit button
// at the right. The avatar and the edit button open the edit page, the chip the
// identity verification, the login line copies the account number.

#include <QAbstractButton>
#include <functional>
#include <optional>

#include "features/forex/data/models/forex_account.h"
#include "features/profile/presentation/utils/profile_tab_texts.h"

class QToolButton;

namespace qv {

class ThemedLabel;

// The small tinted chip with the badge's text in its colour.
class KycBadgeChip : public QAbstractButton {
  Q_OBJECT
 public:
  explicit KycBadgeChip(QWidget* parent = nullptr);
  void setBadge(const KycBadge& badge);
  const KycBadge& badge() const { return badge_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  KycBadge badge_;
};

// "Login: <number>", the copy mark and, when given, "· MT5 #<login>" in blue.
class ProfileLoginButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit ProfileLoginButton(QWidget* parent = nullptr);
  void setLine(const ProfileLoginLine& line);
  const ProfileLoginLine& line() const { return line_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ProfileLoginLine line_;
};

class TraderHeaderRow : public QWidget {
  Q_OBJECT
 public:
  struct Actions {
    std::function<void()> onEdit;
    std::function<void()> onKyc;
    std::function<void()> onCopy;
  };

  explicit TraderHeaderRow(Actions actions, QWidget* parent = nullptr);

  void set(const ProfileIdentity& identity, const std::optional<ForexAccount>& account);

  QAbstractButton* avatar() const { return avatar_; }
  KycBadgeChip* badge() const { return badge_; }
  QAbstractButton* editButton() const;
  // The login line while an account is shown, else null.
  ProfileLoginButton* loginLine() const;
  QString nameText() const;
  // The second line as read: the e-mail, or the login line's texts joined by a blank.
  QString lineText() const;

 private:
  QAbstractButton* avatar_;
  ThemedLabel* name_;
  KycBadgeChip* badge_;
  ThemedLabel* email_;
  ProfileLoginButton* login_;
  QToolButton* edit_;
};

}  // namespace qv

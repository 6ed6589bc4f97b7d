#pragma once
// The bar at the top of a page pushed above the shell: a leading icon button
// that goes back (it pops the page stack the bar sits in), the title with an
// optional line under it, and widgets or icon actions at the right end. Pages
// differ only in sizes, spacing and the title's style; those are the look.
//
//   auto* bar = new BackAppBar(QStringLiteral("Security"), profileBarLook());
//   bar->addAction(QStringLiteral("sync"), QStringLiteral("Refresh"), [this] { refresh(); });

#include <QAbstractButton>
#include <QMargins>
#include <QWidget>
#include <functional>

#include "core/widgets/themed_label.h"

class QHBoxLayout;

namespace qv {

// A round icon button: the icon 22 px in the primary text colour, a round tint
// under the pointer or the keyboard focus; its tooltip is its accessible name.
class AppBarIconButton : public QAbstractButton {
  Q_OBJECT
 public:
  AppBarIconButton(QString icon, QString tooltip, int size = 40, QWidget* parent = nullptr);

  // Whether any focus shows the tint, or only focus moved there by the keyboard.
  void setTintOnAnyFocus(bool any) { tintOnAnyFocus_ = any; }
  // The room between the button's edge and its round tint.
  void setTintInset(int inset) { tintInset_ = inset; }

  const QString& iconName() const { return icon_; }
  QSize sizeHint() const override { return QSize(size_, size_); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString icon_;
  int size_;
  bool tintOnAnyFocus_ = false;
  int tintInset_ = 2;
};

struct BackAppBarLook {
  QMargins margins{8, 0, 8, 1};
  int spacing = 4;
  // Extra room between the leading button and the title.
  int titleGap = 0;
  int buttonSize = 40;
  // The room between the leading button's edge and its round tint.
  int tintInset = 2;
  // A fixed height; 0 leaves it to the row.
  int height = 0;
  ThemedLabel::StyleFn titleStyle = &GlobalThemeExtensions::h5;
  ThemedLabel::StyleFn subtitleStyle = &GlobalThemeExtensions::bodyS;
  // The page background with a hairline along the bottom; else see-through.
  bool filled = false;
  // The buttons' tint shows for any focus, also the focus a page gives its first button.
  bool tintOnAnyFocus = false;
  QString leadingIcon = QStringLiteral("arrow_back");
  QString leadingTooltip = QStringLiteral("Back");
};

class BackAppBar : public QWidget {
  Q_OBJECT
 public:
  explicit BackAppBar(const QString& title, BackAppBarLook look = {}, QWidget* parent = nullptr);

  // What the leading button does instead of going back (a page that asks first).
  void setOnLeading(std::function<void()> onLeading);

  QString title() const;
  void setTitle(const QString& text);
  ThemedLabel* titleLabel() const { return title_; }
  // A second line under the title; empty hides it.
  void setSubtitle(const QString& text);
  QString subtitle() const;
  AppBarIconButton* backButton() const { return leading_; }
  AppBarIconButton* leadingButton() const { return leading_; }
  // Adds an icon action at the right end; the bar owns it.
  AppBarIconButton* addAction(const QString& icon, const QString& tooltip, std::function<void()> onPressed);
  // Adds a widget at the right end (a save button).
  void addTrailing(QWidget* widget);
  // The action with this tooltip; null when none.
  AppBarIconButton* action(const QString& tooltip) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  BackAppBarLook look_;
  std::function<void()> onLeading_;
  AppBarIconButton* leading_;
  ThemedLabel* title_;
  ThemedLabel* subtitle_;
  QHBoxLayout* row_;
};

}  // namespace qv

#pragma once
// An alert dialog over the window for the account pages: a title (text or a
// row with an icon), any body, and action buttons at the end. It closes with
// the label of the pressed action, or none when dismissed.
//
//   auto* dialog = ProfileAlertDialog::open(this, ProfileAlertDialog::titled("Email Verification"), body, {{"OK"}});
//   std::optional<QString> pressed = co_await dialog->result<QString>();

#include <QList>
#include <functional>
#include <optional>

#include "core/widgets/modal_overlay.h"

class QPushButton;

namespace qv {

class GlobalThemeExtensions;

class ProfileAlertDialog : public ModalOverlay {
  Q_OBJECT
 public:
  // A colour of the theme shown, read again after a theme change.
  using ThemeColour = std::function<QColor(const GlobalThemeExtensions&)>;
  struct Action {
    QString label;
    // A filled button in this colour; none: a text button.
    ThemeColour filled;
    // The text button's label colour; none: the primary colour.
    ThemeColour textColor;
  };

  // Without actions and not dismissible, it stays until closed in code.
  static ProfileAlertDialog* open(QWidget* anyWidgetInWindow, QWidget* title, QWidget* body, QList<Action> actions,
                                  bool dismissible = true);
  // A heading-style title.
  static QWidget* titled(const QString& text);
  // A wrapped body text.
  static QWidget* text(const QString& text);

  QPushButton* button(const QString& label) const;

 protected:
  void layoutPanel() override;
  QWidget* panel() const override { return panel_; }

 private:
  ProfileAlertDialog(QWidget* anyWidgetInWindow, QWidget* title, QWidget* body, const QList<Action>& actions);

  QWidget* panel_;
  QList<QPushButton*> buttons_;
};

}  // namespace qv

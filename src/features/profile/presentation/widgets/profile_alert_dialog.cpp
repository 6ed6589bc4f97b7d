/*
 * Builds a modal panel from a title, a body and a row of buttons, and fits it to the window.
 * open() constructs the dialog, sets whether it can be dismissed and then presents it. Each button
 * completes the overlay with its own label, which becomes the result a caller awaits.
 */
#include "features/profile/presentation/widgets/profile_alert_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/global_theme_extensions.h"
#include "core/theme/theme_follow.h"
#include "core/widgets/ink_surface.h"
#include "core/widgets/themed_label.h"
#include "features/profile/presentation/widgets/profile_page_parts.h"

namespace qv {

ProfileAlertDialog::ProfileAlertDialog(QWidget* anyWidgetInWindow, QWidget* title, QWidget* body,
                                       const QList<Action>& actions)
    : ModalOverlay(anyWidgetInWindow) {
  auto* surface = new InkSurface(this);
  surface->setRadius(16);
  surface->setPadding(QMargins(24, 24, 24, 16));
  panel_ = surface;
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  // Title and body may each be null and then take no place in the column; the password reset
  // dialog has no title.
  if (title) column->addWidget(title);
  if (body) column->addWidget(body);
  if (!actions.isEmpty()) {
    column->addSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    for (const Action& action : actions) {
      auto* button = new QPushButton(buttonLabelText(action.label));
      // The plain label is the key for button(). The visible text may differ from it: "A & B" is
      // set as "A && B".
      button->setObjectName(action.label);
      if (!action.filled) button->setProperty("variant", QStringLiteral("text"));
      if (action.filled || action.textColor) {
        // The colour functions are copied into the callback, because it runs again after theme
        // changes, when the action list is gone.
        followTheme(button, [button, filled = action.filled, text = action.textColor] {
          const GlobalThemeExtensions t(button);
          if (filled) {
            paintButtonColor(button, filled(t));
          } else {
            button->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(profileCssColor(text(t))));
          }
        });
      }
      const QString label = action.label;
      connect(button, &QPushButton::clicked, this, [this, label] { complete(label); });
      buttons_.append(button);
      row->addWidget(button);
    }
    column->addLayout(row);
  }
  surface->setContent(content);
}

ProfileAlertDialog* ProfileAlertDialog::open(QWidget* anyWidgetInWindow, QWidget* title, QWidget* body,
                                             QList<Action> actions, bool dismissible) {
  auto* dialog = new ProfileAlertDialog(anyWidgetInWindow, title, body, actions);
  dialog->setDismissible(dismissible);
  dialog->present();
  return dialog;
}

QWidget* ProfileAlertDialog::titled(const QString& text) {
  auto* label = new ThemedLabel(text, &GlobalThemeExtensions::h6);
  label->setWordWrap(true);
  return label;
}

QWidget* ProfileAlertDialog::text(const QString& text) {
  auto* label = new ThemedLabel(text, &GlobalThemeExtensions::bodyM);
  label->setWordWrap(true);
  return label;
}

QPushButton* ProfileAlertDialog::button(const QString& label) const {
  // Of several buttons with the same label the first is returned, and null when none has it.
  for (QPushButton* b : buttons_)
    if (b->objectName() == label) return b;
  return nullptr;
}

void ProfileAlertDialog::layoutPanel() {
  // At most 440 wide, with 24 left free on each side in a narrower window: a width of 1000 gives
  // 440, a width of 400 gives 352.
  const int width = qMin(440, this->width() - 48);
  // Wrapped text grows taller as it gets narrower, so the height is asked for the width just
  // chosen where the panel supports that.
  const int height = panel_->hasHeightForWidth() ? panel_->heightForWidth(width) : panel_->sizeHint().height();
  panel_->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

}  // namespace qv

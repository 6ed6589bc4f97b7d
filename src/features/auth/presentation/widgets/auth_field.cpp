/*
 * Stacks a label, the caller's input widget and an error line that starts hidden. setErrorText
 * drives both the line and the field's error look, and errorText reads the state back from the
 * line, so no separate flag is kept.
 */
#include "features/auth/presentation/widgets/auth_field.h"

#include <QVBoxLayout>

#include "features/auth/presentation/widgets/auth_decorations.h"
#include "features/auth/presentation/widgets/auth_label.h"
#include "features/auth/presentation/widgets/auth_palette.h"

namespace qv {

AuthField::AuthField(const QString& label, QWidget* field, QWidget* parent)
    : AuthField(label, AppFonts::inter(AuthPalette::text(), 700, 14), field, parent) {}

AuthField::AuthField(const QString& label, const TextStyle& labelStyle, QWidget* field, QWidget* parent)
    : QWidget(parent), field_(field) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(label_ = new AuthLabel(label, labelStyle));
  // The layout makes the field a child of this widget, which from then on deletes it.
  column->addWidget(field);
  column->addWidget(error_ = new AuthLabel({}, AppFonts::bodySmall(AuthPalette::error())));
  error_->setWordWrap(true);
  error_->hide();
}

QString AuthField::label() const {
  return label_->text();
}

// Having a value is what counts as an error, not its text: an empty string still marks the field
// and shows a blank line.
void AuthField::setErrorText(const std::optional<QString>& message) {
  error_->setText(message.value_or(QString()));
  error_->setVisible(message.has_value());
  setAuthFieldError(field_, message.has_value());
}

std::optional<QString> AuthField::errorText() const {
  // isHidden tells only whether the line itself was hidden. isVisible would also be false while
  // the page is not on screen, and an error set before then would be lost.
  if (error_->isHidden()) return std::nullopt;
  return error_->text();
}

}  // namespace qv

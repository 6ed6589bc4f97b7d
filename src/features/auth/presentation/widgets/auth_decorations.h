#pragma once
// The looks of the signed-out text fields. Both follow the field's "error"
// property (set it with setAuthFieldError so the look is refreshed).

#include <QString>

class QComboBox;
class QLineEdit;
class QWidget;

namespace qv {

// No fill, grey hint, 1 px grey underline, 1.6 px navy while focused, the error
// colour on error. `trailing` (an eye button) sits at the end, at least 32 by 32.
void authUnderlineDecoration(QLineEdit* field, const QString& hint, QWidget* trailing = nullptr);
// The same underline look for a menu.
void authUnderlineDecoration(QComboBox* menu, const QString& hint);
// White fill, a fully rounded 1 px grey outline, 1.4 px navy while focused; a
// sample e-mail address as hint.
void authInputDecoration(QLineEdit* field);

// Marks `field` as showing an error (or not) and refreshes its look.
void setAuthFieldError(QWidget* field, bool error);

// Each time `page` is shown, the first empty text field in its tab order takes
// the focus (unless one of its fields has it already), so what a user types
// first lands where it belongs.
void focusFirstEmptyFieldOnShow(QWidget* page);
// The field that focusFirstEmptyFieldOnShow picks; none when every field is filled.
QLineEdit* firstEmptyField(QWidget* page);

}  // namespace qv

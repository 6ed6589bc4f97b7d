/*
 * Passes its own label style to AuthField's protected constructor; layout and error handling are
 * inherited unchanged.
 */
#include "features/auth/presentation/widgets/auth_underline_field.h"

#include "features/auth/presentation/widgets/auth_palette.h"

namespace qv {

AuthUnderlineField::AuthUnderlineField(const QString& label, QWidget* field, QWidget* parent)
    : AuthField(label, AppFonts::inter(AuthPalette::grey(), 500, 12), field, parent) {}

}  // namespace qv

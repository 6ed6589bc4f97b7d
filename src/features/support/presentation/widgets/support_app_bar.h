#pragma once
// The flat, see-through bar of the ticket list and the creation form: the back
// arrow, a bold title, and room for the support glyph buttons at the right.

#include "core/widgets/back_app_bar.h"

class QToolButton;

namespace qv {

BackAppBarLook supportBarLook();

// A round 40 px button with a support glyph in the text colour.
QToolButton* supportBarButton(const QString& glyph, const QString& name);

}  // namespace qv

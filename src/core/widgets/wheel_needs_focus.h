#pragma once
// A mouse wheel turned to scroll a page must not change the drop-downs, spin
// boxes and date fields that pass under the pointer. Such a field takes the
// wheel only while it has the keyboard focus; otherwise the wheel scrolls the
// scroll area the field sits in, as it would anywhere else on the page. The
// fields also no longer take the focus from the wheel itself (Qt's default
// for them), so scrolling over one never focuses it.

class QCoreApplication;
class QWidget;

namespace qv {

// Installs the rule on the application once, for every field shown after it;
// start-up and the programs that test screens call it before building widgets.
void wheelChangesOnlyFocusedFields(QCoreApplication& app);

// Whether `widget` is such a field (a drop-down or a spin box, date and time
// fields included).
bool isWheelSensitiveField(const QWidget* widget);

}  // namespace qv

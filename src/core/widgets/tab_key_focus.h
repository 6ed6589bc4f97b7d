#pragma once
// Whether a widget's focus was moved there by the trader's Tab key. The focus a
// window or a page stack hands on (when a page above it goes) comes with the same
// Tab reason, and the window's keyboard-focus flag stays set for good after the
// first Tab anywhere in it, so neither tells a focus worth marking from one handed
// on after the trader went on with the mouse.
//
// A widget that marks keyboard focus calls `watchTabKeyFocus` when it is made and
// asks `focusCameByTabKey` in its focus-in handler.

class QFocusEvent;

namespace qv {

// Starts following the application's key and button presses; later calls change nothing.
void watchTabKeyFocus();

// The focus of `event` came by Tab or Shift+Tab: its reason says so, and the last
// press the application saw was that Tab (no click, touch or other key since).
bool focusCameByTabKey(const QFocusEvent* event);

}  // namespace qv

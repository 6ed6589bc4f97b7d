#pragma once
// A guard against the second half of a double click landing on something the
// first half did not press: rows that close, cancel or go away reflow under the
// pointer, and a sheet that closes uncovers what lies below it, so the second
// press of a double click meant for one button reaches another one (a "Close"
// followed by the next row's "Cancel").
//
// A guarded widget ignores a press (and its double-click event) when the press
// just before it, with the same button, was within the platform's double-click
// time and distance and was received by another widget, or by one that has gone
// since. Only the event timestamps are compared, so tests drive it with their own
// timestamps.

class QWidget;

namespace qv {

// Guards `widget` for its whole life; guarding it twice changes nothing.
void guardAgainstStrayPresses(QWidget* widget);

}  // namespace qv

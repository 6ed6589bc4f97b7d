#pragma once

namespace qv {

// The client writes no console or log output: every diagnostic line is dropped,
// unless QV_DIAGNOSTICS=1 is set in the environment for a developer's run.
//
// One failure is told all the same: the window system not opening. Qt then ends
// the program from inside the application object's constructor (an abort,
// status 134, its reasons in the lines dropped above), so until
// windowSystemOpened() the sink keeps Qt's notes on the platforms it tries, and
// a fatal message writes one line on standard error, naming each platform tried
// and why it failed, and ends the program with status 1:
//
//   quovana: cannot open the window system: Qt platform "xcb" failed (could not connect to display :987)
void installDiagnosticsSink();

// The application object exists: its platform opened, and a fatal message from
// here on is no longer about the window system.
void windowSystemOpened();

}  // namespace qv

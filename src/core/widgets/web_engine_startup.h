#pragma once
// What the embedded browser needs from the process and the main window before
// either exists; the one place that prepares for it.
//
//   webEngineStartup::prepareProcess();      // before the QApplication
//   QApplication app(argc, argv);
//   webEngineStartup::prepareWindow(window);   // before the main window is first shown

class QWidget;

namespace qv::webEngineStartup {

// OpenGL contexts shared between windows (the engine composites through them).
// As root the engine's sandbox is turned off first: the engine refuses to start
// as root with it on, and that ends the whole process. Says so in diagnostics.
void prepareProcess();

// Whether prepareProcess turned the sandbox off.
bool sandboxTurnedOff();

// Gives `window` the surface the web view draws into before it is first shown,
// so opening a web view never re-creates the window (a black window for a few
// seconds, a new native window). Nothing where the platform has no OpenGL or the
// build has no browser.
void prepareWindow(QWidget* window);

}  // namespace qv::webEngineStartup

#pragma once
// What the embedded browser needs from the process and the main window before
// either exists; the one place that prepares for it.
//
//   webEngineStartup::prepareProcess();      // before the QApplication
//   QApplication app(argc, argv);
//   webEngineStartup::prepareWindow(window);   // before the main window is first shown
//   ...
//   webEngineStartup::prepareWindowSurface(window);  // before a browser is built in it

#include <QByteArray>
#include <QByteArrayView>
#include <functional>
#include <optional>

class QWidget;

namespace qv::webEngineStartup {

// How windows draw through OpenGL here.
enum class OpenGLRenderer {
  none,      // no OpenGL that draws (headless platforms): a browser cannot draw either
  software,  // drawn on the processor (no GPU: virtual machines, remote desktops)
  hardware,  // a GPU
};

// OpenGL contexts shared between windows (the engine composites through them):
// made with the application, except where OpenGL can only draw on the processor
// (no GPU device, or Mesa told to draw in software) or not at all (a headless
// platform): making any context there loads the software renderer (about 100 MB
// resident) and takes a tenth of a second of start-up, so prepareSharedOpenGL
// makes it when a browser is first wanted.
// As root the engine's sandbox is turned off first: the engine refuses to start
// as root with it on, and that ends the whole process. Says so in diagnostics.
void prepareProcess();

// Where prepareProcess left the shared context to later: marks the application
// as sharing contexts and gives the work that makes the context (loading the
// software renderer, a tenth of a second), for any thread, to run before the
// engine's libraries load. Null when there is nothing to make. On the interface
// thread; the work is given once.
std::function<void()> takeSharedOpenGLWork();

// The same, done at once on the interface thread.
void prepareSharedOpenGL();

// Whether prepareProcess turned the sandbox off.
bool sandboxTurnedOff();

// What the system tells before any OpenGL is loaded.
struct SystemGraphics {
  QByteArray platform;        // QT_QPA_PLATFORM
  QByteArray alwaysSoftware;  // LIBGL_ALWAYS_SOFTWARE
  bool gpuDevice = true;      // a GPU's device node (Linux: /dev/dri, /dev/nvidia0)
};
// None on a headless platform; software with Mesa told to draw in software or
// without a GPU device; otherwise nothing: the renderer's name decides.
std::optional<OpenGLRenderer> rendererBeforeStart(const SystemGraphics& system);

// Whether an OpenGL renderer name (GL_RENDERER) is one that draws on the processor.
bool isSoftwareRenderer(QByteArrayView rendererName);

// The renderer of this process's windows, found once and then kept: from the
// system where prepareProcess could tell, else from the name a context made
// current on the shared one gives.
OpenGLRenderer openGLRenderer();
// Plays `renderer` instead of the one found (tests); none restores the finding.
void setOpenGLRendererForTesting(std::optional<OpenGLRenderer> renderer);

// Before `window` is first shown: gives it the surface the web view draws into
// where the renderer is hardware, so opening a web view never re-creates it. A
// window with that surface composes every repaint through OpenGL, which a
// software renderer pays for in memory and processor time all the run long, so
// there the surface waits for prepareWindowSurface. Nothing without OpenGL or
// without the browser in the build.
void prepareWindow(QWidget* window);

// Before a browser is built in `window`: the surface (and the shared context),
// where prepareWindow left it out. Adding it to a shown window makes Qt compose the
// window through OpenGL from its next frame. Does nothing the second time, without OpenGL or without the
// browser in the build.
void prepareWindowSurface(QWidget* window);

// Whether `window` has the web view's surface.
bool hasWindowSurface(const QWidget* window);

}  // namespace qv::webEngineStartup

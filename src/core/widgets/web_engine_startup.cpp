#include "core/widgets/web_engine_startup.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QWidget>

#ifdef QV_HAVE_WEBENGINE
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#endif

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

Q_DECLARE_LOGGING_CATEGORY(lcWebView)

namespace qv::webEngineStartup {

namespace {

bool gSandboxTurnedOff = false;

#ifdef QV_HAVE_WEBENGINE
// Whether windows can draw through OpenGL here: the shared context exists and
// can be made current. Headless platforms cannot, and an OpenGL surface there
// would never draw.
bool openGLDraws() {
  const QString platform = QGuiApplication::platformName();
  if (platform == u"offscreen" || platform == u"minimal") return false;
  QOpenGLContext* shared = QOpenGLContext::globalShareContext();
  if (!shared || !shared->isValid()) return false;
  QOpenGLContext probe;
  probe.setShareContext(shared);
  probe.setFormat(shared->format());
  if (!probe.create()) return false;
  QOffscreenSurface surface;
  surface.setFormat(probe.format());
  surface.create();
  const bool current = surface.isValid() && probe.makeCurrent(&surface);
  if (current) probe.doneCurrent();
  return current;
}
#endif

}  // namespace

void prepareProcess() {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#ifdef Q_OS_UNIX
  if (::geteuid() == 0 && qgetenv("QTWEBENGINE_DISABLE_SANDBOX") != "1") {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    gSandboxTurnedOff = true;
    qCWarning(lcWebView) << "running as root: the embedded browser's sandbox is turned off";
  }
#endif
}

bool sandboxTurnedOff() {
  return gSandboxTurnedOff;
}

void prepareWindow(QWidget* window) {
#ifdef QV_HAVE_WEBENGINE
  // The web view renders into a texture; a window first shown without a texture
  // child gets a plain surface and Qt rebuilds it when one is added. A hidden
  // empty OpenGL widget makes the window choose the OpenGL surface at once.
  // Without a shared context (no OpenGL, as on the headless test platform) the
  // web view cannot draw either, and nothing is done.
  if (!window || !openGLDraws()) return;
  if (window->findChild<QOpenGLWidget*>(QStringLiteral("webViewSurfaceKeeper"))) return;
  auto* keeper = new QOpenGLWidget(window);
  keeper->setObjectName(QStringLiteral("webViewSurfaceKeeper"));
  keeper->setFixedSize(0, 0);
  keeper->hide();
#else
  (void)window;
#endif
}

}  // namespace qv::webEngineStartup

#include "core/widgets/web_engine_startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QThread>
#include <QWidget>

#ifdef QV_HAVE_WEBENGINE
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>

QT_BEGIN_NAMESPACE
// Qt GUI's setter of the context windows share, which Qt::AA_ShareOpenGLContexts
// makes the application call as it starts (exported, though not in Qt's public headers).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE
#endif

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

Q_DECLARE_LOGGING_CATEGORY(lcWebView)

namespace qv::webEngineStartup {

namespace {

bool gSandboxTurnedOff = false;
// What prepareProcess found before the application existed.
std::optional<OpenGLRenderer> gRendererBeforeStart;
std::optional<OpenGLRenderer> gRendererForTesting;

const QString kSurfaceKeeperName = QStringLiteral("webViewSurfaceKeeper");

bool gpuDevicePresent() {
#ifdef Q_OS_LINUX
  const QStringList nodes =
      QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*"), QStringLiteral("card*")}, QDir::System);
  return !nodes.isEmpty() || QFileInfo::exists(QStringLiteral("/dev/nvidia0"));
#else
  return true;
#endif
}

#ifdef QV_HAVE_WEBENGINE
// Whether windows can draw through OpenGL here, and on what: a context made
// current on the shared one names its renderer. Headless platforms cannot draw,
// and an OpenGL surface there would never draw.
OpenGLRenderer findOpenGLRenderer() {
  if (gRendererBeforeStart) return *gRendererBeforeStart;
  const QString platform = QGuiApplication::platformName();
  if (platform == u"offscreen" || platform == u"minimal") return OpenGLRenderer::none;
  QOpenGLContext* shared = QOpenGLContext::globalShareContext();
  if (!shared || !shared->isValid()) return OpenGLRenderer::none;
  QOpenGLContext probe;
  probe.setShareContext(shared);
  probe.setFormat(shared->format());
  if (!probe.create()) return OpenGLRenderer::none;
  QOffscreenSurface surface;
  surface.setFormat(probe.format());
  surface.create();
  if (!surface.isValid() || !probe.makeCurrent(&surface)) return OpenGLRenderer::none;
  const auto* name = reinterpret_cast<const char*>(probe.functions()->glGetString(GL_RENDERER));
  const bool software = isSoftwareRenderer(QByteArrayView(name ? name : ""));
  probe.doneCurrent();
  return software ? OpenGLRenderer::software : OpenGLRenderer::hardware;
}

void dropSharedContext() {
  QOpenGLContext* shared = QOpenGLContext::globalShareContext();
  qt_gl_set_global_share_context(nullptr);
  delete shared;
}

// The web view renders into a texture; a window shown without a texture child
// gets a plain surface. A hidden empty OpenGL widget makes it choose the OpenGL one.
void addSurfaceKeeper(QWidget* window) {
  if (!window || openGLRenderer() == OpenGLRenderer::none || hasWindowSurface(window)) return;
  prepareSharedOpenGL();
  if (!QOpenGLContext::globalShareContext()) return;  // OpenGL does not draw here after all
  auto* keeper = new QOpenGLWidget(window);
  keeper->setObjectName(kSurfaceKeeperName);
  keeper->setFixedSize(0, 0);
  keeper->hide();
}
#endif

}  // namespace

std::optional<OpenGLRenderer> rendererBeforeStart(const SystemGraphics& system) {
  if (system.platform.startsWith("offscreen") || system.platform.startsWith("minimal")) return OpenGLRenderer::none;
  const QByteArray forced = system.alwaysSoftware.trimmed().toLower();
  if (!forced.isEmpty() && forced != "0" && forced != "false") return OpenGLRenderer::software;
  if (!system.gpuDevice) return OpenGLRenderer::software;
  return std::nullopt;
}

void prepareProcess() {
  gRendererBeforeStart = rendererBeforeStart({.platform = qgetenv("QT_QPA_PLATFORM"),
                                              .alwaysSoftware = qgetenv("LIBGL_ALWAYS_SOFTWARE"),
                                              .gpuDevice = gpuDevicePresent()});
  if (!gRendererBeforeStart) QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#ifdef Q_OS_UNIX
  if (::geteuid() == 0 && qgetenv("QTWEBENGINE_DISABLE_SANDBOX") != "1") {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    gSandboxTurnedOff = true;
    qCWarning(lcWebView) << "running as root: the embedded browser's sandbox is turned off";
  }
#endif
}

std::function<void()> takeSharedOpenGLWork() {
#ifdef QV_HAVE_WEBENGINE
  static bool taken = false;
  if (taken || QOpenGLContext::globalShareContext() || openGLRenderer() == OpenGLRenderer::none) return {};
  taken = true;
  // What the application does as it starts when the attribute is set before it.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QThread* interfaceThread = QCoreApplication::instance()->thread();
  return [interfaceThread] {
    auto* shared = new QOpenGLContext;
    shared->setFormat(QSurfaceFormat::defaultFormat());
    if (!shared->create()) {
      delete shared;
      return;
    }
    shared->moveToThread(interfaceThread);
    qt_gl_set_global_share_context(shared);
    qAddPostRoutine(dropSharedContext);
  };
#else
  return {};
#endif
}

void prepareSharedOpenGL() {
  if (auto work = takeSharedOpenGLWork()) work();
}

bool sandboxTurnedOff() {
  return gSandboxTurnedOff;
}

bool isSoftwareRenderer(QByteArrayView rendererName) {
  // Mesa's llvmpipe, softpipe and classic software rasteriser, Chrome's
  // SwiftShader, and the renderers Windows falls back to without a GPU driver.
  static constexpr const char* kSoftware[] = {"llvmpipe",    "softpipe",    "software rasterizer",
                                              "swiftshader", "gdi generic", "microsoft basic render driver"};
  const QByteArray name = rendererName.toByteArray().toLower();
  for (const char* software : kSoftware) {
    if (name.contains(software)) return true;
  }
  return false;
}

OpenGLRenderer openGLRenderer() {
  if (gRendererForTesting) return *gRendererForTesting;
#ifdef QV_HAVE_WEBENGINE
  static const OpenGLRenderer found = findOpenGLRenderer();
  return found;
#else
  return OpenGLRenderer::none;
#endif
}

void setOpenGLRendererForTesting(std::optional<OpenGLRenderer> renderer) {
  gRendererForTesting = renderer;
}

void prepareWindow(QWidget* window) {
#ifdef QV_HAVE_WEBENGINE
  if (openGLRenderer() == OpenGLRenderer::hardware) addSurfaceKeeper(window);
#else
  (void)window;
#endif
}

void prepareWindowSurface(QWidget* window) {
#ifdef QV_HAVE_WEBENGINE
  addSurfaceKeeper(window);
#else
  (void)window;
#endif
}

bool hasWindowSurface(const QWidget* window) {
  return window && window->findChild<QWidget*>(kSurfaceKeeperName, Qt::FindDirectChildrenOnly) != nullptr;
}

}  // namespace qv::webEngineStartup

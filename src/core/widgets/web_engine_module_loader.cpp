#include "core/widgets/web_engine_module_loader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFuture>
#include <QLoggingCategory>
#include <QPluginLoader>
#include <QPointer>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/async/worker_thread.h"
#include "core/widgets/web_engine_module.h"
#include "core/widgets/web_engine_startup.h"

Q_DECLARE_LOGGING_CATEGORY(lcWebView)

namespace qv::webEngineModule {

namespace {

struct Loaded {
  // Shared with the worker while it reads the library.
  std::shared_ptr<QPluginLoader> loader;
  // The read on the worker; none when there was nothing to read.
  std::optional<QFuture<WorkerResult<bool>>> reading;
  bool started = false;
  bool finished = false;  // the plugin's object made, or its failure told
  WebEngineModule* module = nullptr;
  // Who waits for the read (a future takes one continuation only).
  std::vector<std::pair<QPointer<QObject>, std::function<void(WebEngineModule*)>>> waiting;
};

QString gTestPath;
Loaded gLoaded;
int gGeneration = 0;  // a new place to look drops what the read before it would finish

// On the interface thread, once the library is read: the plugin's object.
WebEngineModule* finishLoading() {
  if (gLoaded.finished) return gLoaded.module;
  gLoaded.finished = true;
  if (!gLoaded.loader) return nullptr;
  QPluginLoader& loader = *gLoaded.loader;
  QObject* instance = loader.instance();
  auto* module = qobject_cast<WebEngineModule*>(instance);
  if (!module) {
    qCWarning(lcWebView) << "the embedded browser's module could not be loaded:"
                         << (instance ? QStringLiteral("not the web view's module") : loader.errorString());
    loader.unload();
    return nullptr;
  }
  gLoaded.module = module;
  return module;
}

bool libraryRead() {
  return !gLoaded.reading || gLoaded.reading->isFinished();
}

void answerWaiting() {
  WebEngineModule* module = finishLoading();
  for (auto& [context, ready] : std::exchange(gLoaded.waiting, {})) {
    if (context) ready(module);
  }
}

}  // namespace

QString path() {
  if (!gTestPath.isEmpty()) return gTestPath;
#ifdef QV_WEB_ENGINE_MODULE_FILE
  return QCoreApplication::applicationDirPath() + u'/' + QStringLiteral(QV_WEB_ENGINE_MODULE_FILE);
#else
  return {};
#endif
}

void preload() {
  if (gLoaded.started) return;
  gLoaded.started = true;
  const QString file = path();
  if (file.isEmpty()) return;  // built without the engine
  if (!QFileInfo(file).isFile()) {
    qCWarning(lcWebView) << "the embedded browser's module is missing:" << file;
    return;
  }
  gLoaded.loader = std::make_shared<QPluginLoader>(file);
  // Loading the OpenGL driver where that was left to now, then mapping and
  // relocating the engine's libraries, is most of what opening the first browser
  // costs; only making the plugin's object is left to this thread.
  gLoaded.reading =
      runOnWorkerThread([loader = gLoaded.loader, makeSharedOpenGL = webEngineStartup::takeSharedOpenGLWork()] {
        if (makeSharedOpenGL) makeSharedOpenGL();
        return loader->load();
      });
  gLoaded.reading->then(QCoreApplication::instance(), [generation = gGeneration](const WorkerResult<bool>&) {
    if (generation == gGeneration) answerWaiting();
  });
}

void whenLoaded(QObject* context, std::function<void(WebEngineModule*)> ready) {
  preload();
  if (libraryRead()) {
    ready(finishLoading());
    return;
  }
  gLoaded.waiting.emplace_back(context, std::move(ready));
}

WebEngineModule* load() {
  preload();
  if (gLoaded.reading) gLoaded.reading->waitForFinished();
  return finishLoading();
}

void setPathForTesting(const QString& file) {
  if (gLoaded.reading) gLoaded.reading->waitForFinished();
  gTestPath = file;
  ++gGeneration;
  // Dropping a loader leaves its library mapped: objects it made may still be around.
  gLoaded = {};
}

}  // namespace qv::webEngineModule

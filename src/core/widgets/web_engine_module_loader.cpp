#include "core/widgets/web_engine_module_loader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPluginLoader>
#include <memory>

#include "core/widgets/web_engine_module.h"

Q_DECLARE_LOGGING_CATEGORY(lcWebView)

namespace qv::webEngineModule {

namespace {

struct Loaded {
  std::unique_ptr<QPluginLoader> loader;
  WebEngineModule* module = nullptr;
};

QString gTestPath;
Loaded gLoaded;
bool gTried = false;

}  // namespace

QString path() {
  if (!gTestPath.isEmpty()) return gTestPath;
#ifdef QV_WEB_ENGINE_MODULE_FILE
  return QCoreApplication::applicationDirPath() + u'/' + QStringLiteral(QV_WEB_ENGINE_MODULE_FILE);
#else
  return {};
#endif
}

WebEngineModule* load() {
  if (gTried) return gLoaded.module;
  gTried = true;
  const QString file = path();
  if (file.isEmpty()) return nullptr;  // built without the engine
  if (!QFileInfo(file).isFile()) {
    qCWarning(lcWebView) << "the embedded browser's module is missing:" << file;
    return nullptr;
  }
  auto loader = std::make_unique<QPluginLoader>(file);
  QObject* instance = loader->instance();
  auto* module = qobject_cast<WebEngineModule*>(instance);
  if (!module) {
    qCWarning(lcWebView) << "the embedded browser's module could not be loaded:"
                         << (instance ? QStringLiteral("not the web view's module") : loader->errorString());
    loader->unload();
    return nullptr;
  }
  gLoaded = {std::move(loader), module};
  return module;
}

void setPathForTesting(const QString& file) {
  gTestPath = file;
  // Deleting a loader leaves its library mapped: objects it made may still be around.
  gLoaded = {};
  gTried = false;
}

}  // namespace qv::webEngineModule

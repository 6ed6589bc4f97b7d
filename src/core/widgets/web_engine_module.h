#pragma once
// The browser engine's side of the web view. Qt WebEngine costs a process about
// 80 MB and a second of start-up as soon as it is linked, and only the payment
// page uses it, so the program does not link it: the engine lives in a plugin
// library beside the executable, loaded when a web view first opens
// (web_engine_module_loader.h). The plugin decides nothing: every navigation, load
// start, end and failure goes back to the view through the hooks.

#include <QColor>
#include <QtPlugin>
#include <functional>

class QObject;
class QUrl;
class QWidget;

namespace qv {

struct WebEngineHooks {
  // True lets the navigation proceed.
  std::function<bool(const QUrl&)> navigationRequested;
  std::function<void(const QUrl&)> loadStarted;
  std::function<void(const QUrl&)> loadFinished;
  std::function<void(const QUrl&, int errorCode)> loadFailed;
};

struct WebEngineBrowser {
  QWidget* widget = nullptr;  // the browser, a child of the parent it was made for
  QObject* page = nullptr;    // its page object (a QWebEnginePage), also a child of that parent
};

class WebEngineModule {
 public:
  virtual ~WebEngineModule() = default;
  // Whether the engine can start here: it ends the whole process when its helper
  // program is missing, so this is asked before any browser is made.
  virtual bool engineRuns() const = 0;
  // A browser under `parent` on an off-the-record profile (no pop-ups, permissions
  // denied, downloads refused, certificate errors rejected), showing nothing yet.
  virtual WebEngineBrowser createBrowser(QWidget* parent, const QColor& background, WebEngineHooks hooks) = 0;
  virtual void load(QObject* page, const QUrl& url) = 0;
  virtual void reload(QObject* page) = 0;
};

}  // namespace qv

#define QV_WEB_ENGINE_MODULE_IID "org.quovana.WebEngineModule/1"
Q_DECLARE_INTERFACE(qv::WebEngineModule, QV_WEB_ENGINE_MODULE_IID)

#pragma once
// Finds the browser engine's plugin library (web_engine_module.h) and loads it.
// It is looked for in the program's own folder only, under the one name the build
// gives it; nothing from outside input names a path. Reading it and the engine's
// libraries it needs (about 150 MB of code to map and relocate) takes the better
// part of a second, so a page that may open a browser has it read on a worker
// thread ahead of need (preload); the interface thread only makes the plugin's
// object once that is done (whenLoaded).

#include <QString>
#include <functional>

class QObject;

namespace qv {

class WebEngineModule;

namespace webEngineModule {

// Where the plugin is looked for: the program's folder and the built file name.
QString path();

// Starts reading the plugin's library on a worker thread; once per run, later
// calls do nothing. On the interface thread.
void preload();

// Calls `ready` on the interface thread with what load() gives, once the library
// is read: at once when it is, else when the worker is done (not at all when
// `context` is gone by then). Starts the read when nothing did.
void whenLoaded(QObject* context, std::function<void(WebEngineModule*)> ready);

// The loaded plugin, or null when it is missing, broken or not ours (the reason
// goes to diagnostics). Loaded on the first call, waiting for a read under way,
// then kept.
WebEngineModule* load();

// Looks for the plugin at `file` instead (tests); an empty text restores the
// program's folder. Drops what was loaded from the previous place.
void setPathForTesting(const QString& file);

}  // namespace webEngineModule
}  // namespace qv

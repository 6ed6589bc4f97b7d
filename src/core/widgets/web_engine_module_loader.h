#pragma once
// Finds the browser engine's plugin library (web_engine_module.h) and loads it on
// first use. It is looked for in the program's own folder only, under the one
// name the build gives it; nothing from outside input names a path.

#include <QString>

namespace qv {

class WebEngineModule;

namespace webEngineModule {

// Where the plugin is looked for: the program's folder and the built file name.
QString path();

// The loaded plugin, or null when it is missing, broken or not ours (the reason
// goes to diagnostics). Loaded on the first call, then kept.
WebEngineModule* load();

// Looks for the plugin at `file` instead (tests); an empty text restores the
// program's folder. Drops what was loaded from the previous place.
void setPathForTesting(const QString& file);

}  // namespace webEngineModule
}  // namespace qv

#pragma once
// The application's icon, shown by the window manager and the task bar for every window.

#include <QIcon>

namespace qv {

// The bundled icon at each drawn size from 16 to 256 pixels (the small sizes are
// drawn bolder); a null icon when the images are not bundled.
QIcon appIcon();

}  // namespace qv

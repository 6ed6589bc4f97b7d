#pragma once

#include <QObject>

namespace qv {

// Deleter for owning pointers to QObjects that may still be inside one of their
// own signals when the owner lets go: they are deleted by the event loop.
struct DeleteLater {
  void operator()(QObject* o) const {
    if (o) o->deleteLater();
  }
};

}  // namespace qv

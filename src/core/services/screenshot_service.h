#pragma once

#include <QObject>

namespace qv {

// Provided by the registry; offers no operations in this client.
class ScreenshotService : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
};

}  // namespace qv

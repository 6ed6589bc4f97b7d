#pragma once
// What a positive update check found.

#include <QString>

namespace qv {

struct AppUpdateInfo {
  QString version;
  QString notes;
  QString downloadUrl;  // absolute
  bool force = false;

  bool operator==(const AppUpdateInfo&) const = default;
};

}  // namespace qv

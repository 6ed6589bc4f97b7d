#pragma once
// Opens an outside address in the system browser, only when it is browsable
// (absolute http or https with a host). Tests replace the platform side for the
// whole process and record what would have opened.

#include <QString>
#include <QUrl>
#include <functional>

namespace qv {

class UrlOpener {
 public:
  using Platform = std::function<bool(const QUrl&)>;

  // True when the address was handed to the platform and it accepted it;
  // anything refused or failing ends silently with false.
  static bool openBrowsable(const QString& address);
  // Replaces the system browser; an empty function restores it.
  static void setPlatformForTesting(Platform platform);
};

}  // namespace qv

/*
 * Opens an address only once browsableAddress has accepted it, through the replacement function if
 * one is set, else through QDesktopServices.
 */
#include "core/platform/url_opener.h"

#include <QDesktopServices>

#include "core/utils/browsable_address.h"

namespace qv {

namespace {

// One instance for the process; while it is empty it tests false.
UrlOpener::Platform& platformOverride() {
  static UrlOpener::Platform platform;
  return platform;
}

}  // namespace

bool UrlOpener::openBrowsable(const QString& address) {
  const std::optional<QUrl> url = browsableAddress(address);
  if (!url) return false;
  if (platformOverride()) return platformOverride()(*url);
  return QDesktopServices::openUrl(*url);
}

void UrlOpener::setPlatformForTesting(Platform platform) {
  platformOverride() = std::move(platform);
}

}  // namespace qv

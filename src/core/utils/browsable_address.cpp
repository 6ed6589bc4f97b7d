/*
 * Parses the text strictly and returns the URL only after the checks pass; empty or malformed text
 * gives nullopt.
 */
#include "core/utils/browsable_address.h"

namespace qv {

std::optional<QUrl> browsableAddress(const QString& address) {
  const QUrl url(address, QUrl::StrictMode);
  if (!url.isValid() || url.isRelative() || url.host().isEmpty()) return std::nullopt;
  const QString scheme = url.scheme().toLower();
  if (scheme != u"http" && scheme != u"https") return std::nullopt;
  return url;
}

}  // namespace qv

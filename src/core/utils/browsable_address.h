#pragma once
// Addresses from outside (a server's update manifest, a news article) open in
// the system browser only when they are absolute http or https addresses with a
// host; file:, smb:, javascript: and custom schemes never reach the platform.

#include <QString>
#include <QUrl>
#include <optional>

namespace qv {

std::optional<QUrl> browsableAddress(const QString& address);

}  // namespace qv

#pragma once
// One message of a support thread.

#include <QString>
#include <optional>

namespace qv {

struct SupportMessageEntity {
  std::optional<QString> id;  // the server's id; locally made messages carry their own
  QString type;               // "client" or "agent"
  QString text;
  QString time;  // ISO 8601 as received: shown, never computed with
  QString userId;

  bool isFromAgent() const { return type == QStringLiteral("agent"); }
  bool operator==(const SupportMessageEntity&) const = default;
};

}  // namespace qv

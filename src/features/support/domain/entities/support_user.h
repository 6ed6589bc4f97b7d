#pragma once
// A person on a support ticket: the owner or the agent. The support desk's own
// record, not the signed-in user's.

#include <QString>
#include <optional>

#include "core/json/json_reader.h"

namespace qv::support {

struct UserModel {
  QString id;
  QString firstName;
  QString lastName;
  QString email;
  std::optional<QString> avatar;

  // Throws json::TypeError unless the four texts are present.
  static UserModel fromJson(const Json& json);
  Json toJson() const;
  bool operator==(const UserModel&) const = default;
};

}  // namespace qv::support

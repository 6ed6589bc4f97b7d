#pragma once

#include <QString>
#include <optional>

#include "core/json/json_reader.h"

namespace qv {

// The two-factor record of a signed-in user.
struct TwoFactorModel {
  QString id;
  QString userId;
  QString type;
  bool enabled = false;
  std::optional<QString> secret;

  bool operator==(const TwoFactorModel&) const = default;

  // Strict: throws json::TypeError on a missing or mistyped required key.
  static TwoFactorModel fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace qv

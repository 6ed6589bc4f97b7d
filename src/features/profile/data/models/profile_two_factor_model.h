#pragma once

#include <QStringList>
#include <optional>

#include "core/json/json_reader.h"
#include "features/profile/domain/entities/two_factor_entity.h"

namespace qv::profile {

// The two-factor record as the profile endpoint sends it (distinct from the
// signed-in user's record of the same name).
struct TwoFactorModel : TwoFactorEntity {
  std::optional<QString> secret;
  std::optional<QStringList> recoveryCodes;

  bool operator==(const TwoFactorModel&) const = default;

  static TwoFactorModel fromJson(const Json& json);  // throws json::TypeError
  Json toJson() const;
};

}  // namespace qv::profile

#pragma once

#include <QString>
#include <optional>

namespace qv {

// The two-factor state of a profile.
struct TwoFactorEntity {
  std::optional<QString> type;
  std::optional<bool> enabled;

  bool operator==(const TwoFactorEntity&) const = default;
};

}  // namespace qv

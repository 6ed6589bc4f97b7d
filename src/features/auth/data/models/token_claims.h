#pragma once

#include <QString>

#include "core/json/json_reader.h"

namespace qv {

// The user id and role carried in an access token's payload, as sent (either may
// be of any JSON type; the caller decides what it accepts).
struct TokenClaims {
  Json id;
  Json role;

  bool operator==(const TokenClaims&) const = default;

  // Reads the payload of a three-part token without checking its signature or
  // expiry. A token that cannot be read gives id "unknown" and role 0.
  static TokenClaims fromToken(const QString& token);
};

}  // namespace qv

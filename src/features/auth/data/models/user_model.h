#pragma once

#include <optional>

#include "core/json/json_reader.h"
#include "features/auth/data/models/author_model.h"
#include "features/auth/domain/entities/user_entity.h"

namespace qv {

// The wire form of the signed-in user; also what the session store keeps.
struct UserModel : UserEntity {
  // The author record as received; `author` holds its converted form.
  std::optional<AuthorModel> authorRecord;

  bool operator==(const UserModel&) const = default;

  // Strict: a missing required key or a value of another type throws json::TypeError.
  static UserModel fromJson(const Json& json);
  // All fourteen keys in a fixed order; reading the output back gives an equal record.
  Json toJson() const;
};

}  // namespace qv

#pragma once

#include <QString>
#include <optional>

#include "core/json/json_reader.h"
#include "features/auth/domain/entities/author_entity.h"

namespace qv {

// The blog-author record of a signed-in user, as the backend sends it.
struct AuthorModel {
  QString id;
  QString status;
  std::optional<QString> bio;
  int postCount = 0;

  bool operator==(const AuthorModel&) const = default;

  // Strict: throws json::TypeError on a missing or mistyped required key.
  static AuthorModel fromJson(const Json& json);
  Json toJson() const;
  AuthorEntity toEntity() const;
};

}  // namespace qv

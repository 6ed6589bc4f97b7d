#pragma once

#include <QString>

#include "core/json/json_reader.h"
#include "features/auth/domain/entities/author_entity.h"

namespace qv::profile {

// The blog-author record as the profile endpoint sends it.
struct AuthorModel {
  QString id;
  QString status;

  bool operator==(const AuthorModel&) const = default;

  static AuthorModel fromJson(const Json& json);  // throws json::TypeError
  Json toJson() const;
  // Status matched without regard to case; bio none, no posts.
  AuthorEntity toEntity() const;
};

}  // namespace qv::profile

/*
 * Reads an author's id and status from JSON, writes them back and builds the entity.
 */
#include "features/profile/data/models/profile_author_model.h"

namespace qv::profile {

AuthorModel AuthorModel::fromJson(const Json& j) {
  json::requireObject(j, "author");
  return AuthorModel{json::requiredString(j, "id"), json::requiredString(j, "status")};
}

Json AuthorModel::toJson() const {
  return Json{{"id", json::toStd(id)}, {"status", json::toStd(status)}};
}

AuthorEntity AuthorModel::toEntity() const {
  // Status stays text until here; the model has no source for the last two values.
  return AuthorEntity{id, authorStatusFromText(status), std::nullopt, 0};
}

}  // namespace qv::profile

/*
 * Converts the author record between backend JSON and AuthorModel, and from there to the entity,
 * where the status text becomes an enum value.
 */
#include "features/auth/data/models/author_model.h"

namespace qv {

AuthorModel AuthorModel::fromJson(const Json& j) {
  json::requireObject(j, "author");
  AuthorModel m;
  m.id = json::requiredString(j, "id");
  m.status = json::requiredString(j, "status");
  m.bio = json::nullableString(j, "bio");
  // The count may be left out: a missing postCount reads as 0, whereas a missing id or status
  // throws.
  m.postCount = static_cast<int>(json::nullableNumber(j, "postCount").value_or(0));
  return m;
}

Json AuthorModel::toJson() const {
  Json j = Json::object();
  j["id"] = json::toStd(id);
  j["status"] = json::toStd(status);
  j["bio"] = json::orNull(bio);
  j["postCount"] = postCount;
  return j;
}

AuthorEntity AuthorModel::toEntity() const {
  return AuthorEntity{id, authorStatusFromText(status), bio, postCount};
}

}  // namespace qv

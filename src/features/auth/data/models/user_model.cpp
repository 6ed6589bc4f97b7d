/*
 * Maps the user record to and from JSON, handing the nested two-factor and author records to their
 * own models. One strict reader serves both backend answers and the stored copy, so a key made
 * required here also makes older stored records unreadable.
 */
#include "features/auth/data/models/user_model.h"

namespace qv {

UserModel UserModel::fromJson(const Json& j) {
  json::requireObject(j, "user");
  UserModel m;
  m.id = json::requiredString(j, "id");
  m.firstName = json::requiredString(j, "firstName");
  m.lastName = json::requiredString(j, "lastName");
  m.email = json::requiredString(j, "email");
  m.phone = json::nullableString(j, "phone");
  m.avatar = json::nullableString(j, "avatar");
  m.emailVerified = json::requiredBool(j, "emailVerified");
  m.status = json::requiredString(j, "status");
  m.role = json::nullableString(j, "role");
  m.emailVerifiedAt = json::nullableIsoDate(j, "emailVerifiedAt");
  m.createdAt = json::requiredIsoDate(j, "createdAt");
  m.updatedAt = json::requiredIsoDate(j, "updatedAt");
  // Absent records are written as null by toJson, so reading them back relies on json::find
  // treating null like a missing key; TwoFactorModel::fromJson demands an object.
  if (const Json* tf = json::find(j, "twoFactor")) m.twoFactor = TwoFactorModel::fromJson(*tf);
  if (const Json* author = json::find(j, "author")) {
    // Both forms are kept because the conversion loses text: a status "approved" or an unknown one
    // cannot be recovered from the enum.
    m.authorRecord = AuthorModel::fromJson(*author);
    m.author = m.authorRecord->toEntity();
  }
  return m;
}

Json UserModel::toJson() const {
  Json j = Json::object();
  j["id"] = json::toStd(id);
  j["firstName"] = json::toStd(firstName);
  j["lastName"] = json::toStd(lastName);
  j["email"] = json::toStd(email);
  j["phone"] = json::orNull(phone);
  j["avatar"] = json::orNull(avatar);
  j["emailVerified"] = emailVerified;
  j["status"] = json::toStd(status);
  j["role"] = json::orNull(role);
  j["emailVerifiedAt"] = json::isoOrNull(emailVerifiedAt);
  j["createdAt"] = json::isoUtc(createdAt);
  j["updatedAt"] = json::isoUtc(updatedAt);
  j["twoFactor"] = twoFactor ? twoFactor->toJson() : Json();
  // Written from authorRecord, not author, so a change made to author alone does not reach the
  // JSON.
  j["author"] = authorRecord ? authorRecord->toJson() : Json();
  return j;
}

}  // namespace qv

/*
 * Turns the backend's profile answer into a ProfileModel and back into JSON. Reading takes the
 * identity keys first and throws if they are bad, then settles times and role, then tries each
 * nested part on its own so that one bad part costs only itself. The two-factor and author parts
 * are kept twice, as the received record and as its entity form. Writing uses the received
 * records, so a change made only to the entity forms does not reach the JSON.
 */
#include "features/profile/data/models/profile_model.h"

#include "features/profile/data/models/notification_settings_model.h"
#include "features/profile/data/models/profile_info_model.h"
#include "features/profile/data/models/role_model.h"

namespace qv {

namespace {

struct Role {
  QString name;
  qint64 id = 1;
};

// A role given as an object, a name or an id; "roleId" overrides the id, and the
// plain "User" name takes the name of the elevated ids.
Role readRole(const Json& j) {
  // These defaults stand for whatever the answer leaves out: a bare id keeps the name "User", a
  // bare name keeps id 1.
  Role role{QStringLiteral("User"), 1};
  if (const Json* r = json::find(j, "role")) {
    if (r->is_object()) {
      const RoleModel model = RoleModel::fromJson(*r);  // a malformed role object fails the record
      role = {model.name, model.id};
    } else if (r->is_string()) {
      role.name = json::toQString(r->get_ref<const std::string&>());
    } else if (r->is_number_integer()) {
      role.id = r->get<qint64>();
    }
  }
  // Must run before the name check below. For role "User" with roleId 3, the id goes from 1 to 3
  // and the name then becomes "Super Admin"; a role named "Editor" with roleId 3 keeps its name.
  if (auto id = json::integerOrIntegerText(json::find(j, "roleId"))) role.id = *id;
  if (role.name == u"User") {
    if (role.id == 2)
      role.name = QStringLiteral("Admin");
    else if (role.id == 3)
      role.name = QStringLiteral("Super Admin");
  }
  return role;
}

// Reads an optional part; a malformed part is dropped rather than failing the record.
template <class F>
auto lenient(F read) -> std::optional<decltype(read())> {
  // Only json::TypeError is swallowed; any other exception still leaves the reader.
  try {
    return read();
  } catch (const json::TypeError&) {
    return std::nullopt;
  }
}

std::optional<QDateTime> isoText(const Json* value) {
  if (!value || !value->is_string()) return std::nullopt;
  return json::parseIsoDateTime(json::toQString(value->get_ref<const std::string&>()));
}

}  // namespace

ProfileModel ProfileModel::fromJson(const Json& j, const Clock& clock) {
  json::requireObject(j, "profile");
  ProfileModel m;
  m.id = json::requiredString(j, "id");
  m.email = json::requiredString(j, "email");
  m.firstName = json::requiredString(j, "firstName");
  m.lastName = json::requiredString(j, "lastName");
  m.phone = json::nullableString(j, "phone");
  m.avatar = json::nullableString(j, "avatar");
  m.emailVerified = json::nullableBool(j, "emailVerified").value_or(false);
  m.status = json::nullableString(j, "status").value_or(QStringLiteral("ACTIVE"));
  m.phoneVerified = json::nullableBool(j, "phoneVerified");
  m.emailVerifiedAt = isoText(json::find(j, "emailVerifiedAt"));

  // Taken once, so that createdAt and updatedAt are equal when both fall back to it.
  const QDateTime now = clock.now();
  const auto created = isoText(json::find(j, "createdAt"));
  m.createdAt = created.value_or(now);
  // Without a usable createdAt, a sent updatedAt is ignored too and both times become now, so a
  // record can't end up updated before its made-up creation time.
  m.updatedAt = created ? isoText(json::find(j, "updatedAt")).value_or(now) : now;

  const Role role = readRole(j);
  m.role = role.name;
  m.roleId = role.id;

  if (auto info = json::objectOrObjectText(json::find(j, "profile")))
    m.profile = lenient([&] { return ProfileInfoModel::fromJson(*info); });
  if (auto settings = json::objectOrObjectText(json::find(j, "settings")))
    m.notificationSettings = lenient([&] { return NotificationSettingsModel::fromJson(*settings); });
  if (const Json* tf = json::find(j, "twoFactor"); tf && tf->is_object()) {
    m.twoFactorRecord = lenient([&] { return profile::TwoFactorModel::fromJson(*tf); });
    // Copies only the base part, which leaves the secret and recovery codes in twoFactorRecord.
    if (m.twoFactorRecord) m.twoFactor = TwoFactorEntity(*m.twoFactorRecord);
  }
  if (const Json* author = json::find(j, "author"); author && author->is_object()) {
    m.authorProfile = lenient([&] { return profile::AuthorModel::fromJson(*author); });
    if (m.authorProfile) m.author = m.authorProfile->toEntity();
  }
  // A list that stringList can't take leaves the field none; unlike recoveryCodes, it does not
  // throw.
  if (auto list = json::arrayOrArrayText(json::find(j, "featureAccess"))) m.featureAccess = json::stringList(&*list);
  if (auto level = json::integerOrIntegerText(json::find(j, "kycLevel"))) m.kycLevel = static_cast<int>(*level);
  return m;
}

ProfileModel ProfileModel::fromEntity(const ProfileEntity& entity) {
  ProfileModel m;
  // Assigns just the ProfileEntity part; phoneVerified, featureAccess and authorProfile stay none.
  static_cast<ProfileEntity&>(m) = entity;
  m.roleId = 1;
  if (entity.twoFactor) {
    profile::TwoFactorModel record;
    // Fills type and enabled only, since the entity has no secret or recovery codes to give.
    static_cast<TwoFactorEntity&>(record) = *entity.twoFactor;
    m.twoFactorRecord = record;
  }
  // Both were copied in by the base assignment above, so the resets have to come after it.
  m.kycLevel.reset();
  m.author.reset();
  return m;
}

Json ProfileModel::toJson() const {
  Json j = Json::object();
  j["id"] = json::toStd(id);
  j["email"] = json::toStd(email);
  j["firstName"] = json::toStd(firstName);
  j["lastName"] = json::toStd(lastName);
  j["phone"] = json::orNull(phone);
  j["avatar"] = json::orNull(avatar);
  j["emailVerified"] = emailVerified;
  j["status"] = json::toStd(status);
  j["role"] = json::toStd(role);
  j["emailVerifiedAt"] = json::isoOrNull(emailVerifiedAt);
  j["createdAt"] = json::isoUtc(createdAt);
  j["updatedAt"] = json::isoUtc(updatedAt);
  j["profile"] = profile ? ProfileInfoModel::toJson(*profile) : Json();
  j["settings"] = notificationSettings ? NotificationSettingsModel::toJson(*notificationSettings) : Json();
  // Written from the received record, so the secret and recovery codes are part of this JSON when
  // they are present.
  j["twoFactor"] = twoFactorRecord ? twoFactorRecord->toJson() : Json();
  j["roleId"] = roleId;
  j["phoneVerified"] = json::orNull(phoneVerified);
  j["featureAccess"] = json::orNull(featureAccess);
  j["kycLevel"] = json::orNull(kycLevel);
  j["author"] = authorProfile ? authorProfile->toJson() : Json();
  return j;
}

}  // namespace qv

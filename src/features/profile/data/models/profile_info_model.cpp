/*
 * Converts a profile's bio, location and social links between JSON and their entities.
 * ProfileInfoModel is the entry point and hands the nested objects to LocationModel and
 * SocialLinksModel. Reading throws on a wrong shape, while writing puts down every key, with null
 * for a value that is none.
 */
#include "features/profile/data/models/profile_info_model.h"

namespace qv {

LocationEntity LocationModel::fromJson(const Json& j) {
  json::requireObject(j, "location");
  // Positional initialisation: the reads must follow the member order of LocationEntity. The
  // members share one type, so a swapped pair would still compile.
  return LocationEntity{json::nullableString(j, "address"), json::nullableString(j, "city"),
                        json::nullableString(j, "country"), json::nullableString(j, "zip")};
}

Json LocationModel::toJson(const LocationEntity& l) {
  Json j = Json::object();
  j["address"] = json::orNull(l.address);
  j["city"] = json::orNull(l.city);
  j["country"] = json::orNull(l.country);
  j["zip"] = json::orNull(l.zip);
  return j;
}

SocialLinksEntity SocialLinksModel::fromJson(const Json& j) {
  json::requireObject(j, "social");
  // The order here must match the members of SocialLinksEntity, for the same reason.
  return SocialLinksEntity{json::nullableString(j, "twitter"),   json::nullableString(j, "dribbble"),
                           json::nullableString(j, "instagram"), json::nullableString(j, "github"),
                           json::nullableString(j, "gitlab"),    json::nullableString(j, "telegram")};
}

Json SocialLinksModel::toJson(const SocialLinksEntity& s) {
  Json j = Json::object();
  j["twitter"] = json::orNull(s.twitter);
  j["dribbble"] = json::orNull(s.dribbble);
  j["instagram"] = json::orNull(s.instagram);
  j["github"] = json::orNull(s.github);
  j["gitlab"] = json::orNull(s.gitlab);
  j["telegram"] = json::orNull(s.telegram);
  return j;
}

ProfileInfoEntity ProfileInfoModel::fromJson(const Json& j) {
  json::requireObject(j, "profile");
  ProfileInfoEntity info;
  info.bio = json::nullableString(j, "bio");
  // A malformed location throws out of this function, so the bio already read is lost with it.
  if (const Json* location = json::find(j, "location")) info.location = LocationModel::fromJson(*location);
  if (const Json* social = json::find(j, "social")) info.social = SocialLinksModel::fromJson(*social);
  return info;
}

Json ProfileInfoModel::toJson(const ProfileInfoEntity& info) {
  Json j = Json::object();
  j["bio"] = json::orNull(info.bio);
  // A part that is none becomes an explicit null, so the key is still written.
  j["location"] = info.location ? LocationModel::toJson(*info.location) : Json();
  j["social"] = info.social ? SocialLinksModel::toJson(*info.social) : Json();
  return j;
}

}  // namespace qv

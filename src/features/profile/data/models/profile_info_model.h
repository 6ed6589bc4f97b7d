#pragma once
// JSON forms of the biography part of a profile. Readers are strict: a wrong type
// anywhere throws json::TypeError, and the profile reader drops the whole part.

#include "core/json/json_reader.h"
#include "features/profile/domain/entities/profile_info_entity.h"

namespace qv {

struct LocationModel {
  static LocationEntity fromJson(const Json& json);
  static Json toJson(const LocationEntity& location);
};

struct SocialLinksModel {
  static SocialLinksEntity fromJson(const Json& json);
  static Json toJson(const SocialLinksEntity& social);
};

struct ProfileInfoModel {
  static ProfileInfoEntity fromJson(const Json& json);
  static Json toJson(const ProfileInfoEntity& info);
};

}  // namespace qv

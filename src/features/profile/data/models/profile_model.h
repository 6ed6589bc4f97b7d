#pragma once

#include <QStringList>
#include <optional>

#include "core/json/json_reader.h"
#include "core/time/clock.h"
#include "features/profile/data/models/profile_author_model.h"
#include "features/profile/data/models/profile_two_factor_model.h"
#include "features/profile/domain/entities/profile_entity.h"

namespace qv {

// The wire form of the profile: reads the backend's answer leniently and writes
// the form the profile cache keeps. Reading the written form back gives an equal record.
struct ProfileModel : ProfileEntity {
  qint64 roleId = 1;
  std::optional<bool> phoneVerified;
  std::optional<QStringList> featureAccess;
  // The nested records as received; `twoFactor` and `author` hold their entity forms.
  std::optional<profile::TwoFactorModel> twoFactorRecord;
  std::optional<profile::AuthorModel> authorProfile;

  bool operator==(const ProfileModel&) const = default;

  // Throws json::TypeError only for a missing or mistyped identity key, a mistyped
  // contact or status value, or a malformed role object; every other malformed
  // part gives none or its default. Missing times default to `clock`'s now.
  static ProfileModel fromJson(const Json& json, const Clock& clock = Clock::system());
  // An entity that is not a wire record: role id 1, the two-factor state without
  // secrets, and no KYC level, phone verification, feature list or author.
  static ProfileModel fromEntity(const ProfileEntity& entity);
  Json toJson() const;
};

}  // namespace qv

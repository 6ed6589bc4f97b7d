/*
 * Holds the profile as a plain value that can be copied and compared; ProfileModel extends it with
 * the fields only the wire form has.
 */
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "features/auth/domain/entities/author_entity.h"
#include "features/profile/domain/entities/notification_settings_entity.h"
#include "features/profile/domain/entities/profile_info_entity.h"
#include "features/profile/domain/entities/two_factor_entity.h"

namespace qv {

// The full account profile of the signed-in user.
struct ProfileEntity {
  QString id;
  QString email;
  QString firstName;
  QString lastName;
  std::optional<QString> phone;
  std::optional<QString> avatar;
  bool emailVerified = false;
  QString status;
  QString role;
  std::optional<QDateTime> emailVerifiedAt;
  // Not optional, so whoever builds a profile must supply both times; the JSON reader falls back
  // to the clock.
  QDateTime createdAt;
  QDateTime updatedAt;
  std::optional<ProfileInfoEntity> profile;
  std::optional<NotificationSettingsEntity> notificationSettings;
  std::optional<TwoFactorEntity> twoFactor;
  std::optional<int> kycLevel;
  std::optional<AuthorEntity> author;

  // Compares each member, so a new field joins in by itself; ProfileModel's own comparison
  // includes this one.
  bool operator==(const ProfileEntity&) const = default;
};

}  // namespace qv

/*
 * Defines the user record that the authentication code passes around; the wire model derives from
 * it and adds the JSON conversion.
 */
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "features/auth/data/models/two_factor_model.h"
#include "features/auth/domain/entities/author_entity.h"

namespace qv {

// The signed-in user.
struct UserEntity {
  QString id;
  QString firstName;
  QString lastName;
  QString email;
  std::optional<QString> phone;
  std::optional<QString> avatar;
  bool emailVerified = false;
  QString status;
  std::optional<QString> role;
  std::optional<QDateTime> emailVerifiedAt;
  QDateTime createdAt;
  QDateTime updatedAt;
  std::optional<TwoFactorModel> twoFactor;
  std::optional<AuthorEntity> author;

  // Compares the dates too, so two sign-ins of one account can give unequal users.
  bool operator==(const UserEntity&) const = default;
};

}  // namespace qv

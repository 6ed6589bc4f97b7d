#pragma once
// Events of the sign-in state machine; all compare by value.

#include <QString>
#include <optional>
#include <variant>

#include "features/auth/domain/entities/user_entity.h"

namespace qv {

// Sent once by the root view when it first reads the state machine.
struct AuthCheckRequested {
  bool operator==(const AuthCheckRequested&) const = default;
};
struct AuthLoginRequested {
  QString email;
  QString password;
  bool operator==(const AuthLoginRequested&) const = default;
};
// `phone` comes already normalised by the registration page.
struct AuthRegisterRequested {
  QString firstName;
  QString lastName;
  QString email;
  QString password;
  std::optional<QString> referralCode;
  QString countryCode;
  QString phone;
  bool operator==(const AuthRegisterRequested&) const = default;
};
struct AuthForgotPasswordRequested {
  QString email;
  bool operator==(const AuthForgotPasswordRequested&) const = default;
};
struct AuthLogoutRequested {
  bool operator==(const AuthLogoutRequested&) const = default;
};
// Google sign-in and a separate second-factor step do not exist on the desktop;
// both events only answer with an error.
struct AuthGoogleLoginRequested {
  bool operator==(const AuthGoogleLoginRequested&) const = default;
};
struct AuthTwoFactorRequested {
  bool operator==(const AuthTwoFactorRequested&) const = default;
};
// Replaces the signed-in user (a changed name or avatar); ignored while signed out.
struct AuthUserUpdated {
  UserEntity user;
  bool operator==(const AuthUserUpdated&) const = default;
};

using AuthEvent =
    std::variant<AuthCheckRequested, AuthLoginRequested, AuthRegisterRequested, AuthForgotPasswordRequested,
                 AuthLogoutRequested, AuthGoogleLoginRequested, AuthTwoFactorRequested, AuthUserUpdated>;

}  // namespace qv

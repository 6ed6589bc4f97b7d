#pragma once
// States of the sign-in state machine; all compare by value over their fields.

#include <QString>
#include <variant>

#include "features/auth/domain/entities/user_entity.h"

namespace qv {

// What a loading state is waiting for. The root view blocks the window only for
// the session check and sign-out; the pages show the others as busy buttons.
enum class AuthLoadingPhase { sessionCheck, login, registration, logout, forgotPassword };

struct AuthInitial {
  bool operator==(const AuthInitial&) const = default;
};
struct AuthLoading {
  AuthLoadingPhase phase = AuthLoadingPhase::sessionCheck;
  bool operator==(const AuthLoading&) const = default;
};
struct AuthAuthenticated {
  UserEntity user;
  bool operator==(const AuthAuthenticated&) const = default;
};
struct AuthUnauthenticated {
  bool operator==(const AuthUnauthenticated&) const = default;
};
// The last operation failed; `message` is shown to the user as plain text.
struct AuthError {
  QString message;
  bool operator==(const AuthError&) const = default;
};
// A password-reset e-mail was requested for `email`.
struct AuthForgotPasswordSent {
  QString email;
  bool operator==(const AuthForgotPasswordSent&) const = default;
};

using AuthState =
    std::variant<AuthInitial, AuthLoading, AuthAuthenticated, AuthUnauthenticated, AuthError, AuthForgotPasswordSent>;

}  // namespace qv

#pragma once

#include <QString>
#include <optional>

namespace qv {

enum class AuthorStatus { pending, approved, rejected };

// The blog-author standing of a user.
struct AuthorEntity {
  QString id;
  AuthorStatus status = AuthorStatus::pending;
  std::optional<QString> bio;
  int postCount = 0;

  bool operator==(const AuthorEntity&) const = default;
};

// "APPROVED", "approved", "Approved" ... give approved; unknown texts give pending.
AuthorStatus authorStatusFromText(const QString& text);

}  // namespace qv

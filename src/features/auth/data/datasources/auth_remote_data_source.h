#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "core/time/clock.h"
#include "features/auth/data/models/user_model.h"

namespace qv {

class ApiClient;

// The tokens of the last cookie-style sign-in answer, kept in memory until the
// repository stores them.
struct AuthSession {
  std::optional<QString> accessToken;
  std::optional<QString> sessionId;
  std::optional<QString> csrfToken;

  bool operator==(const AuthSession&) const = default;
};

// The authentication endpoints. The client's AppException kinds pass through;
// any other error of sign-in or registration becomes a ServerException.
class AuthRemoteDataSource {
 public:
  virtual ~AuthRemoteDataSource() = default;
  virtual QCoro::Task<UserModel> login(QString email, QString password) = 0;
  // `ref` is sent when given; `country` (upper-cased) and `phone` only when not empty.
  virtual QCoro::Task<UserModel> registerUser(QString firstName, QString lastName, QString email, QString password,
                                              std::optional<QString> ref, QString country, QString phone) = 0;
  virtual QCoro::Task<void> requestPasswordReset(QString email) = 0;
  // Never fails; forgets the in-memory session.
  virtual QCoro::Task<void> logout() = 0;
  virtual void clearTokens() = 0;
  virtual AuthSession session() const = 0;
};

class AuthRemoteDataSourceImpl : public AuthRemoteDataSource {
 public:
  static constexpr qint64 kLoginTimeoutMs = 8000;

  explicit AuthRemoteDataSourceImpl(std::shared_ptr<ApiClient> api, const Clock& clock = Clock::system());

  QCoro::Task<UserModel> login(QString email, QString password) override;
  QCoro::Task<UserModel> registerUser(QString firstName, QString lastName, QString email, QString password,
                                      std::optional<QString> ref, QString country, QString phone) override;
  QCoro::Task<void> requestPasswordReset(QString email) override;
  QCoro::Task<void> logout() override;
  void clearTokens() override { session_ = {}; }
  AuthSession session() const override { return session_; }

 private:
  UserModel readLoginAnswer(const Json& data, const QString& email);
  UserModel readRegistrationAnswer(const Json& data, const QString& email, const QString& firstName,
                                   const QString& lastName);
  // Keeps the answer's tokens and builds the user from the access token's claims.
  UserModel userFromAuthCookies(const Json& cookies, const QString& email,
                                const std::optional<QString>& firstName = std::nullopt,
                                const std::optional<QString>& lastName = std::nullopt);

  std::shared_ptr<ApiClient> api_;
  const Clock& clock_;
  AuthSession session_;
};

}  // namespace qv

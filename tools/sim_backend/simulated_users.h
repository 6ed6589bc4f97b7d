#pragma once
// The people of the simulated backend: accounts with salted password hashes,
// sign-in sessions with JWT-shaped access tokens signed by a key made for this
// run, registration, password reset and the profile the client reads.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

#include "core/json/json_reader.h"
#include "core/time/clock.h"

namespace qv::backend {

struct SimSession {
  QString userId;
  QString accessToken;
  QString sessionId;
  QString csrfToken;
  qint64 expiresAtMs = 0;
};

class SimulatedUsers {
 public:
  static constexpr qint64 kSessionLifetimeMs = 24LL * 3600 * 1000;
  static constexpr int kMinPasswordLength = 8;

  explicit SimulatedUsers(Clock& clock);

  // A readable random password for the demo user.
  static QString generatePassword(int length = 16);

  // The new user's id; none when the address is taken or the fields are not usable.
  std::optional<QString> addUser(const QString& email, const QString& password, const QString& firstName,
                                 const QString& lastName);
  std::optional<SimSession> signIn(const QString& email, const QString& password);
  std::optional<SimSession> startSession(const QString& userId);
  // The user of a live session token.
  std::optional<QString> userForToken(const QString& token) const;
  void signOut(const QString& token);
  bool exists(const QString& email) const;

  // The profile as "/api/user/profile" answers it.
  Json profile(const QString& userId) const;
  // Takes the editable fields (names, phone, profile, notification settings) from `body`.
  void updateProfile(const QString& userId, const Json& body);

  // Two-factor sign-in. Secrets live in memory only: a new one replaces the
  // user's pending one, and enabling needs the latest.
  QString issueTwoFactorSecret(const QString& userId);
  bool enableTwoFactor(const QString& userId, const QString& secret, const QString& type);
  void disableTwoFactor(const QString& userId);

  // "Bearer <token>" or a bare token; empty when none.
  static QString tokenFromHeaders(const QByteArray& authorization, const QByteArray& accessToken);

 private:
  struct User {
    QString id, email, firstName, lastName;
    std::optional<QString> phone;
    Json profileInfo = Json::object();
    Json settings = Json{{"email", true}, {"sms", false}, {"push", true}};
    bool twoFactorOn = false;
    QString twoFactorType;
    QString pendingSecret;
    QByteArray salt;
    QByteArray passwordHash;
    qint64 createdAtMs = 0;
    qint64 updatedAtMs = 0;
  };

  static QByteArray hashPassword(const QByteArray& salt, const QString& password);
  QString makeToken(const QString& userId);
  const User* userById(const QString& id) const;

  Clock& clock_;
  QByteArray signingKey_;
  std::vector<User> users_;
  QHash<QString, SimSession> sessions_;  // by access token
  int nextUser_ = 1;
};

}  // namespace qv::backend

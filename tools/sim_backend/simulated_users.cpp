/*
 * Keeps accounts and sign-in sessions in memory and turns them into the JSON the client reads. A
 * sign-in normalises the address, checks the salted hash and hands over to startSession, which
 * stores a session under a freshly made token; later requests go from header to token to user id
 * through that table. Accounts sit in one vector searched from the front, so lookups rely on
 * addresses being stored normalised and unique. Turning on two-factor takes two steps in order:
 * issue a secret, then enable with that same secret. Times come from the shared clock, in
 * milliseconds.
 */
#include "simulated_users.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <algorithm>

#include "iso_time.h"

namespace qv::backend {

namespace {

// The generator fills whole 32-bit words, so count must be a multiple of 4, as 32, 16 and 12 are
// here; with 10, only 8 bytes would be set and the last 2 left uninitialised.
QByteArray randomBytes(int count) {
  QByteArray bytes(count, Qt::Uninitialized);
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), count / 4);
  return bytes;
}

QByteArray base64Url(const QByteArray& bytes) {
  return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Compares in time independent of where the first difference lies.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
  // Both sides are SHA-256 digests of 32 bytes when signIn calls this, so the early return on
  // length gives nothing away about the password.
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

QString normalEmail(const QString& email) {
  return email.trimmed().toLower();
}

}  // namespace

SimulatedUsers::SimulatedUsers(Clock& clock) : clock_(clock), signingKey_(randomBytes(32)) {}

QString SimulatedUsers::generatePassword(int length) {
  // No look-alike characters (0/O, 1/l/I), so it can be typed from a terminal.
  static const QString alphabet = QStringLiteral("abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
  QString out;
  for (int i = 0; i < length; ++i) out.append(alphabet.at(QRandomGenerator::system()->bounded(alphabet.size())));
  return out;
}

QByteArray SimulatedUsers::hashPassword(const QByteArray& salt, const QString& password) {
  // Many rounds of SHA-256 over salt and password: no password is kept as given.
  QByteArray digest = salt + password.toUtf8();
  // The salt goes into every round, and signIn must repeat exactly the same steps with the user's
  // own salt to reach the stored digest.
  for (int i = 0; i < 10000; ++i) digest = QCryptographicHash::hash(salt + digest, QCryptographicHash::Sha256);
  return digest;
}

bool SimulatedUsers::exists(const QString& email) const {
  const QString wanted = normalEmail(email);
  return std::any_of(users_.begin(), users_.end(), [&](const User& u) { return u.email == wanted; });
}

std::optional<QString> SimulatedUsers::addUser(const QString& email, const QString& password, const QString& firstName,
                                               const QString& lastName) {
  const QString address = normalEmail(email);
  if (!address.contains(u'@') || address.size() > 254 || password.size() < kMinPasswordLength) return std::nullopt;
  // The uniqueness check uses the normalised address; signIn depends on it, since it stops at the
  // first account that matches.
  if (firstName.trimmed().isEmpty() || exists(address)) return std::nullopt;
  User u;
  // Pads to six digits: the first user is "usr-000001". Larger numbers simply grow longer.
  u.id = QStringLiteral("usr-%1").arg(nextUser_++, 6, 10, QLatin1Char('0'));
  u.email = address;
  u.firstName = firstName.trimmed().left(100);
  u.lastName = lastName.trimmed().left(100);
  u.salt = randomBytes(16);
  u.passwordHash = hashPassword(u.salt, password);
  u.createdAtMs = u.updatedAtMs = clock_.nowMs();
  // Growing the vector can move the users, so a pointer from userById must not be kept across this
  // call.
  users_.push_back(std::move(u));
  // u has been moved from by now, so the id is read from the stored copy.
  return users_.back().id;
}

QString SimulatedUsers::makeToken(const QString& userId) {
  // JWT times are in seconds while the clock gives milliseconds; the lifetime of 86,400,000 ms
  // becomes 86,400 in "exp".
  const qint64 nowSeconds = clock_.nowMs() / 1000;
  const Json header{{"alg", "HS256"}, {"typ", "JWT"}};
  const Json payload{{"sub", {{"id", json::toStd(userId)}, {"role", 1}}},
                     {"iat", nowSeconds},
                     {"exp", nowSeconds + kSessionLifetimeMs / 1000},
                     {"jti", base64Url(randomBytes(12)).toStdString()}};
  const QByteArray signingInput =
      base64Url(QByteArray::fromStdString(header.dump())) + '.' + base64Url(QByteArray::fromStdString(payload.dump()));
  const QByteArray signature = QMessageAuthenticationCode::hash(signingInput, signingKey_, QCryptographicHash::Sha256);
  return QString::fromLatin1(signingInput + '.' + base64Url(signature));
}

// Checks only that the user exists, not a password; signIn does that first. Each call adds a
// session, so one user can hold several at once.
std::optional<SimSession> SimulatedUsers::startSession(const QString& userId) {
  if (!userById(userId)) return std::nullopt;
  SimSession s{userId, makeToken(userId), QString::fromLatin1(base64Url(randomBytes(16))),
               QString::fromLatin1(base64Url(randomBytes(16))), clock_.nowMs() + kSessionLifetimeMs};
  sessions_.insert(s.accessToken, s);
  return s;
}

std::optional<SimSession> SimulatedUsers::signIn(const QString& email, const QString& password) {
  const QString wanted = normalEmail(email);
  for (const User& u : users_) {
    if (u.email != wanted) continue;
    if (!sameBytes(hashPassword(u.salt, password), u.passwordHash)) return std::nullopt;
    return startSession(u.id);
  }
  return std::nullopt;
}

// The token is looked up, not decoded: it counts only while its session is in the table, so
// signOut takes effect at once. A session is over at the very millisecond of its expiry.
std::optional<QString> SimulatedUsers::userForToken(const QString& token) const {
  if (token.isEmpty()) return std::nullopt;
  const auto it = sessions_.constFind(token);
  if (it == sessions_.constEnd() || it->expiresAtMs <= clock_.nowMs()) return std::nullopt;
  return it->userId;
}

void SimulatedUsers::signOut(const QString& token) {
  sessions_.remove(token);
}

QString SimulatedUsers::tokenFromHeaders(const QByteArray& authorization, const QByteArray& accessToken) {
  const QByteArray bearer = authorization.trimmed();
  // "Bearer " is 7 characters and case-sensitive; any other authorization value falls through to
  // accessToken. A header of just "Bearer " also does, because trimming has removed its final
  // space.
  if (bearer.startsWith("Bearer ")) return QString::fromLatin1(bearer.mid(7).trimmed());
  return QString::fromLatin1(accessToken.trimmed());
}

const SimulatedUsers::User* SimulatedUsers::userById(const QString& id) const {
  for (const User& u : users_) {
    if (u.id == id) return &u;
  }
  return nullptr;
}

Json SimulatedUsers::profile(const QString& userId) const {
  const User* u = userById(userId);
  if (!u) return Json::object();
  Json j = Json::object();
  j["id"] = json::toStd(u->id);
  j["email"] = json::toStd(u->email);
  j["firstName"] = json::toStd(u->firstName);
  j["lastName"] = json::toStd(u->lastName);
  j["phone"] = json::orNull(u->phone);
  j["avatar"] = nullptr;
  j["emailVerified"] = true;
  j["status"] = "ACTIVE";
  j["role"] = "User";
  j["roleId"] = 1;
  j["emailVerifiedAt"] = json::toStd(iso(u->createdAtMs));
  j["createdAt"] = json::toStd(iso(u->createdAtMs));
  j["updatedAt"] = json::toStd(iso(u->updatedAtMs));
  j["profile"] = u->profileInfo;
  j["settings"] = u->settings;
  // The type stays stored after two-factor is turned off, so it is reported as null here unless
  // the switch is on.
  j["twoFactor"] = u->twoFactorOn ? Json{{"type", json::toStd(u->twoFactorType)}, {"enabled", true}}
                                  : Json{{"type", nullptr}, {"enabled", false}};
  j["author"] = nullptr;
  return j;
}

// A field that is absent or of the wrong type keeps its stored value. An empty first name is
// ignored, while an empty last name clears it.
void SimulatedUsers::updateProfile(const QString& userId, const Json& body) {
  for (User& u : users_) {
    if (u.id != userId) continue;
    if (const Json* v = json::find(body, "firstName"); v && v->is_string() && !v->get<std::string>().empty()) {
      u.firstName = json::toQString(v->get<std::string>()).left(100);
    }
    if (const Json* v = json::find(body, "lastName"); v && v->is_string()) {
      u.lastName = json::toQString(v->get<std::string>()).left(100);
    }
    if (const Json* v = json::find(body, "phone"); v && v->is_string())
      u.phone = json::toQString(v->get<std::string>()).left(40);
    // "profile" replaces the stored object whole, whereas "settings" is merged key by key: {"sms":
    // true} leaves email and push alone, and unknown keys are dropped.
    if (const Json* v = json::find(body, "profile"); v && v->is_object()) u.profileInfo = *v;
    if (const Json* v = json::find(body, "settings"); v && v->is_object()) {
      for (const char* key : {"email", "sms", "push"}) {
        if (const Json* flag = json::find(*v, key); flag && flag->is_boolean()) u.settings[key] = *flag;
      }
    }
    u.updatedAtMs = clock_.nowMs();
  }
}

QString SimulatedUsers::issueTwoFactorSecret(const QString& userId) {
  static const char kBase32[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
  QString secret;
  for (int i = 0; i < 16; ++i) secret += QLatin1Char(kBase32[QRandomGenerator::system()->bounded(32)]);
  for (User& u : users_) {
    if (u.id == userId) u.pendingSecret = secret;
  }
  return secret;
}

bool SimulatedUsers::enableTwoFactor(const QString& userId, const QString& secret, const QString& type) {
  for (User& u : users_) {
    // The empty check matters: without it, an empty secret would match a user who has none
    // pending.
    if (u.id != userId || u.pendingSecret.isEmpty() || u.pendingSecret != secret) continue;
    u.twoFactorOn = true;
    u.twoFactorType = type.isEmpty() ? QStringLiteral("APP") : type.left(10);
    // Makes the secret single-use; a second call with it returns false.
    u.pendingSecret.clear();
    u.updatedAtMs = clock_.nowMs();
    return true;
  }
  return false;
}

void SimulatedUsers::disableTwoFactor(const QString& userId) {
  for (User& u : users_) {
    if (u.id != userId) continue;
    u.twoFactorOn = false;
    u.updatedAtMs = clock_.nowMs();
  }
}

}  // namespace qv::backend

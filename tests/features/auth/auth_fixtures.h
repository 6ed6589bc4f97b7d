#pragma once
// Records and tokens shared by the authentication tests.

#include <QString>

#include "core/json/json_reader.h"

namespace qv::fixtures {

inline Json userJson() {
  return Json{
      {"id", "u1"},
      {"firstName", "Ada"},
      {"lastName", "Lovelace"},
      {"email", "ada@example.com"},
      {"phone", "+15550100"},
      {"avatar", nullptr},
      {"emailVerified", true},
      {"status", "ACTIVE"},
      {"role", "2"},
      {"emailVerifiedAt", nullptr},
      {"createdAt", "2024-01-02T03:04:05.006Z"},
      {"updatedAt", "2024-02-03T04:05:06Z"},
      {"twoFactor", {{"id", "tf1"}, {"userId", "u1"}, {"type", "APP"}, {"enabled", false}, {"secret", "S3CRET"}}},
      {"author", {{"id", "a1"}, {"status", "approved"}, {"bio", nullptr}, {"postCount", 4}}}};
}

// An unsigned token "header.payload.sig" whose payload is `payload` in Base64url without padding.
inline QString token(const QByteArray& payload) {
  const auto encode = [](const QByteArray& b) {
    return QString::fromLatin1(b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
  };
  return encode(R"({"alg":"none"})") + u'.' + encode(payload) + QStringLiteral(".sig");
}

}  // namespace qv::fixtures

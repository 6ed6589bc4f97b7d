/*
 * Pulls the user id and role out of an access token: the middle of its three dot-separated parts
 * is padded, Base64url-decoded, checked as UTF-8 and parsed as JSON. The claims are then looked up
 * in one of two layouts.
 */
#include "features/auth/data/models/token_claims.h"

#include <QStringDecoder>

namespace qv {

namespace {

// The payload part is Base64url without padding; a length of 4n+1 cannot be valid.
std::optional<Json> decodePayload(const QString& token) {
  const QStringList parts = token.split(u'.');
  if (parts.size() != 3) return std::nullopt;
  QByteArray payload = parts[1].toLatin1();
  // Padding fills the length up to a multiple of 4: a payload of 6 characters gets "==" and one of
  // 7 gets "=", both reaching 8.
  switch (payload.size() % 4) {
    case 2:
      payload += "==";
      break;
    case 3:
      payload += "=";
      break;
    case 1:
      payload += "===";
      break;
    default:
      break;
  }
  const auto decoded =
      QByteArray::fromBase64Encoding(payload, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  // "===" is never valid padding, whatever a lenient decoder makes of it.
  if (parts[1].size() % 4 == 1) return std::nullopt;
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8.decode(*decoded);
  if (utf8.hasError()) return std::nullopt;
  Json object = json::parse(text.toStdString());
  if (!object.is_object()) return std::nullopt;
  return object;
}

}  // namespace

TokenClaims TokenClaims::fromToken(const QString& token) {
  const auto payload = decodePayload(token);
  if (!payload) return TokenClaims{Json("unknown"), Json(0)};
  const Json* sub = json::find(*payload, "sub");
  // When "sub" is an object, only its own id and role are used; a userId at the top level is not a
  // fallback. A "sub" that is plain text is ignored, and the top-level keys are read instead.
  if (sub && sub->is_object()) {
    const Json* id = json::find(*sub, "id");
    const Json* role = json::find(*sub, "role");
    return TokenClaims{id ? *id : Json(""), role ? *role : Json(0)};
  }
  const Json* id = json::firstOf(*payload, {"userId", "id"});
  const Json* role = json::find(*payload, "role");
  return TokenClaims{id ? *id : Json(""), role ? *role : Json(0)};
}

}  // namespace qv

/*
 * Runs a URL through a chain of checks and finally compares its host with the set the constructor
 * filled. isAllowed answers only yes or no, while validateInitialUrl repeats the early checks one
 * by one so that each has its own text, then leaves the rest to isAllowed. A new rule belongs in
 * isAllowed, which both paths go through.
 */
#include "core/widgets/web_view_url_policy.h"

#include <QUrlQuery>

namespace qv {

namespace {

bool isHttps(const QUrl& url) {
  return url.isValid() && url.scheme().toLower() == QLatin1String("https");
}

bool hasUserInfo(const QUrl& url) {
  return !url.userInfo(QUrl::FullyEncoded).isEmpty() || url.authority().contains('@');
}

bool hasSensitiveKey(const QUrl& url) {
  const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
  for (const auto& item : items) {
    // Whole decoded names are compared without regard to case: "PassWord" matches, "password_hint"
    // does not.
    if (WebViewUrlPolicy::sensitiveQueryKeys().contains(item.first.toLower())) return true;
  }
  return false;
}

bool scriptFragment(const QUrl& url) {
  return url.hasFragment() && url.fragment(QUrl::FullyDecoded).toLower().startsWith(QLatin1String("javascript:"));
}

}  // namespace

WebViewUrlPolicy::WebViewUrlPolicy(const QStringList& allowedHosts) {
  for (const QString& entry : allowedHosts) {
    const QString host = entry.trimmed().toLower();
    if (!host.isEmpty()) hosts_.insert(host);
  }
}

const QStringList& WebViewUrlPolicy::sensitiveQueryKeys() {
  static const QStringList keys = {"password", "passwd", "pwd", "main_password", "investor_password"};
  return keys;
}

bool WebViewUrlPolicy::hostAllowed(const QString& host) const {
  for (const QString& allowed : hosts_) {
    // The added dot keeps the match on a label boundary: with "example.com" listed,
    // "pay.example.com" passes and "badexample.com" does not.
    if (host == allowed || host.endsWith(QLatin1Char('.') + allowed)) return true;
  }
  return false;
}

bool WebViewUrlPolicy::isAllowed(const QUrl& url) const {
  if (!isHttps(url)) return false;
  const QString host = url.host(QUrl::FullyDecoded).toLower();
  if (host.isEmpty() || hasUserInfo(url) || hasSensitiveKey(url) || scriptFragment(url)) return false;
  return hostAllowed(host);
}

std::optional<QString> WebViewUrlPolicy::validateInitialUrl(const QUrl& url) const {
  if (!isHttps(url) || url.host().isEmpty()) {
    return QStringLiteral("Only configured HTTPS pages can be opened inside the app.");
  }
  if (hasUserInfo(url)) return QStringLiteral("Credentials must not be included in the page URL.");
  if (hasSensitiveKey(url)) return QStringLiteral("Passwords must not be included in the page URL.");
  if (!isAllowed(url)) return QStringLiteral("This HTTPS host is not in the embedded browser allowlist.");
  return std::nullopt;
}

}  // namespace qv

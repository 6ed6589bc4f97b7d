#pragma once
// Which addresses the embedded browser may show: HTTPS only, on an allow-listed
// host or one of its sub-domains, without credentials, passwords in the query or
// a script fragment. Hosts are compared as parsed by QUrl, never as raw text.

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace qv {

class WebViewUrlPolicy {
 public:
  // Entries are trimmed and lower-cased; empty ones are ignored.
  explicit WebViewUrlPolicy(const QStringList& allowedHosts);

  bool isAllowed(const QUrl& url) const;
  // The error text for the page the view starts on, or none when it may load.
  std::optional<QString> validateInitialUrl(const QUrl& url) const;

  const QSet<QString>& allowedHosts() const { return hosts_; }

  static const QStringList& sensitiveQueryKeys();

 private:
  bool hostAllowed(const QString& host) const;

  QSet<QString> hosts_;
};

}  // namespace qv

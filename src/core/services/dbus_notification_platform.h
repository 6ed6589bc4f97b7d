#pragma once
// Desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications) on the session bus.

#include <QDBusConnection>
#include <QStringList>
#include <optional>

#include "core/services/notification_platform.h"

namespace qv {

class DbusNotificationPlatform : public NotificationPlatform {
 public:
  // On the session bus, joined at the first use: a start that shows no
  // notification connects to no bus (and starts no bus thread).
  explicit DbusNotificationPlatform(QString appName = QString());
  // On `bus`, a private one a test hands in.
  explicit DbusNotificationPlatform(QDBusConnection bus, QString appName = QString());

  QCoro::Task<Result<void>> initialize() override;
  QCoro::Task<Result<void>> show(int id, NotificationDetails details, QString title, QString body) override;

  // Server texts are plain text; a server that reads markup in bodies gets them escaped.
  static QString plainBody(const QString& body, bool serverReadsMarkup);

  static inline const QString kService = QStringLiteral("org.freedesktop.Notifications");
  static inline const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
  static inline const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

 private:
  DbusNotificationPlatform(std::optional<QDBusConnection> bus, QString appName);
  QDBusConnection& bus();

  std::optional<QDBusConnection> bus_;
  QString appName_;
  bool bodyMarkup_ = true;  // assumed until the server's capabilities are known
};

}  // namespace qv

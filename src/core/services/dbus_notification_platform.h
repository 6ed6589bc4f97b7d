#pragma once
// Desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications) on the session bus.

#include <QDBusConnection>
#include <QStringList>

#include "core/services/notification_platform.h"

namespace qv {

class DbusNotificationPlatform : public NotificationPlatform {
 public:
  // `bus` is the session bus unless a test hands in a private one.
  explicit DbusNotificationPlatform(QDBusConnection bus = QDBusConnection::sessionBus(), QString appName = QString());

  QCoro::Task<Result<void>> initialize() override;
  QCoro::Task<Result<void>> show(int id, NotificationDetails details, QString title, QString body) override;

  // Server texts are plain text; a server that reads markup in bodies gets them escaped.
  static QString plainBody(const QString& body, bool serverReadsMarkup);

  static inline const QString kService = QStringLiteral("org.freedesktop.Notifications");
  static inline const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
  static inline const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

 private:
  QDBusConnection bus_;
  QString appName_;
  bool bodyMarkup_ = true;  // assumed until the server's capabilities are known
};

}  // namespace qv

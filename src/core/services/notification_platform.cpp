/*
 * Picks the notification facility at compile time and supplies the fallback that fails. The D-Bus
 * branch is tested first, so it wins if both macros are defined.
 */
#include "core/services/notification_platform.h"

#if defined(QV_DBUS_NOTIFICATIONS)
#include "core/services/dbus_notification_platform.h"
#elif defined(QV_TRAY_NOTIFICATIONS)
#include "core/services/tray_notification_platform.h"
#endif

namespace qv {

std::unique_ptr<NotificationPlatform> createNotificationPlatform() {
#if defined(QV_DBUS_NOTIFICATIONS)
  return std::make_unique<DbusNotificationPlatform>();
#elif defined(QV_TRAY_NOTIFICATIONS)
  return std::make_unique<TrayNotificationPlatform>();
#else
  return std::make_unique<UnavailableNotificationPlatform>();
#endif
}

// Since this fails each time, NotificationService stays uninitialised: every showNotification()
// call asks again and returns this failure without using an id.
QCoro::Task<Result<void>> UnavailableNotificationPlatform::initialize() {
  co_return fail(UnknownFailure(QStringLiteral("Desktop notifications are not available on this platform")));
}

QCoro::Task<Result<void>> UnavailableNotificationPlatform::show(int, NotificationDetails, QString, QString) {
  co_return fail(UnknownFailure(QStringLiteral("Desktop notifications are not available on this platform")));
}

}  // namespace qv

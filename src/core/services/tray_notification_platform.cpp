/*
 * Shows notifications as messages of one tray icon, which initialize() creates and show() reuses.
 * Until initialize() has succeeded, show() fails, and a failed attempt leaves no icon, so a later
 * one checks the tray again.
 */
#include "core/services/tray_notification_platform.h"

#include <QApplication>

namespace qv {

QCoro::Task<Result<void>> TrayNotificationPlatform::initialize() {
  // Initialising twice keeps the first icon.
  if (tray_) co_return Result<void>{};
  // QSystemTrayIcon needs a QApplication; under a plain QCoreApplication the cast gives null and
  // this fails before an icon is made.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || !QSystemTrayIcon::isSystemTrayAvailable()) {
    co_return fail(UnknownFailure(QStringLiteral("No system tray is available for notifications")));
  }
  tray_ = std::make_unique<QSystemTrayIcon>(QApplication::windowIcon());
  tray_->setToolTip(QApplication::applicationDisplayName());
  // The icon has to be visible before it can show messages.
  tray_->show();
  co_return Result<void>{};
}

QCoro::Task<Result<void>> TrayNotificationPlatform::show(int id, NotificationDetails details, QString title,
                                                         QString body) {
  Q_UNUSED(id);
  if (!tray_) co_return fail(UnknownFailure(QStringLiteral("Notifications are not initialised")));
  if (!QSystemTrayIcon::supportsMessages()) {
    co_return fail(UnknownFailure(QStringLiteral("The system tray does not show messages")));
  }
  const auto icon = details.urgency == NotificationDetails::Urgency::Critical ? QSystemTrayIcon::Critical
                                                                              : QSystemTrayIcon::Information;
  // Used when no positive timeout is given: -1 becomes 10000, while 4000 stays 4000.
  constexpr int kShownMs = 10000;
  // Balloon texts are plain text.
  tray_->showMessage(title, body, icon, details.expireTimeoutMs > 0 ? details.expireTimeoutMs : kShownMs);
  co_return Result<void>{};
}

}  // namespace qv

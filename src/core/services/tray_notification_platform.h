#pragma once
// Desktop notifications as balloon messages of a tray icon (Windows).

#include <QSystemTrayIcon>
#include <memory>

#include "core/services/notification_platform.h"

namespace qv {

class TrayNotificationPlatform : public NotificationPlatform {
 public:
  QCoro::Task<Result<void>> initialize() override;
  QCoro::Task<Result<void>> show(int id, NotificationDetails details, QString title, QString body) override;

 private:
  std::unique_ptr<QSystemTrayIcon> tray_;
};

}  // namespace qv

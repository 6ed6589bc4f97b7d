#pragma once
// The one process-wide gateway to desktop notifications (margin calls, stop-out
// warnings and pushed account messages). Notifications are numbered from 1000.

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>

#include "core/errors/failures.h"
#include "core/services/notification_platform.h"

namespace qv {

class NotificationService {
 public:
  // The process-wide instance on this platform's facility, made on first use and
  // kept for the whole run.
  static NotificationService& instance();
  // The same instance, for the service registry.
  static std::shared_ptr<NotificationService> sharedInstance();

  // A service of its own over `platform` (tests and tools; the app uses instance()).
  explicit NotificationService(std::unique_ptr<NotificationPlatform> platform);

  // Initialises the facility once; a failure leaves the service uninitialised so
  // the next call tries again.
  QCoro::Task<Result<void>> initialize();
  // Shows one notification, initialising first when needed. Gives the id it used;
  // an id is used up even when the facility then fails to show it. Callers start
  // this without waiting and ignore failures.
  QCoro::Task<Result<int>> showNotification(NotificationCategory category, NotificationPriority priority, QString title,
                                            QString body);

  bool isInitialized() const { return initialized_; }
  // The id the next notification gets.
  int peekNextNotificationId() const { return nextNotificationId_; }

  // Presentation of a category and priority: MAX is critical, HIGH normal.
  static NotificationDetails detailsFor(NotificationPriority priority, NotificationCategory category);

  static constexpr int kFirstNotificationId = 1000;

 private:
  int takeNextNotificationId() { return nextNotificationId_++; }

  std::unique_ptr<NotificationPlatform> platform_;
  bool initialized_ = false;
  int nextNotificationId_ = kFirstNotificationId;
};

}  // namespace qv

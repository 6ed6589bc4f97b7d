/*
 * Turns a category, priority and text into a numbered notification on the platform object.
 * showNotification() initialises on demand, takes an id, derives the presentation and awaits the
 * platform, passing on its failure or returning the id. The success flag and the id counter are
 * the state shared between calls.
 */
#include "core/services/notification_service.h"

namespace qv {

NotificationService& NotificationService::instance() {
  return *sharedInstance();
}

// The deleter does nothing, so releasing the last shared_ptr at exit leaves the object in place.
std::shared_ptr<NotificationService> NotificationService::sharedInstance() {
  // Deliberately never destroyed: the platform handle must not outlive the event
  // loop during static destruction at exit.
  static std::shared_ptr<NotificationService> service(new NotificationService(createNotificationPlatform()),
                                                      [](NotificationService*) {});
  return service;
}

NotificationService::NotificationService(std::unique_ptr<NotificationPlatform> platform)
    : platform_(std::move(platform)) {}

QCoro::Task<Result<void>> NotificationService::initialize() {
  if (initialized_) co_return Result<void>{};
  auto result = co_await platform_->initialize();
  // Set only after success. Calls that overlap before this point each reach the platform, whose
  // initialize() allows that.
  if (result) initialized_ = true;
  co_return result;
}

QCoro::Task<Result<int>> NotificationService::showNotification(NotificationCategory category,
                                                               NotificationPriority priority, QString title,
                                                               QString body) {
  if (!initialized_) {
    auto ready = co_await initialize();
    if (!ready) co_return fail(ready.error());
  }
  // Taken before the await, so overlapping calls get different ids: the first gets 1000, the next
  // 1001, even if 1000 is still being shown.
  const int id = takeNextNotificationId();
  auto shown = co_await platform_->show(id, detailsFor(priority, category), title, body);
  if (!shown) co_return fail(shown.error());
  co_return id;
}

NotificationDetails NotificationService::detailsFor(NotificationPriority priority, NotificationCategory category) {
  NotificationDetails d;
  d.urgency = priority == NotificationPriority::MAX ? NotificationDetails::Urgency::Critical
                                                    : NotificationDetails::Urgency::Normal;
  // MAX with SECURITY gives Critical and "x-quovana.security"; the timeout stays -1.
  switch (category) {
    case NotificationCategory::SECURITY:
      d.categoryTag = QStringLiteral("x-quovana.security");
      break;
    case NotificationCategory::WALLET:
      d.categoryTag = QStringLiteral("x-quovana.wallet");
      break;
    case NotificationCategory::TRADING:
      d.categoryTag = QStringLiteral("x-quovana.trading");
      break;
  }
  return d;
}

}  // namespace qv

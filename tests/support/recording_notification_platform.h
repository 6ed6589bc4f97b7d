/*
 * Takes the place of the desktop in tests: each show() adds its arguments to a list supplied by
 * the test, and both calls report success.
 */
#pragma once
// A desktop notification facility that records what it was asked to show.

#include <QList>
#include <memory>

#include "core/services/notification_platform.h"

namespace qv::test {

struct ShownNotification {
  int id = 0;
  NotificationDetails details;
  QString title;
  QString body;
};

class RecordingNotificationPlatform : public NotificationPlatform {
 public:
  explicit RecordingNotificationPlatform(std::shared_ptr<QList<ShownNotification>> shown) : shown_(std::move(shown)) {}
  QCoro::Task<Result<void>> initialize() override { co_return Result<void>{}; }
  QCoro::Task<Result<void>> show(int id, NotificationDetails details, QString title, QString body) override {
    shown_->append({id, details, title, body});
    co_return Result<void>{};
  }

 private:
  // Shared with the test, which reads the entries through its own pointer; must not be null, as
  // show() appends unchecked.
  std::shared_ptr<QList<ShownNotification>> shown_;
};

}  // namespace qv::test

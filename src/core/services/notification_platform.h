#pragma once
// The operating system's desktop notification facility behind one interface:
// the freedesktop notification service over D-Bus on Linux, a tray-icon message
// on Windows, and an always-failing stand-in where neither exists.

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>

#include "core/errors/failures.h"

namespace qv {

enum class NotificationCategory { SECURITY, WALLET, TRADING };
enum class NotificationPriority { HIGH, MAX };

// How a notification is presented, worked out from its category and priority.
struct NotificationDetails {
  enum class Urgency { Normal, Critical };
  Urgency urgency = Urgency::Normal;
  // Groups notifications of one kind ("x-quovana.trading" and the like).
  QString categoryTag;
  // Milliseconds on screen; -1 leaves it to the desktop.
  int expireTimeoutMs = -1;

  bool operator==(const NotificationDetails&) const = default;
};

class NotificationPlatform {
 public:
  virtual ~NotificationPlatform() = default;
  // May run more than once (also concurrently); each run checks the facility again.
  virtual QCoro::Task<Result<void>> initialize() = 0;
  virtual QCoro::Task<Result<void>> show(int id, NotificationDetails details, QString title, QString body) = 0;
};

// The facility of the platform this build runs on.
std::unique_ptr<NotificationPlatform> createNotificationPlatform();

// Where no facility exists: every initialisation fails.
class UnavailableNotificationPlatform : public NotificationPlatform {
 public:
  QCoro::Task<Result<void>> initialize() override;
  QCoro::Task<Result<void>> show(int id, NotificationDetails details, QString title, QString body) override;
};

}  // namespace qv

#pragma once
// One notification addressed to the signed-in user.

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace qv {

enum class NotificationType { investment, message, user, alert, system };

struct NotificationTypes {
  // Lower-cased match on "investment", "message", "user", "alert"; anything else is system.
  static NotificationType fromString(const QString& text);
  // The value name ("alert").
  static QString name(NotificationType type);
  // "NotificationType.alert".
  static QString toString(NotificationType type);
};

struct NotificationAction {
  QString label;
  std::optional<QString> link;
  std::optional<bool> primary;

  bool operator==(const NotificationAction&) const = default;
};

struct NotificationEntity {
  QString id;
  QString userId;
  std::optional<QString> relatedId;
  QString title;
  NotificationType type = NotificationType::system;
  QString message;
  std::optional<QString> details;
  std::optional<QString> link;
  std::optional<QList<NotificationAction>> actions;
  bool read = false;
  QDateTime createdAt;
  QDateTime updatedAt;
  std::optional<QDateTime> deletedAt;

  NotificationEntity copyWith(std::optional<bool> newRead) const {
    NotificationEntity copy = *this;
    if (newRead) copy.read = *newRead;
    return copy;
  }

  bool operator==(const NotificationEntity&) const = default;
};

}  // namespace qv

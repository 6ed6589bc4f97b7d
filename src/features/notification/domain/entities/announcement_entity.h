#pragma once
// One announcement sent to every user.

#include <QDateTime>
#include <QString>
#include <optional>

namespace qv {

enum class AnnouncementType { general, event, update };

struct AnnouncementTypes {
  // Upper-cased match on "GENERAL", "EVENT", "UPDATE"; no match is general.
  static AnnouncementType fromString(const QString& text);
  // The wire text ("EVENT"), which is also its text form.
  static QString wire(AnnouncementType type);
};

struct AnnouncementEntity {
  QString id;
  AnnouncementType type = AnnouncementType::general;
  QString title;
  QString message;
  std::optional<QString> link;
  bool status = true;
  QDateTime createdAt;
  QDateTime updatedAt;
  std::optional<QDateTime> deletedAt;

  bool operator==(const AnnouncementEntity&) const = default;
};

}  // namespace qv

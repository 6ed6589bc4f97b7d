#pragma once
// The simulated notification centre: each user's notifications in memory, a few
// seeded on first use, and one added for every trade that opens. The list answers
// with the statistics the client shows above it.

#include <QHash>
#include <QString>
#include <vector>

#include "core/json/json_reader.h"
#include "core/time/clock.h"

namespace qv::backend {

class SimulatedNotifications {
 public:
  // The oldest are dropped beyond this many per user.
  static constexpr int kMaxPerUser = 200;

  explicit SimulatedNotifications(Clock& clock) : clock_(clock) {}

  // {"notifications": [...newest first], "stats": {"total", "unread", "types", "trend"}}.
  Json listAnswer(const QString& userId);
  void markAllRead(const QString& userId);
  // Records a new unread notification and gives it as the client reads it.
  Json add(const QString& userId, const QString& type, const QString& title, const QString& message,
           const QString& link = {});
  // The notification told for a market order that opened a position.
  Json addTradeOpened(const QString& userId, const Json& position);

  // The frame the per-user socket sends for new notifications.
  static Json pushFrame(const Json& item);

 private:
  struct Item {
    QString id, type, title, message, link;
    bool read = false;
    qint64 createdAtMs = 0;
  };

  std::vector<Item>& itemsOf(const QString& userId);
  Json toJson(const QString& userId, const Item& item) const;

  Clock& clock_;
  QHash<QString, std::vector<Item>> items_;  // oldest first
  int nextId_ = 1;
};

}  // namespace qv::backend

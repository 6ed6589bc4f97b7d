// Reads arbitrary JSON as the notification list answer and, item by item, as
// notifications, announcements and statistics, as the list's state holder and the
// notification feed do. Every record that reads is written back, and what is
// written must read again to the same record.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "core/json/wire_limits.h"
#include "core/json/wire_reader.h"
#include "features/notification/data/models/notification_list_answer.h"
#include "features/notification/data/models/notification_model.h"
#include "fuzz_refusals.h"

namespace {

// A refused input is an expected outcome; a record is returned only when it read.
template <class Read>
auto notificationRead(const Read& read) -> std::optional<decltype(read())> {
  return qv::fuzz::readOrRefused(read);
}

template <class Model, class Entity>
void notificationRoundTrip(const Entity& record) {
  const qv::Json written = Model::toJson(record);
  const auto back = notificationRead([&] { return Entity(Model::fromJson(written)); });
  if (!back || !(*back == record)) std::abort();
}

void notificationReadItem(const qv::Json& item) {
  if (auto n = notificationRead([&] { return qv::NotificationEntity(qv::NotificationModel::fromJson(item)); })) {
    notificationRoundTrip<qv::NotificationModel>(*n);
  }
  if (auto a = notificationRead([&] { return qv::AnnouncementEntity(qv::AnnouncementModel::fromJson(item)); })) {
    notificationRoundTrip<qv::AnnouncementModel>(*a);
  }
  if (auto s = notificationRead([&] { return qv::NotificationStats(qv::NotificationStatsModel::fromJson(item)); })) {
    notificationRoundTrip<qv::NotificationStatsModel>(*s);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const auto read = notificationRead([&] { return wire::readJson(body, wire::kMaxRestBodyBytes); });
  if (!read || read->is_discarded()) return 0;
  const qv::Json& json = *read;
  if (auto list = notificationRead([&] { return qv::readNotificationListAnswer(json); })) {
    for (const auto& n : list->notifications) notificationRoundTrip<qv::NotificationModel>(n);
    notificationRoundTrip<qv::NotificationStatsModel>(list->stats);
  }
  notificationReadItem(json);
  if (json.is_array()) {
    for (const qv::Json& item : json) notificationReadItem(item);
  } else if (const qv::Json* items = qv::json::find(json, "notifications"); items && items->is_array()) {
    for (const qv::Json& item : *items) notificationReadItem(item);
  }
  return 0;
}

/*
 * Converts notification, action, announcement and statistics records between JSON and the entity
 * structs. Each fromJson first insists on an object, then pulls its keys through the small typed
 * readers, which throw FormatException on a wrong kind and give a default or nothing for a missing
 * optional key. Dates and action lists take their own, more lenient path through readDates and
 * readActions. Each toJson goes the other way, and the statistics record is assembled from the
 * counts and trend converters.
 */
#include "features/notification/data/models/notification_model.h"

#include "core/errors/exceptions.h"

namespace qv {

namespace {

// Being noreturn lets the readers use the found pointer right after their check. The size is
// passed along with the data because a string_view need not end in a null character.
[[noreturn]] void typeError(std::string_view key) {
  throw FormatException(
      QStringLiteral("Unexpected value type for \"%1\"").arg(QString::fromUtf8(key.data(), key.size())));
}

void requireObject(const Json& map) {
  if (!map.is_object()) throw FormatException(QStringLiteral("Expected a JSON object"));
}

// A missing key and a wrong kind end in the same error, so a record without "id" reports an
// unexpected value type for "id".
QString requiredText(const Json& map, std::string_view key) {
  const Json* v = json::find(map, key);
  if (!v || !v->is_string()) typeError(key);
  return json::toQString(v->get<std::string>());
}

// Missing and wrong are kept apart: without "title" the caller picks a default, while {"title": 5}
// throws and fails the record.
std::optional<QString> optionalText(const Json& map, std::string_view key) {
  const Json* v = json::find(map, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) typeError(key);
  return json::toQString(v->get<std::string>());
}

std::optional<bool> optionalFlag(const Json& map, std::string_view key) {
  const Json* v = json::find(map, key);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) typeError(key);
  return v->get<bool>();
}

// Only JSON integers pass: 3 is read, 3.0 and "3" throw. A missing key counts as 0.
qint64 optionalInteger(const Json& map, std::string_view key) {
  const Json* v = json::find(map, key);
  if (!v) return 0;
  if (!v->is_number_integer()) typeError(key);
  return v->get<qint64>();
}

// An absent or null sub-record reads as an empty object.
Json optionalObject(const Json& map, std::string_view key) {
  const Json* v = json::find(map, key);
  // The empty object satisfies requireObject in the nested reader, which then fills in its own
  // defaults.
  if (!v) return Json::object();
  if (!v->is_object()) typeError(key);
  return *v;
}

// Unlike optionalText, a value that is not text counts as no date instead of raising a type error.
std::optional<QDateTime> dateText(const Json& map, std::string_view key) {
  const Json* v = json::find(map, key);
  if (!v || !v->is_string()) return std::nullopt;
  return json::parseIsoDateTime(json::toQString(v->get<std::string>()));
}

// Both dates start at the current time; the first unreadable one ends the
// reading and leaves it and the later ones at their starting value.
template <class Record>
void readDates(const Json& map, Record& d) {
  d.createdAt = QDateTime::currentDateTime();
  d.updatedAt = d.createdAt;
  d.deletedAt = std::nullopt;
  const auto created = dateText(map, "createdAt");
  if (!created) return;
  d.createdAt = *created;
  // With a readable createdAt but no updatedAt, createdAt is the parsed value, updatedAt stays at
  // the current time and deletedAt is not looked at.
  const auto updated = dateText(map, "updatedAt");
  if (!updated) return;
  d.updatedAt = *updated;
  if (json::find(map, "deletedAt")) d.deletedAt = dateText(map, "deletedAt");
}

// A list of action objects, or text holding one; anything unreadable gives none.
std::optional<QList<NotificationAction>> readActions(const Json& map) {
  const Json* v = json::find(map, "actions");
  if (!v) return std::nullopt;
  Json list;
  if (v->is_string()) {
    list = json::parse(v->get<std::string>());
  } else {
    list = *v;
  }
  if (!list.is_array()) return std::nullopt;
  QList<NotificationAction> out;
  // One bad element drops the whole list: if the second of three actions has no label, the result
  // is no actions rather than two.
  try {
    for (const Json& element : list) out.append(NotificationActionModel::fromJson(element));
  } catch (const AppException&) {
    return std::nullopt;
  }
  // An empty array arrives here and gives a set but empty list, which is distinct from nullopt and
  // is written back as an empty array.
  return out;
}

// An unset value leaves the key out instead of writing null; a set but empty string is still
// written.
void putOptional(Json& out, const char* key, const std::optional<QString>& value) {
  if (value) out[key] = json::toStd(*value);
}

}  // namespace

// These texts are both what toJson writes and what fromString compares with, so changing one
// changes reading and writing together.
QString NotificationTypes::name(NotificationType type) {
  switch (type) {
    case NotificationType::investment:
      return QStringLiteral("investment");
    case NotificationType::message:
      return QStringLiteral("message");
    case NotificationType::user:
      return QStringLiteral("user");
    case NotificationType::alert:
      return QStringLiteral("alert");
    case NotificationType::system:
      return QStringLiteral("system");
  }
  // Reached only by a value outside the enumerators. With no default label in the switch,
  // compilers can warn when a new enumerator lacks a case.
  return QStringLiteral("system");
}

// "Alert" is lowered to "alert" and matches; "promo" matches nothing and becomes system. A new
// enumerator must be added to this list too, or its text reads as system.
NotificationType NotificationTypes::fromString(const QString& text) {
  const QString lower = text.toLower();
  for (auto t :
       {NotificationType::investment, NotificationType::message, NotificationType::user, NotificationType::alert}) {
    if (lower == name(t)) return t;
  }
  return NotificationType::system;
}

// This form does not read back: fromString compares the whole text, so "NotificationType.alert"
// would give system.
QString NotificationTypes::toString(NotificationType type) {
  return QStringLiteral("NotificationType.") + name(type);
}

QString AnnouncementTypes::wire(AnnouncementType type) {
  switch (type) {
    case AnnouncementType::general:
      return QStringLiteral("GENERAL");
    case AnnouncementType::event:
      return QStringLiteral("EVENT");
    case AnnouncementType::update:
      return QStringLiteral("UPDATE");
  }
  return QStringLiteral("GENERAL");
}

// "event" is raised to "EVENT" and compared with the wire texts, so case in the input does not
// matter.
AnnouncementType AnnouncementTypes::fromString(const QString& text) {
  const QString upper = text.toUpper();
  for (auto t : {AnnouncementType::general, AnnouncementType::event, AnnouncementType::update}) {
    if (upper == wire(t)) return t;
  }
  return AnnouncementType::general;
}

NotificationAction NotificationActionModel::fromJson(const Json& map) {
  requireObject(map);
  NotificationAction a;
  a.label = requiredText(map, "label");
  a.link = optionalText(map, "link");
  a.primary = optionalFlag(map, "primary");
  return a;
}

Json NotificationActionModel::toJson(const NotificationAction& action) {
  Json out = Json::object();
  out["label"] = json::toStd(action.label);
  putOptional(out, "link", action.link);
  // Three states survive a round trip: unset is left out, while true and false are both written.
  if (action.primary) out["primary"] = *action.primary;
  return out;
}

// Only id and userId are mandatory. A missing title or message becomes empty text, a missing type
// becomes system and a missing read flag means unread.
NotificationModel NotificationModel::fromJson(const Json& map) {
  requireObject(map);
  NotificationModel n;
  n.id = requiredText(map, "id");
  n.userId = requiredText(map, "userId");
  n.relatedId = optionalText(map, "relatedId");
  n.title = optionalText(map, "title").value_or(QString());
  n.type = NotificationTypes::fromString(optionalText(map, "type").value_or(QStringLiteral("system")));
  n.message = optionalText(map, "message").value_or(QString());
  n.details = optionalText(map, "details");
  n.link = optionalText(map, "link");
  n.actions = readActions(map);
  n.read = optionalFlag(map, "read").value_or(false);
  readDates(map, n);
  return n;
}

Json NotificationModel::toJson(const NotificationEntity& n) {
  Json out = Json::object();
  out["id"] = json::toStd(n.id);
  out["userId"] = json::toStd(n.userId);
  putOptional(out, "relatedId", n.relatedId);
  out["title"] = json::toStd(n.title);
  // Writes the bare name, such as "alert", because that is the form fromString recognises.
  out["type"] = json::toStd(NotificationTypes::name(n.type));
  out["message"] = json::toStd(n.message);
  putOptional(out, "details", n.details);
  putOptional(out, "link", n.link);
  if (n.actions) {
    Json actions = Json::array();
    for (const auto& a : *n.actions) actions.push_back(NotificationActionModel::toJson(a));
    out["actions"] = std::move(actions);
  }
  out["read"] = n.read;
  out["createdAt"] = json::isoUtc(n.createdAt);
  out["updatedAt"] = json::isoUtc(n.updatedAt);
  if (n.deletedAt) out["deletedAt"] = json::isoUtc(*n.deletedAt);
  return out;
}

// Only id is mandatory here. A missing status means true, the opposite of the default for a
// notification's read flag.
AnnouncementModel AnnouncementModel::fromJson(const Json& map) {
  requireObject(map);
  AnnouncementModel a;
  a.id = requiredText(map, "id");
  a.type = AnnouncementTypes::fromString(optionalText(map, "type").value_or(QStringLiteral("GENERAL")));
  a.title = optionalText(map, "title").value_or(QString());
  a.message = optionalText(map, "message").value_or(QString());
  a.link = optionalText(map, "link");
  a.status = optionalFlag(map, "status").value_or(true);
  readDates(map, a);
  return a;
}

Json AnnouncementModel::toJson(const AnnouncementEntity& a) {
  Json out = Json::object();
  out["id"] = json::toStd(a.id);
  out["type"] = json::toStd(AnnouncementTypes::wire(a.type));
  out["title"] = json::toStd(a.title);
  out["message"] = json::toStd(a.message);
  putOptional(out, "link", a.link);
  out["status"] = a.status;
  out["createdAt"] = json::isoUtc(a.createdAt);
  out["updatedAt"] = json::isoUtc(a.updatedAt);
  if (a.deletedAt) out["deletedAt"] = json::isoUtc(*a.deletedAt);
  return out;
}

// Every count is optional, so an empty object yields five zeros; NotificationStatsModel relies on
// this when "types" is missing.
NotificationTypeCountsModel NotificationTypeCountsModel::fromJson(const Json& map) {
  requireObject(map);
  NotificationTypeCountsModel c;
  c.investment = optionalInteger(map, "investment");
  c.message = optionalInteger(map, "message");
  c.alert = optionalInteger(map, "alert");
  c.system = optionalInteger(map, "system");
  c.user = optionalInteger(map, "user");
  return c;
}

Json NotificationTypeCountsModel::toJson(const NotificationTypeCounts& c) {
  // A braced list of pairs that each start with a string becomes a JSON object, not an array.
  return Json{
      {"investment", c.investment}, {"message", c.message}, {"alert", c.alert}, {"system", c.system}, {"user", c.user}};
}

NotificationTrendModel NotificationTrendModel::fromJson(const Json& map) {
  requireObject(map);
  NotificationTrendModel t;
  if (const Json* p = json::find(map, "percentage")) {
    // Integers are accepted as well, so 12 is read as 12.0. Without the key the struct's own 0.0
    // stays.
    if (!p->is_number()) typeError("percentage");
    t.percentage = p->get<double>();
  }
  t.increasing = optionalFlag(map, "increasing").value_or(true);
  return t;
}

Json NotificationTrendModel::toJson(const NotificationTrend& t) {
  return Json{{"percentage", t.percentage}, {"increasing", t.increasing}};
}

// The figures are taken as given and not checked against each other. {"total": 3} gives total 3,
// unread 0, zero counts and a trend of 0.0 marked increasing.
NotificationStatsModel NotificationStatsModel::fromJson(const Json& map) {
  requireObject(map);
  NotificationStatsModel s;
  s.total = optionalInteger(map, "total");
  s.unread = optionalInteger(map, "unread");
  s.types = NotificationTypeCountsModel::fromJson(optionalObject(map, "types"));
  s.trend = NotificationTrendModel::fromJson(optionalObject(map, "trend"));
  return s;
}

Json NotificationStatsModel::toJson(const NotificationStats& s) {
  return Json{{"total", s.total},
              {"unread", s.unread},
              {"types", NotificationTypeCountsModel::toJson(s.types)},
              {"trend", NotificationTrendModel::toJson(s.trend)}};
}

}  // namespace qv

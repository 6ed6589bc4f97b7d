// The readers and writers of the support records: tickets, messages and people.
#include <array>

#include "features/support/data/models/support_message_model.h"
#include "features/support/data/models/support_ticket_model.h"

namespace qv {

namespace {

// The text is lowercased but the table is not, so the names in the tables must be lower case to
// match. "OPEN" and "Open" both give open; an unlisted text gives the fallback instead of an
// error.
template <class Enum, std::size_t N>
Enum supportEnumFromText(const QString& text, const std::array<std::pair<Enum, const char*>, N>& names, Enum fallback) {
  const QString lower = text.toLower();
  for (const auto& [value, name] : names) {
    if (lower == QLatin1String(name)) return value;
  }
  return fallback;
}

// One table serves both reading and writing. A status added to the enum needs a row here: without
// it the status would be written as an empty text, and its name would be read as pending.
constexpr std::array<std::pair<TicketStatus, const char*>, 4> kTicketStatusNames{{
    {TicketStatus::pending, "pending"},
    {TicketStatus::open, "open"},
    {TicketStatus::replied, "replied"},
    {TicketStatus::closed, "closed"},
}};
constexpr std::array<std::pair<TicketImportance, const char*>, 3> kTicketImportanceNames{{
    {TicketImportance::low, "low"},
    {TicketImportance::medium, "medium"},
    {TicketImportance::high, "high"},
}};
constexpr std::array<std::pair<TicketType, const char*>, 2> kTicketTypeNames{{
    {TicketType::live, "live"},
    {TicketType::ticket, "ticket"},
}};

// Writes the table's name in upper case, so medium becomes "MEDIUM", which supportEnumFromText
// reads back to the same value. A value without a row gives a null string.
template <class Enum, std::size_t N>
QString supportEnumWireName(Enum value, const std::array<std::pair<Enum, const char*>, N>& names) {
  for (const auto& [v, name] : names) {
    if (v == value) return QString::fromLatin1(name).toUpper();
  }
  return {};
}

// The first unreadable message throws and the whole list is lost; the callers decide whether that
// fails the ticket.
QList<SupportMessageEntity> supportMessagesOf(const Json& list) {
  QList<SupportMessageEntity> messages;
  messages.reserve(static_cast<qsizetype>(list.size()));
  for (const Json& item : list) messages.append(SupportMessageModel::fromJson(item).toEntity());
  return messages;
}

// A real list must read whole; JSON text that does not give a readable list is an
// empty thread; any other value too.
QList<SupportMessageEntity> supportMessagesField(const Json& ticket) {
  const Json* value = json::find(ticket, "messages");
  if (!value) return {};
  // Outside the try block below, so a bad message in a real array fails the ticket.
  if (value->is_array()) return supportMessagesOf(*value);
  if (!value->is_string()) return {};
  const auto list = json::arrayOrArrayText(value);
  if (!list) return {};
  try {
    // All or nothing for JSON text too: if the second of two messages lacks its "text", the thread
    // is empty rather than one message long.
    return supportMessagesOf(*list);
  } catch (const json::TypeError&) {
    return {};
  }
}

// Gives no value as soon as one element is not a text, which lets supportTagsField choose between
// throwing and an empty list.
std::optional<QStringList> supportTagsOf(const Json& list) {
  return json::stringList(&list);
}

QStringList supportTagsField(const Json& ticket) {
  const Json* value = json::find(ticket, "tags");
  if (!value) return {};
  // The form decides how strict the reading is: the real array ["a", 1] throws, while the same
  // list sent as JSON text gives no tags.
  if (value->is_array()) {
    auto tags = supportTagsOf(*value);
    if (!tags) throw json::TypeError("type error: \"tags\" holds a value that is not a text");
    return *tags;
  }
  if (!value->is_string()) return {};
  const auto list = json::arrayOrArrayText(value);
  if (!list) return {};
  return supportTagsOf(*list).value_or(QStringList{});
}

// Only a missing person is tolerated. One that is present must read whole, since an exception from
// UserModel::fromJson passes through and fails the ticket.
std::optional<support::UserModel> supportUserField(const Json& ticket, std::string_view key) {
  const Json* value = json::nullableObject(ticket, key);
  if (!value) return std::nullopt;
  return support::UserModel::fromJson(*value);
}

// Without a person the key is still written, with null as its value.
Json supportUserJson(const std::optional<support::UserModel>& user) {
  return user ? user->toJson() : Json(nullptr);
}

}  // namespace

// These upper-case names are used in toJson and also in requests: the status and importance in the
// list filter, the importance in a new ticket's body.
QString ticketStatusWireName(TicketStatus status) {
  return supportEnumWireName(status, kTicketStatusNames);
}
QString ticketImportanceWireName(TicketImportance importance) {
  return supportEnumWireName(importance, kTicketImportanceNames);
}
QString ticketTypeWireName(TicketType type) {
  return supportEnumWireName(type, kTicketTypeNames);
}
// Together with the two readers below, this keeps a ticket readable when the backend sends a name
// not listed here: the status becomes pending, the importance low and the type ticket.
TicketStatus ticketStatusFromText(const QString& text) {
  return supportEnumFromText(text, kTicketStatusNames, TicketStatus::pending);
}
TicketImportance ticketImportanceFromText(const QString& text) {
  return supportEnumFromText(text, kTicketImportanceNames, TicketImportance::low);
}
TicketType ticketTypeFromText(const QString& text) {
  return supportEnumFromText(text, kTicketTypeNames, TicketType::ticket);
}

namespace support {

UserModel UserModel::fromJson(const Json& json) {
  // The parameter named json does not hide the json namespace here, because a name in front of
  // "::" is looked up among namespaces and types only.
  json::requireObject(json, "user");
  UserModel user;
  user.id = json::requiredString(json, "id");
  user.firstName = json::requiredString(json, "firstName");
  user.lastName = json::requiredString(json, "lastName");
  user.email = json::requiredString(json, "email");
  user.avatar = json::nullableString(json, "avatar");
  return user;
}

Json UserModel::toJson() const {
  return Json{{"id", json::toStd(id)},
              {"firstName", json::toStd(firstName)},
              {"lastName", json::toStd(lastName)},
              {"email", json::toStd(email)},
              {"avatar", json::orNull(avatar)}};
}

}  // namespace support

SupportMessageModel SupportMessageModel::fromJson(const Json& json) {
  json::requireObject(json, "message");
  SupportMessageModel message;
  message.id = json::nullableString(json, "id");
  message.type = json::requiredString(json, "type");
  message.text = json::requiredString(json, "text");
  // Kept as the text received and not parsed, unlike the ticket's dates, so toJson writes back the
  // same characters.
  message.time = json::requiredString(json, "time");
  message.userId = json::requiredString(json, "userId");
  return message;
}

Json SupportMessageModel::toJson() const {
  return Json{{"id", json::orNull(id)},
              {"type", json::toStd(type)},
              {"text", json::toStd(text)},
              {"time", json::toStd(time)},
              {"userId", json::toStd(userId)}};
}

SupportTicketModel SupportTicketModel::fromJson(const Json& json) {
  json::requireObject(json, "ticket");
  SupportTicketModel t;
  t.id = json::requiredString(json, "id");
  t.userId = json::requiredString(json, "userId");
  t.agentId = json::nullableString(json, "agentId");
  t.agentName = json::nullableString(json, "agentName");
  t.subject = json::requiredString(json, "subject");
  // Lenient about the value but not the key: an unknown importance reads as low, a missing one
  // throws. The same holds for the status and type below.
  t.importance = ticketImportanceFromText(json::requiredString(json, "importance"));
  t.status = ticketStatusFromText(json::requiredString(json, "status"));
  t.type = ticketTypeFromText(json::requiredString(json, "type"));
  // Messages and tags may come as a real array or as JSON text holding one; their readers handle
  // both forms.
  t.messages = supportMessagesField(json);
  t.tags = supportTagsField(json);
  t.responseTime = json::nullableInteger(json, "responseTime");
  t.satisfaction = json::nullableNumber(json, "satisfaction");
  // The creation and update dates are required, while the deletion date may be missing.
  t.createdAt = json::requiredIsoDate(json, "createdAt");
  t.updatedAt = json::requiredIsoDate(json, "updatedAt");
  t.deletedAt = json::nullableIsoDate(json, "deletedAt");
  t.user = supportUserField(json, "user");
  t.agent = supportUserField(json, "agent");
  return t;
}

Json SupportTicketModel::toJson() const {
  Json messageList = Json::array();
  // The ticket holds plain entities, so each one is wrapped in a model to reach its toJson. Both
  // lists start as explicit arrays, so empty ones are written as [] and not null.
  for (const auto& message : messages) messageList.push_back(SupportMessageModel(message).toJson());
  Json tagList = Json::array();
  for (const auto& tag : tags) tagList.push_back(json::toStd(tag));
  // Writing normalises what was read: a "low" importance goes out as "LOW", and lists that came as
  // JSON text go out as real arrays. Optional fields without a value keep their keys, with null.
  return Json{{"id", json::toStd(id)},
              {"userId", json::toStd(userId)},
              {"agentId", json::orNull(agentId)},
              {"agentName", json::orNull(agentName)},
              {"subject", json::toStd(subject)},
              {"importance", json::toStd(ticketImportanceWireName(importance))},
              {"status", json::toStd(ticketStatusWireName(status))},
              {"type", json::toStd(ticketTypeWireName(type))},
              {"messages", std::move(messageList)},
              {"tags", std::move(tagList)},
              {"responseTime", json::orNull(responseTime)},
              {"satisfaction", json::orNull(satisfaction)},
              {"createdAt", json::isoAsHeld(createdAt)},
              {"updatedAt", json::isoAsHeld(updatedAt)},
              {"deletedAt", json::orNull(deletedAt)},
              {"user", supportUserJson(user)},
              {"agent", supportUserJson(agent)}};
}

}  // namespace qv

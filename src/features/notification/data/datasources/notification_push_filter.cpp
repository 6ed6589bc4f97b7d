/*
 * Decides whether a pushed JSON item deserves a desktop notification, which key identifies it and
 * what it says. The functions keep no state and read the item leniently, turning values that are
 * not strings into text.
 */
#include "features/notification/data/datasources/notification_push_filter.h"

#include <QStringList>

namespace qv {

namespace {

// The text form of any value: strings as they are, other values as written.
std::optional<QString> textOf(const Json* value) {
  if (!value) return std::nullopt;
  if (auto t = json::textOrNull(value)) return t;
  // A number 42 becomes "42", so a numeric id and the same id sent as a string give one key.
  return json::toQString(value->dump());
}

QString trimmed(const Json& item, std::string_view key) {
  return textOf(json::find(item, key)).value_or(QString()).trimmed();
}

// Kinds are compared whole and in lower case, and a kind listed here is refused even if its title
// mentions margin.
const QStringList kDeniedKinds = {"system", "message", "user", "investment", "announcement", "blog", "general"};
const QStringList kAllowedKinds = {"alert",   "trading",  "forex",       "security", "margin",
                                   "stopout", "stop_out", "margin_call", "wallet"};
// Matched as substrings: "liquidat" covers both "liquidated" and "liquidation".
const QStringList kKeywords = {"margin", "stop out", "stopout", "liquidat", "forex", "position", "trade"};

}  // namespace

bool shouldPushLocalNotification(const Json& item) {
  const QString title = trimmed(item, "title");
  const QString message = trimmed(item, "message");
  if (title.isEmpty() && message.isEmpty()) return false;
  const Json* kindValue = json::find(item, "type");
  // "category" counts only when no "type" is found.
  if (!kindValue) kindValue = json::find(item, "category");
  const QString kind = textOf(kindValue).value_or(QString()).toLower();
  const QString link = textOf(json::find(item, "link")).value_or(QString()).toLower();
  if (kDeniedKinds.contains(kind)) return false;
  if (kAllowedKinds.contains(kind)) return true;
  // The link counts too: one containing "/trade/" passes an item whose title and message hold no
  // keyword.
  const QString text = (title + QLatin1Char(' ') + message + QLatin1Char(' ') + link).toLower();
  for (const QString& word : kKeywords) {
    if (text.contains(word)) return true;
  }
  return false;
}

QString localNotificationKey(const Json& item) {
  if (auto id = textOf(json::find(item, "id"))) return *id;
  const QString null = QStringLiteral("null");
  return textOf(json::find(item, "title")).value_or(null) + QLatin1Char(':') +
         textOf(json::find(item, "message")).value_or(null);
}

std::optional<LocalNotification> localNotificationFor(const Json& item) {
  LocalNotification n;
  n.key = localNotificationKey(item);
  n.title = trimmed(item, "title");
  n.body = trimmed(item, "message");
  if (n.title.isEmpty() && n.body.isEmpty()) return std::nullopt;
  const QString kind = textOf(json::find(item, "type")).value_or(QString()).toLower();
  // Security is tested first, so a kind naming both security and wallet becomes SECURITY.
  if (kind.contains(QLatin1String("security"))) {
    n.category = NotificationCategory::SECURITY;
  } else if (kind.contains(QLatin1String("wallet"))) {
    n.category = NotificationCategory::WALLET;
  }
  // Independent of the category: "margin_call" stays TRADING but gets MAX.
  if (kind.contains(QLatin1String("stop")) || kind.contains(QLatin1String("margin"))) {
    n.priority = NotificationPriority::MAX;
  }
  if (n.title.isEmpty()) n.title = QStringLiteral("Trading alert");
  return n;
}

}  // namespace qv

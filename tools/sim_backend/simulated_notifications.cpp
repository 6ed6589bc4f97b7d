#include "simulated_notifications.h"

#include <algorithm>

#include "iso_time.h"

namespace qv::backend {

namespace {

constexpr qint64 kNotificationHourMs = 3'600'000;

}  // namespace

std::vector<SimulatedNotifications::Item>& SimulatedNotifications::itemsOf(const QString& userId) {
  auto found = items_.find(userId);
  if (found != items_.end()) return *found;
  // A new user finds a few notifications waiting, the oldest already read.
  const qint64 now = clock_.nowMs();
  std::vector<Item> seeded{
      {QStringLiteral("n%1").arg(nextId_++),
       QStringLiteral("system"),
       QStringLiteral("Welcome to the terminal"),
       QStringLiteral("Your demo and live trading accounts are ready."),
       {},
       true,
       now - 48 * kNotificationHourMs},
      {QStringLiteral("n%1").arg(nextId_++), QStringLiteral("alert"), QStringLiteral("Secure your account"),
       QStringLiteral("Turn on two-factor sign-in in Security to protect your funds."), QStringLiteral("/security"),
       false, now - 5 * kNotificationHourMs},
      {QStringLiteral("n%1").arg(nextId_++),
       QStringLiteral("message"),
       QStringLiteral("Support is online"),
       QStringLiteral("Ask the desk anything from the live chat, around the clock."),
       {},
       false,
       now - kNotificationHourMs},
  };
  return *items_.insert(userId, std::move(seeded));
}

Json SimulatedNotifications::toJson(const QString& userId, const Item& item) const {
  Json out = Json{{"id", json::toStd(item.id)},
                  {"userId", json::toStd(userId)},
                  {"type", json::toStd(item.type)},
                  {"title", json::toStd(item.title)},
                  {"message", json::toStd(item.message)},
                  {"read", item.read},
                  {"createdAt", json::toStd(iso(item.createdAtMs))},
                  {"updatedAt", json::toStd(iso(item.createdAtMs))}};
  if (!item.link.isEmpty()) out["link"] = json::toStd(item.link);
  return out;
}

Json SimulatedNotifications::listAnswer(const QString& userId) {
  const auto& items = itemsOf(userId);
  Json list = Json::array();
  Json types = Json{{"investment", 0}, {"message", 0}, {"alert", 0}, {"system", 0}, {"user", 0}};
  qint64 unread = 0;
  const qint64 dayAgo = clock_.nowMs() - 24 * kNotificationHourMs;
  qint64 lastDay = 0;
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    list.push_back(toJson(userId, *it));
    const std::string type = json::toStd(it->type);
    if (types.contains(type)) types[type] = types[type].get<qint64>() + 1;
    if (!it->read) ++unread;
    if (it->createdAtMs >= dayAgo) ++lastDay;
  }
  const qint64 total = qint64(items.size());
  const double share = total > 0 ? 100.0 * double(lastDay) / double(total) : 0.0;
  return Json{{"notifications", std::move(list)},
              {"stats",
               {{"total", total},
                {"unread", unread},
                {"types", std::move(types)},
                {"trend", {{"percentage", share}, {"increasing", lastDay > 0}}}}}};
}

void SimulatedNotifications::markAllRead(const QString& userId) {
  for (Item& item : itemsOf(userId)) item.read = true;
}

Json SimulatedNotifications::add(const QString& userId, const QString& type, const QString& title,
                                 const QString& message, const QString& link) {
  auto& items = itemsOf(userId);
  items.push_back(Item{QStringLiteral("n%1").arg(nextId_++), type, title, message, link, false, clock_.nowMs()});
  if (items.size() > std::size_t(kMaxPerUser)) items.erase(items.begin(), items.end() - kMaxPerUser);
  return toJson(userId, items.back());
}

Json SimulatedNotifications::addTradeOpened(const QString& userId, const Json& position) {
  const QString symbol = json::text(json::find(position, "symbol"));
  const QString side = json::text(json::find(position, "side")).toLower();
  const double lots = json::numberOrZero(json::find(position, "lots"));
  const double entry = json::numberOrZero(json::find(position, "entryPrice"));
  const QString message = QStringLiteral("%1 %2 %3 lots opened at %4")
                              .arg(symbol, side, QString::number(lots, 'g', 6), QString::number(entry, 'g', 8));
  return add(userId, QStringLiteral("trading"), QStringLiteral("Position opened"), message);
}

Json SimulatedNotifications::pushFrame(const Json& item) {
  return Json{{"type", "notifications"}, {"method", "create"}, {"payload", Json::array({item})}};
}

}  // namespace qv::backend

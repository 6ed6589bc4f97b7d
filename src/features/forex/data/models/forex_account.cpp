/*
 * Converts an account between JSON and the struct and answers questions about its status and type.
 * fromJson fills gaps with the struct's defaults or with none, and toJson writes under keys that
 * fromJson reads, with none as null, so a stored account reads back with its gaps intact.
 * hasUsableId is a separate check that fromJson does not make, so a caller that needs an id has to
 * ask it first.
 */
#include "features/forex/data/models/forex_account.h"

namespace qv {

namespace {

// Missing or null stays none; any other value counts, so unreadable text becomes 0.
std::optional<double> presentNumber(const Json& obj, std::string_view key) {
  const Json* v = json::find(obj, key);
  if (!v) return std::nullopt;
  return json::numberOrZero(v);
}

}  // namespace

bool ForexAccount::hasUsableId(const Json& j) {
  const Json* id = json::find(j, "id");
  if (!id) return false;
  if (id->is_number()) return true;
  return id->is_string() && !json::text(id).trimmed().isEmpty();
}

ForexAccount ForexAccount::fromJson(const Json& j) {
  ForexAccount a;
  a.id = json::text(json::find(j, "id"));
  a.accountId = json::text(json::firstOf(j, {"accountId", "account_id"}));
  // Passing the field itself as the fallback keeps its default, here "DEMO", when the key is
  // missing.
  a.type = json::text(json::find(j, "type"), a.type);
  a.status = json::text(json::find(j, "status"), a.status);
  a.balance = json::numberOrZero(json::find(j, "balance"));
  a.equity = presentNumber(j, "equity");
  a.margin = presentNumber(j, "margin");
  a.freeMargin = presentNumber(j, "freeMargin");
  a.marginLevel = presentNumber(j, "marginLevel");
  a.bonus = presentNumber(j, "bonus");
  a.credit = presentNumber(j, "credit");
  a.currency = json::text(json::find(j, "currency"), a.currency);
  a.leverage = json::wholeNumber(json::find(j, "leverage"));
  a.groupId = json::textOrNull(json::find(j, "groupId"));
  const Json* mt5 = json::find(j, "mt5");
  // Anything but an object under "mt5" is replaced by an empty one, so the lookups below find
  // nothing: the status keeps its default, and login and server stay none.
  const Json mt5Object = mt5 && mt5->is_object() ? *mt5 : Json::object();
  a.mt5Status = json::text(json::find(mt5Object, "status"), a.mt5Status);
  a.mt5Login = json::textOrNull(json::find(mt5Object, "login"));
  a.mt5Server = json::textOrNull(json::find(mt5Object, "server"));
  return a;
}

Json ForexAccount::toJson() const {
  using json::orNull;
  Json j = Json::object();
  j["id"] = json::toStd(id);
  j["accountId"] = json::toStd(accountId);
  j["type"] = json::toStd(type);
  j["status"] = json::toStd(status);
  j["balance"] = balance;
  j["equity"] = orNull(equity);
  j["margin"] = orNull(margin);
  j["freeMargin"] = orNull(freeMargin);
  j["marginLevel"] = orNull(marginLevel);
  j["bonus"] = orNull(bonus);
  j["credit"] = orNull(credit);
  j["currency"] = json::toStd(currency);
  j["leverage"] = orNull(leverage);
  j["groupId"] = orNull(groupId);
  Json mt5 = Json::object();
  mt5["status"] = json::toStd(mt5Status);
  mt5["login"] = orNull(mt5Login);
  mt5["server"] = orNull(mt5Server);
  j["mt5"] = std::move(mt5);
  return j;
}

// Works from a list of blocked states, so a blank or unknown status counts as tradable. Case and
// outer spaces do not matter: " suspended " is still blocked.
bool ForexAccount::isTradable() const {
  const QString s = status.toUpper().trimmed();
  if (s.isEmpty()) return true;
  static const QStringList blocked = {QStringLiteral("INACTIVE"), QStringLiteral("SUSPENDED"),
                                      QStringLiteral("CLOSED"),   QStringLiteral("REJECTED"),
                                      QStringLiteral("BANNED"),   QStringLiteral("DISABLED")};
  return !blocked.contains(s);
}

bool ForexAccount::isDemo() const {
  return type.toUpper() == u"DEMO";
}

}  // namespace qv

#pragma once
// A history on the scripted terminal of ForexSessionHarness: closed positions
// answered to status=CLOSED, the order history to a request without a status,
// and a ledger, all on the LIVE account (the clock stands at Tuesday 15 December
// 2026, 12:00 UTC).

#include <memory>

#include "features/forex/forex_session_harness.h"

namespace qv::test {

struct HistoryBook {
  // By account id.
  QHash<QString, Json> closed;
  QHash<QString, Json> orders;
  // Answers to requests for these account ids wait this long (0: at once).
  QHash<QString, int> delayMs;
};

inline Json closedPosition(const char* id, const char* symbol, const char* side, double profit,
                           const char* closedAt = nullptr, const char* openedAt = nullptr,
                           const char* status = "CLOSED") {
  Json p{{"id", id},           {"accountId", "live-1"}, {"symbol", symbol}, {"side", side},    {"lots", 0.1},
         {"entryPrice", 1.08}, {"exitPrice", 1.085},    {"profit", profit}, {"status", status}};
  if (closedAt) p["closedAt"] = closedAt;
  if (openedAt) p["openedAt"] = openedAt;
  return p;
}

inline Json historyOrder(const char* id, const char* symbol, const char* status, const char* closedAt,
                         double lots = 0.1, const char* type = "MARKET") {
  Json o{{"id", id},     {"accountId", "live-1"}, {"symbol", symbol}, {"side", "BUY"},
         {"type", type}, {"lots", lots},          {"price", 1.085},   {"status", status}};
  if (closedAt) o["closedAt"] = closedAt;
  return o;
}

inline Json ledgerRow(const char* id, const char* type, double amount, const char* createdAt,
                      const Json& metadata = nullptr, const char* description = nullptr) {
  Json row{{"id", id}, {"type", type}, {"amount", amount}, {"status", "COMPLETED"}, {"createdAt", createdAt}};
  if (!metadata.is_null()) row["metadata"] = metadata;
  if (description) row["description"] = description;
  return row;
}

// The standard history of the LIVE account, 12:00 UTC: EURUSD closed an hour ago,
// XAUUSD (a SELL) 23 h ago, USDJPY 25 h ago, an EURUSD deal without dates and a
// cancelled one that is not listed; filled, cancelled and rejected orders; a
// deposit, a withdrawal and a bonus.
inline void scriptStandardHistory(ForexSessionHarness& fx, HistoryBook& book) {
  Json eur = closedPosition("c1", "EURUSD", "BUY", 50, "2026-12-15T11:00:00Z", "2026-12-15T10:00:00Z");
  eur["swap"] = -1.5;
  eur["commission"] = -0.7;
  Json gold = closedPosition("c2", "XAUUSD", "SELL", 25, "2026-12-14T13:00:00Z", "2026-12-14T09:00:00Z");
  gold["entryPrice"] = 2040.0;
  gold["exitPrice"] = 2035.0;
  Json yen = closedPosition("c3", "USDJPY", "BUY", -12, "2026-12-14T11:00:00Z", "2026-12-14T08:00:00Z");
  yen["entryPrice"] = 149.2;
  yen["exitPrice"] = 149.08;
  book.closed.insert(kLiveId, Json::array({yen, eur, closedPosition("c4", "EURUSD", "BUY", 5), gold,
                                           closedPosition("c5", "EURUSD", "BUY", 9, nullptr, nullptr, "CANCELLED")}));
  book.orders.insert(kLiveId,
                     Json::array({historyOrder("o2", "USDJPY", "CANCELLED", "2026-12-14T10:00:00Z", 0.2, "LIMIT"),
                                  historyOrder("o1", "EURUSD", "FILLED", "2026-12-15T11:00:00Z"),
                                  historyOrder("o3", "XAUUSD", "REJECTED", "2026-12-15T09:00:00Z", 0.05, "STOP"),
                                  historyOrder("o4", " ", "FILLED", "2026-12-15T09:30:00Z"),
                                  historyOrder("o5", "EURUSD", "FILLED", "2026-12-15T09:40:00Z", 0)}));
  const Json own = Json::array(
      {ledgerRow("d1", "DEPOSIT", 1000, "2026-12-10T09:00:00Z", Json{{"forexAccountId", "live-1"}}, "Card deposit"),
       ledgerRow("w1", "WITHDRAW", 100, "2026-12-15T09:00:00Z", Json{{"forexAccountId", "live-1"}}, "Payout"),
       ledgerRow("b1", "BONUS", 20, "2026-12-15T08:00:00Z", Json{{"forexAccountId", "live-1"}, {"operation", "ADD"}},
                 "Welcome bonus")});
  fx.ledgerByAccount.insert(kLiveId, own);
  fx.ledgerByAccount.insert(QString(), own);
}

// Routes closed positions and the order history to `book`; the session's own
// requests (status OPEN) keep the harness's answers.
inline void routeHistory(ForexSessionHarness& fx, std::shared_ptr<HistoryBook> book) {
  ForexSessionHarness* h = &fx;
  fx.server.on("GET", kPositionsPath, [h, book](const backend::RecordedRequest& r) {
    const QString id = r.query.queryItemValue("accountId");
    const bool closed = r.query.queryItemValue("status") == u"CLOSED";
    const Json list = closed ? book->closed.value(id, Json::array()) : h->positionsByAccount.value(id, Json::array());
    return backend::Reply::json(Json{{"data", list}}).after(closed ? book->delayMs.value(id) : 0);
  });
  fx.server.on("GET", kOrdersPath, [h, book](const backend::RecordedRequest& r) {
    const QString id = r.query.queryItemValue("accountId");
    const bool history = !r.query.hasQueryItem("status");
    const Json list = history ? book->orders.value(id, Json::array()) : h->ordersByAccount.value(id, Json::array());
    return backend::Reply::json(Json{{"data", list}}).after(history ? book->delayMs.value(id) : 0);
  });
  fx.server.on("GET", kLedgerPath, [h, book](const backend::RecordedRequest& r) {
    backend::Reply reply = h->ledgerPage(r);
    return reply.after(book->delayMs.value(r.query.queryItemValue("forexAccountId")));
  });
}

}  // namespace qv::test

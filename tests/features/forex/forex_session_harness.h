#pragma once
// A forex session on a real REST client and socket, both talking to one loopback
// backend, with an in-memory preferences store and a manual clock.

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <memory>

#include "backend/loopback_backend.h"
#include "core/config/app_config.h"
#include "core/network/api_client.h"
#include "core/storage/in_memory_preferences_store.h"
#include "core/storage/in_memory_secure_store.h"
#include "core/time/clock.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "support/test_support.h"

namespace qv::test {

inline const QString kAccountsPath = QStringLiteral("/api/forex/account");
inline const QString kMarketsPath = QStringLiteral("/api/forex/market");
inline const QString kStatusPath = QStringLiteral("/api/forex/market/status");
inline const QString kPositionsPath = QStringLiteral("/api/forex/trade/positions");
inline const QString kOrdersPath = QStringLiteral("/api/forex/trade/orders");
inline const QString kSessionSocketPath = QStringLiteral("/api/ws/forex/prices");

inline Json account(const char* id, const char* accountId, const char* type, const char* status = "ACTIVE") {
  return Json{{"id", id}, {"accountId", accountId}, {"type", type}, {"status", status}};
}

inline Json market(const char* symbol, const char* status = "ACTIVE", const Json& category = nullptr) {
  Json m{{"symbol", symbol}, {"status", status}};
  if (!category.is_null()) m["category"] = category;
  return m;
}

inline Json position(const char* id, const char* symbol, const char* accountId = "a1", double entry = 1.1,
                     double lots = 0.1) {
  return Json{{"id", id},     {"accountId", accountId}, {"symbol", symbol}, {"side", "BUY"},
              {"lots", lots}, {"entryPrice", entry},    {"status", "OPEN"}};
}

// Records every value a signal of the session carries.
template <class T, class Signal>
std::shared_ptr<QList<T>> record(ForexSession& session, Signal signal) {
  auto values = std::make_shared<QList<T>>();
  QObject::connect(&session, signal, &session, [values](const T& v) { values->append(v); });
  return values;
}

// The ids of accounts or positions, in order.
template <class T>
QStringList idsOf(const QList<T>& items) {
  QStringList out;
  for (const auto& item : items) out.append(item.id);
  return out;
}

struct ForexSessionHarness {
  backend::LoopbackBackend server;
  std::shared_ptr<InMemorySecureStore> secure = std::make_shared<InMemorySecureStore>();
  std::shared_ptr<InMemoryPreferencesStore> prefs = std::make_shared<InMemoryPreferencesStore>();
  ManualClock clock;
  std::shared_ptr<ApiClient> client;
  std::shared_ptr<ForexService> service;
  std::shared_ptr<ForexWebSocketService> socket;
  std::unique_ptr<ForexSession> session;

  Json accounts = Json::array();
  // Dezivoz per account id ("" for a request without one).
  QHash<QString, Json> marketsByAccount;
  QHash<QString, Json> positionsByAccount;
  QHash<QString, Json> ordersByAccount;
  // Open unless a test says otherwise.
  std::function<backend::Reply(const backend::RecordedRequest&)> statusReply = [](const backend::RecordedRequest&) {
    return backend::Reply::json(Json{{"data", Json{{"isOpen", true}}}});
  };

  ForexSessionHarness() {
    if (!server.start()) throw std::runtime_error("loopback backend did not start");
    AppConfig::resetForTesting();
    AppConfig::initialize(writeTempConfig(Json{{"baseUrl", json::toStd(server.baseUrl())},
                                               {"fallbackBaseUrl", json::toStd(server.baseUrl())},
                                               {"wsBaseUrl", json::toStd(server.wsBaseUrl())}}));
    server.on("GET", QStringLiteral("/api/forex/market/ticker"), backend::Reply::json(Json{{"data", Json::array()}}));
    server.on("GET", kAccountsPath, [this](const backend::RecordedRequest&) {
      return backend::Reply::json(Json{{"data", accounts}});
    });
    server.on("GET", kMarketsPath, [this](const backend::RecordedRequest& r) {
      return backend::Reply::json(
          Json{{"data", marketsByAccount.value(r.query.queryItemValue("accountId"), Json::array())}});
    });
    server.on("GET", kStatusPath, [this](const backend::RecordedRequest& r) { return statusReply(r); });
    server.on("GET", kPositionsPath, [this](const backend::RecordedRequest& r) {
      return backend::Reply::json(
          Json{{"data", positionsByAccount.value(r.query.queryItemValue("accountId"), Json::array())}});
    });
    server.on("GET", kOrdersPath, [this](const backend::RecordedRequest& r) {
      return backend::Reply::json(
          Json{{"data", ordersByAccount.value(r.query.queryItemValue("accountId"), Json::array())}});
    });
    client = std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), secure);
    service = std::make_shared<ForexService>(client, clock);
    socket = std::make_shared<ForexWebSocketService>(secure, clock);
    newSession();
  }
  ~ForexSessionHarness() {
    session.reset();
    socket.reset();
    AppConfig::resetForTesting();
  }

  // A fresh session object on the same store, client and socket (a restart).
  void newSession() {
    session.reset();
    session = std::make_unique<ForexSession>(service, socket, prefs, clock);
  }

  // A restart: a new socket and a new session on the same stores.
  void restart() {
    session.reset();
    socket = std::make_shared<ForexWebSocketService>(secure, clock);
    newSession();
  }

  ForexSession& s() { return *session; }

  // Requests to `path` whose query has accountId=`id`.
  int countFor(const QString& path, const QString& id) {
    int n = 0;
    for (const auto& r : server.requestsTo(path)) n += r.query.queryItemValue("accountId") == id ? 1 : 0;
    return n;
  }
  bool waitForRequests(const QString& path, int count) { return server.waitForRequests(count, 5000, path); }

  // Loads the accounts and waits for the markets and the tickets of the chosen one.
  void loadAccounts() {
    const int markets = server.countTo(kMarketsPath);
    const int positions = server.countTo(kPositionsPath);
    test::await(session->refreshAccounts());
    if (!session->activeAccount()) return;
    waitUntil([&] { return server.countTo(kMarketsPath) > markets && server.countTo(kPositionsPath) > positions; });
    settle();
  }

  // Initialises the session with the scripted accounts and waits until one is
  // active and the socket is open.
  void startWithAccount() {
    test::await(session->initialize());
    waitUntil([&] { return session->activeAccount().has_value() && peer() && peer()->isOpen(); });
    settle();
  }

  // Lets answers already sent arrive and their handlers run.
  void settle(int ms = 60) { QTest::qWait(ms); }

  void push(const Json& frame) { server.push(kSessionSocketPath, frame); }
  // Pushes a "position_update" or "order_update" frame and waits until the socket
  // has handled it (both end with an order event).
  bool pushEvent(const Json& frame) {
    QSignalSpy events(socket.get(), &ForexWebSocketService::orderEventsStream);
    push(frame);
    return waitUntil([&] { return !events.isEmpty(); });
  }
  bool pushPositions(const Json& positions) {
    return pushEvent(Json{{"type", "position_update"}, {"data", positions}});
  }
  bool pushPrice(const char* symbol, double bid, double ask) {
    QSignalSpy prices(socket.get(), &ForexWebSocketService::pricesStream);
    push(Json{{"type", "price"}, {"symbol", symbol}, {"bid", bid}, {"ask", ask}});
    return waitUntil([&] { return !prices.isEmpty(); });
  }
  bool socketOpen() {
    return waitUntil([&] { return peer() && peer()->isOpen(); });
  }
  backend::SocketPeer* peer() { return server.lastPeer(kSessionSocketPath); }
  QStringList frames() { return peer() ? peer()->received : QStringList(); }
};

}  // namespace qv::test

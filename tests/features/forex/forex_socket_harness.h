#pragma once
// A price socket wired to a loopback backend, a manual clock and an in-memory
// encrypted store.

#include <QSignalSpy>
#include <memory>

#include "backend/loopback_backend.h"
#include "core/config/app_config.h"
#include "core/storage/in_memory_secure_store.h"
#include "core/time/clock.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "support/test_support.h"

namespace qv::test {

inline const QString kPricesPath = QStringLiteral("/api/ws/forex/prices");
inline const QString kTickerPath = QStringLiteral("/api/forex/market/ticker");

struct ForexSocketHarness {
  backend::LoopbackBackend server;
  std::shared_ptr<InMemorySecureStore> store = std::make_shared<InMemorySecureStore>();
  ManualClock clock;
  std::unique_ptr<ForexWebSocketService> service;

  explicit ForexSocketHarness(const QString& token = {}, const QString& wsSuffix = {}) {
    if (!server.start()) throw std::runtime_error("loopback backend did not start");
    server.on("GET", kTickerPath, backend::Reply::json(Json{{"data", Json::array()}}));
    AppConfig::resetForTesting();
    AppConfig::initialize(writeTempConfig(
        Json{{"baseUrl", json::toStd(server.baseUrl())}, {"wsBaseUrl", json::toStd(server.wsBaseUrl() + wsSuffix)}}));
    if (!token.isEmpty()) store->values().insert("access_token", token);
    service = std::make_unique<ForexWebSocketService>(store, clock);
  }
  ~ForexSocketHarness() {
    service.reset();
    AppConfig::resetForTesting();
  }

  backend::SocketPeer* peer() { return server.lastPeer(kPricesPath); }
  // The frames the current connection received.
  QStringList frames() { return peer() ? peer()->received : QStringList(); }
  bool waitForFrameCount(int count) {
    return waitUntil([&] { return peer() && peer()->received.size() >= count; });
  }
  void push(const Json& frame) { server.push(kPricesPath, frame); }
  // Pushes a price and waits until the service has read it (and whatever came before).
  void pushPrice(const QString& symbol, double bid, double ask) {
    push(Json{{"type", "price"}, {"symbol", json::toStd(symbol)}, {"bid", bid}, {"ask", ask}});
    settle();
  }
  // Round-trips an order event, so every frame pushed before it has been handled.
  void settle() {
    QSignalSpy events(service.get(), &ForexWebSocketService::orderEventsStream);
    push(Json{{"type", "order_update"}});
    waitUntil([&] { return !events.isEmpty(); });
  }
  QList<QStringList> tickerRequests() {
    QList<QStringList> out;
    for (const auto& request : server.requestsTo(kTickerPath)) {
      out.append(request.query.queryItemValue("symbols", QUrl::FullyDecoded).split(','));
    }
    return out;
  }
};

}  // namespace qv::test

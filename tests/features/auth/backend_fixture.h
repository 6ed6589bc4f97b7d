#pragma once
// The HTTP client of the app wired to a loopback backend, for the tests of the
// authentication and profile data layers. Time limits run on a manual clock.

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <memory>

#include "backend/loopback_backend.h"
#include "core/config/app_config.h"
#include "core/network/api_client.h"
#include "core/storage/in_memory_secure_store.h"
#include "core/time/clock.h"
#include "support/test_support.h"

namespace qv::test {

struct BackendFixture {
  ManualClock clock;
  backend::LoopbackBackend server;
  std::shared_ptr<QNetworkAccessManager> connection = std::make_shared<QNetworkAccessManager>();
  std::shared_ptr<SecureStore> secure;
  std::shared_ptr<ApiClient> api;

  // `baseUrl` overrides the backend's own address (an unreachable host, say).
  explicit BackendFixture(std::shared_ptr<SecureStore> store = std::make_shared<InMemorySecureStore>(),
                          const QString& baseUrl = {})
      : secure(std::move(store)) {
    if (!server.start()) throw std::runtime_error("loopback backend did not start");
    AppConfig::resetForTesting();
    const QString base = baseUrl.isEmpty() ? server.baseUrl() : baseUrl;
    AppConfig::initialize(writeTempConfig(Json{{"baseUrl", json::toStd(base)}, {"fallbackBaseUrl", ""}}));
    api = std::make_shared<ApiClient>(connection, secure, clock);
  }
  ~BackendFixture() {
    api.reset();
    AppConfig::resetForTesting();
  }

  // An address on which nothing listens: connections are refused.
  static QString refusedUrl() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
  }
};

// An answer whose body is JSON text as given (any JSON value, or nothing).
inline backend::Reply jsonText(int status, const QString& body) {
  backend::Reply reply = backend::Reply::text(body.toUtf8(), status);
  reply.contentType = "application/json";
  return reply;
}

}  // namespace qv::test

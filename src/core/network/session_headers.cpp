/*
 * Turns the stored session values into request headers, reading the store anew on each call.
 * setSessionHeaders() builds on readSessionHeaders() and turns its exceptions into false.
 */
#include "core/network/session_headers.h"

#include <QNetworkRequest>

#include "core/storage/secure_store.h"

namespace qv {

QCoro::Task<QList<QPair<QByteArray, QByteArray>>> readSessionHeaders(SecureStore& store) {
  QList<QPair<QByteArray, QByteArray>> headers;
  if (auto access = co_await store.read(QStringLiteral("access_token"))) {
    const QByteArray token = access->toUtf8();
    headers.append({"Authorization", "Bearer " + token});
    headers.append({"accesstoken", token});
  }
  if (auto csrf = co_await store.read(QStringLiteral("csrf_token"))) headers.append({"X-CSRF-Token", csrf->toUtf8()});
  if (auto session = co_await store.read(QStringLiteral("session_id")))
    headers.append({"sessionid", session->toUtf8()});
  co_return headers;
}

QCoro::Task<bool> setSessionHeaders(std::shared_ptr<SecureStore> store, QNetworkRequest& handshake) {
  if (!store) co_return true;
  try {
    const auto headers = co_await readSessionHeaders(*store);
    // The reads have all finished before the first header is set, so a store that throws halfway
    // leaves the handshake unchanged. `handshake` is a reference and must live until the task
    // ends.
    for (const auto& [name, value] : headers) handshake.setRawHeader(name, value);
  } catch (...) {
    co_return false;
  }
  co_return true;
}

}  // namespace qv

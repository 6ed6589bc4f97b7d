#include "core/network/session_headers.h"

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

}  // namespace qv

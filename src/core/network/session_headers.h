#pragma once
// The session headers that every request to the backend's own address carries:
// "Authorization: Bearer <access_token>", "accesstoken", "X-CSRF-Token" and
// "sessionid", read from the encrypted store at each use so a sign-in or sign-out
// counts at once. Send them to the backend's own host only.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <memory>

class QNetworkRequest;

namespace qv {

class SecureStore;

// The stored values that are present, in the order above; a store that cannot be
// read throws.
QCoro::Task<QList<QPair<QByteArray, QByteArray>>> readSessionHeaders(SecureStore& store);

// Puts them on a socket handshake; false when the store cannot be read. Without a
// store the handshake goes out bare. The store is held until the read ends, so a
// socket closed meanwhile leaves nothing dangling.
QCoro::Task<bool> setSessionHeaders(std::shared_ptr<SecureStore> store, QNetworkRequest& handshake);

}  // namespace qv

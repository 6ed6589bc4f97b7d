#pragma once
// The session headers that every request to the backend's own address carries:
// "Authorization: Bearer <access_token>", "accesstoken", "X-CSRF-Token" and
// "sessionid", read from the encrypted store at each use so a sign-in or sign-out
// counts at once. Send them to the backend's own host only.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>

namespace qv {

class SecureStore;

// The stored values that are present, in the order above; a store that cannot be
// read throws.
QCoro::Task<QList<QPair<QByteArray, QByteArray>>> readSessionHeaders(SecureStore& store);

}  // namespace qv

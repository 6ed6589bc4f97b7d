#pragma once
// The encrypted key-value store: session tokens and the profile and wallet caches.
// Every operation may throw (an unreadable store); callers map that to their own failures.

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <optional>

namespace qv {

class SecureStore {
 public:
  virtual ~SecureStore() = default;
  virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
  virtual QCoro::Task<void> write(QString key, QString value) = 0;
  virtual QCoro::Task<void> remove(QString key) = 0;
  virtual QCoro::Task<bool> containsKey(QString key) = 0;
  virtual QCoro::Task<void> deleteAll() = 0;
  // Every key with its value (a copy).
  virtual QCoro::Task<QHash<QString, QString>> readAll() = 0;
};

}  // namespace qv

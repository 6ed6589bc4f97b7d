#pragma once

#include <QHash>
#include <stdexcept>

#include "core/storage/secure_store.h"

namespace qv {

// An encrypted store held in memory (tests). `failing` makes every call throw,
// as an unreachable keyring would.
class InMemorySecureStore : public SecureStore {
 public:
  QCoro::Task<std::optional<QString>> read(QString key) override {
    check();
    auto it = values_.find(key);
    co_return it == values_.end() ? std::nullopt : std::optional<QString>(*it);
  }
  QCoro::Task<void> write(QString key, QString value) override {
    check();
    values_.insert(key, value);
    co_return;
  }
  QCoro::Task<void> remove(QString key) override {
    check();
    values_.remove(key);
    co_return;
  }
  QCoro::Task<bool> containsKey(QString key) override {
    check();
    co_return values_.contains(key);
  }
  QCoro::Task<void> deleteAll() override {
    check();
    values_.clear();
    co_return;
  }
  QCoro::Task<QHash<QString, QString>> readAll() override {
    check();
    co_return QHash<QString, QString>(values_);
  }

  // Direct access for test set-up and assertions.
  QHash<QString, QString>& values() { return values_; }
  bool failing = false;

 private:
  void check() const {
    if (failing) throw std::runtime_error("secure store unavailable");
  }
  QHash<QString, QString> values_;
};

}  // namespace qv

#pragma once
// An in-memory encrypted store whose reads can be held back, so that a test sees
// what the window shows while the stored session is being checked.

#include "core/storage/in_memory_secure_store.h"
#include "core/time/clock.h"

namespace qv::test {

class HeldSecureStore : public InMemorySecureStore {
 public:
  QCoro::Task<std::optional<QString>> read(QString key) override {
    if (held_) co_await gate_.delay(1);
    co_return co_await InMemorySecureStore::read(std::move(key));
  }
  QCoro::Task<bool> containsKey(QString key) override {
    if (held_) co_await gate_.delay(1);
    co_return co_await InMemorySecureStore::containsKey(std::move(key));
  }

  void hold() { held_ = true; }
  // Lets every held read go on.
  void release() {
    held_ = false;
    gate_.advance(1);
  }

 private:
  bool held_ = false;
  ManualClock gate_;
};

}  // namespace qv::test

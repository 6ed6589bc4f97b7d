#pragma once

#include "core/storage/store_key_provider.h"

namespace qv {

// A key provider held in memory (tests): one instance stands for the user's
// keyring across several store objects, as across restarts of the process.
class InMemoryKeyProvider : public StoreKeyProvider {
 public:
  QCoro::Task<Lookup> readKey() override {
    ++reads;
    if (unreachable) co_return Lookup{};
    if (key.isEmpty()) co_return Lookup{Status::missing, {}};
    co_return Lookup{Status::found, key};
  }
  QCoro::Task<bool> writeKey(QByteArray k) override {
    if (unreachable || failWrites) co_return false;
    key = k;
    co_return true;
  }

  QByteArray key;
  bool unreachable = false;
  bool failWrites = false;
  int reads = 0;
};

}  // namespace qv

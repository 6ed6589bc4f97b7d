/*
 * Builds wallet JSON and joins the wallet data source, cache and repository to one loopback
 * server, secure store and clock. The repository holds the same remote, cache and network objects
 * that the stack exposes, so a test can prepare one of them directly and then watch the
 * repository. Answers have to be registered on the server before the call that needs them.
 */
#pragma once
// Wallets as the backend sends them, and the wallet stack over the loopback
// backend with an in-memory encrypted store and a manual clock.

#include <memory>

#include "core/storage/in_memory_secure_store.h"
#include "features/auth/backend_fixture.h"
#include "features/wallet/data/datasources/wallet_cache_data_source.h"
#include "features/wallet/data/datasources/wallet_remote_data_source.h"
#include "features/wallet/data/repositories/wallet_repository_impl.h"
#include "support/switchable_network_info.h"

namespace qv::test {

inline Json walletJson(const std::string& id, const std::string& type, const std::string& currency,
                       double balance = 1) {
  return Json{{"id", id},
              {"userId", "u1"},
              {"type", type},
              {"currency", currency},
              {"balance", balance},
              {"inOrder", 0.5},
              {"address", nullptr},
              {"icon", nullptr},
              {"status", true},
              {"createdAt", "2024-01-02T03:04:05.006Z"},
              {"updatedAt", "2024-02-03T04:05:06.007Z"}};
}

inline Json walletsBody(const Json& items) {
  return Json{{"items", items}};
}

// The initializers run in declaration order and read the members above them, so backend has to
// stay first and repository last.
struct WalletStack {
  BackendFixture backend;
  std::shared_ptr<SwitchableNetworkInfo> network = std::make_shared<SwitchableNetworkInfo>();
  std::shared_ptr<wallet::WalletRemoteDataSource> remote =
      std::make_shared<wallet::WalletRemoteDataSource>(backend.api);
  std::shared_ptr<wallet::WalletCacheDataSource> cache =
      std::make_shared<wallet::WalletCacheDataSource>(backend.secure, backend.clock);
  std::shared_ptr<wallet::WalletRepositoryImpl> repository =
      std::make_shared<wallet::WalletRepositoryImpl>(remote, cache, network);

  explicit WalletStack(const QString& baseUrl = {}) : backend(std::make_shared<InMemorySecureStore>(), baseUrl) {}
  // The members go only after this body, so waiting here keeps a running request from outliving
  // the objects it uses.
  ~WalletStack() {
    waitUntil([this] { return backend.api->requestsInFlight() == 0; });
  }

  // The cast holds because the constructor passes an InMemorySecureStore. The reference is to the
  // store's own values, so edits reach the cache.
  QHash<QString, QString>& stored() { return static_cast<InMemorySecureStore&>(*backend.secure).values(); }
  void answerWallets(const Json& body, int status = 200) {
    backend.server.on("GET", wallet::WalletRemoteDataSource::kPath, backend::Reply::json(body, status));
  }
  // Caches the grouping `ageMs` before the clock's now.
  void cacheAged(const wallet::WalletsByTypeText& groups, qint64 ageMs) {
    // With now at 10000 and ageMs 3000, the write happens at 7000. It is awaited before the clock
    // goes back.
    const qint64 now = backend.clock.nowMs();
    backend.clock.setNow(now - ageMs);
    await(cache->cacheWallets(groups));
    backend.clock.setNow(now);
  }
};

}  // namespace qv::test

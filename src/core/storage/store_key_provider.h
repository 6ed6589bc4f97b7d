#pragma once
// Where the encrypted store's key is kept: a place the platform protects for the
// current user (the desktop keyring, the Windows data-protection functions). The
// key never lives in the program or next to the data in clear.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>

namespace qv {

class StoreKeyProvider {
 public:
  enum class Status {
    found,        // `key` holds the stored key
    missing,      // the protected storage works but holds no key yet
    unreachable,  // no protected storage is available in this session
  };
  struct Lookup {
    Status status = Status::unreachable;
    QByteArray key;
  };

  virtual ~StoreKeyProvider() = default;
  virtual QCoro::Task<Lookup> readKey() = 0;
  // Keeps `key` for later runs; false when it could not be kept.
  virtual QCoro::Task<bool> writeKey(QByteArray key) = 0;
};

// A provider that never reaches any protected storage: the store then keeps its
// values for the run only.
class UnavailableKeyProvider : public StoreKeyProvider {
 public:
  QCoro::Task<Lookup> readKey() override { co_return Lookup{}; }
  QCoro::Task<bool> writeKey(QByteArray) override { co_return false; }
};

// The platform's provider for the store file at `storePath`: the data-protection
// functions on Windows, the desktop keyring elsewhere (when built with QtKeychain).
std::shared_ptr<StoreKeyProvider> platformKeyProvider(const QString& storePath);

// Stands another provider in for the platform's in this process (tests and
// benchmarks that play the user's keyring); an empty function restores it.
using KeyProviderFactory = std::function<std::shared_ptr<StoreKeyProvider>(const QString& storePath)>;
void setPlatformKeyProviderFactory(KeyProviderFactory factory);

}  // namespace qv

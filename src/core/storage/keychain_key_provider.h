#pragma once
// The store key held in the desktop keyring (Secret Service, KWallet, macOS
// Keychain) through QtKeychain. Built only when QtKeychain is available.

#include "core/storage/store_key_provider.h"

namespace qv {

class KeychainKeyProvider : public StoreKeyProvider {
 public:
  explicit KeychainKeyProvider(QString service, QString entry = QStringLiteral("secure-store-key"));
  QCoro::Task<Lookup> readKey() override;
  QCoro::Task<bool> writeKey(QByteArray key) override;

 private:
  QString service_;
  QString entry_;
};

}  // namespace qv

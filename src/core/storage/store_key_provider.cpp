/*
 * Chooses where the store key is kept: a factory set for the process comes first, then the choice
 * made at build time.
 */
#include "core/storage/store_key_provider.h"

#include <QCoreApplication>

#include "core/storage/dpapi_key_provider.h"
#ifdef QV_HAVE_KEYCHAIN
#include "core/storage/keychain_key_provider.h"
#endif

namespace qv {

namespace {
KeyProviderFactory& keyProviderOverride() {
  static KeyProviderFactory factory;
  return factory;
}
}  // namespace

void setPlatformKeyProviderFactory(KeyProviderFactory factory) {
  keyProviderOverride() = std::move(factory);
}

std::shared_ptr<StoreKeyProvider> platformKeyProvider(const QString& storePath) {
  // An empty function tests false, so setting one brings the platform's provider back.
  if (const auto& factory = keyProviderOverride()) return factory(storePath);
#if defined(Q_OS_WIN)
  return std::make_shared<DpapiKeyProvider>(storePath + QStringLiteral(".key"));
#elif defined(QV_HAVE_KEYCHAIN)
  Q_UNUSED(storePath);
  // The keyring entry is filed under this name; a different application name would not find the
  // earlier key.
  QString service = QCoreApplication::applicationName();
  if (service.isEmpty()) service = QStringLiteral("Quovana Dezivoz");
  return std::make_shared<KeychainKeyProvider>(service);
#else
  Q_UNUSED(storePath);
  return std::make_shared<UnavailableKeyProvider>();
#endif
}

}  // namespace qv

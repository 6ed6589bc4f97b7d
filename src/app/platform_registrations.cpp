/*
 * Registers the factories for the storage and network objects. The API client's factory fetches
 * the connection and the secure store from the same registry, so both must be registered by the
 * time it runs.
 */
#include "app/platform_registrations.h"

#include <QNetworkAccessManager>

#include "core/network/api_client.h"
#include "core/network/plain_http_client.h"
#include "core/storage/encrypted_file_store.h"
#include "core/storage/file_preferences_store.h"

namespace qv {

void registerPlatformObjects(ServiceRegistry& r) {
  r.registerEagerSingleton<PreferencesStore>(
      [] { return std::make_shared<FilePreferencesStore>(FilePreferencesStore::defaultPath()); });
  r.registerEagerSingleton<SecureStore>([] {
    const QString path = EncryptedFileStore::defaultPath();
    // One path serves both the store and its key provider, so change them together.
    return std::make_shared<EncryptedFileStore>(path, platformKeyProvider(path));
  });
  r.registerEagerSingleton<QNetworkAccessManager>([] { return std::make_shared<QNetworkAccessManager>(); });
  r.registerEagerSingleton<PlainHttpClient>([] { return std::make_shared<PlainHttpClient>(); });
}

void registerApiClient(ServiceRegistry& r) {
  r.registerEagerSingleton<ApiClient>(
      [&r] { return std::make_shared<ApiClient>(r.get<QNetworkAccessManager>(), r.get<SecureStore>()); });
}

}  // namespace qv

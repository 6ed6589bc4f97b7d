#pragma once

#include "injection/service_registry.h"

namespace qv {

// The platform objects, as eager single instances under their own types, in this
// order: PreferencesStore (FilePreferencesStore), SecureStore (EncryptedFileStore),
// the HTTP connection (QNetworkAccessManager) and PlainHttpClient. The stores'
// files live in the user's application data folder.
void registerPlatformObjects(ServiceRegistry& registry);

// ApiClient, an eager single instance on the shared connection and the encrypted
// store. Throws PlainException when the configuration is not loaded.
void registerApiClient(ServiceRegistry& registry);

}  // namespace qv

/*
 * Keeps the store key in a file sealed by Windows data protection. writeKey() seals the key and
 * hands the result to the owner-only file writer; readKey() reverses this and reports a key it
 * cannot unseal as missing, which makes EncryptedFileStore create another.
 */
#include "core/storage/dpapi_key_provider.h"

#ifdef Q_OS_WIN

#include <dpapi.h>
#include <windows.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "core/storage/owner_only_file.h"

namespace qv {

DpapiKeyProvider::DpapiKeyProvider(QString keyFilePath) : path_(std::move(keyFilePath)) {}

QCoro::Task<StoreKeyProvider::Lookup> DpapiKeyProvider::readKey() {
  QFile file(path_);
  if (!file.exists()) co_return Lookup{Status::missing, {}};
  if (!file.open(QIODevice::ReadOnly)) co_return Lookup{};
  QByteArray sealed = file.readAll();
  // The blob only points into the array's buffer, so the array must outlive the call.
  DATA_BLOB in{static_cast<DWORD>(sealed.size()), reinterpret_cast<BYTE*>(sealed.data())};
  DATA_BLOB out{};
  // With UI forbidden, the call fails where it would otherwise prompt.
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
    // Sealed for another user or damaged: a new key replaces it.
    co_return Lookup{Status::missing, {}};
  }
  QByteArray key(reinterpret_cast<const char*>(out.pbData), static_cast<qsizetype>(out.cbData));
  // The key is copied out first; then the system's plain copy is zeroed before its memory is
  // released.
  SecureZeroMemory(out.pbData, out.cbData);
  LocalFree(out.pbData);
  co_return Lookup{Status::found, key};
}

QCoro::Task<bool> DpapiKeyProvider::writeKey(QByteArray key) {
  DATA_BLOB in{static_cast<DWORD>(key.size()), reinterpret_cast<BYTE*>(key.data())};
  DATA_BLOB out{};
  if (!CryptProtectData(&in, L"Quovana store key", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
    co_return false;
  }
  const QByteArray sealed(reinterpret_cast<const char*>(out.pbData), static_cast<qsizetype>(out.cbData));
  LocalFree(out.pbData);
  // On false, the store does not use this key and stays in memory.
  co_return ownerOnly::writeFile(path_, sealed);
}

}  // namespace qv

#endif

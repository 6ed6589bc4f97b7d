/*
 * Serves key-value reads from a hash in memory and seals the whole hash into one file at every
 * change. Each public operation first awaits ensureLoaded(), which gets or creates the key,
 * decrypts the file and settles the mode. Changes then go through commit(), which calls persist()
 * only in persistent mode and rolls the hash back if that throws. The key, the hash and the mode
 * are shared by all operations.
 */
#include "core/storage/encrypted_file_store.h"

#include <sodium.h>

#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <cstring>
#include <stdexcept>

#include "core/json/json_reader.h"
#include "core/json/wire_limits.h"
#include "core/storage/owner_only_file.h"

Q_LOGGING_CATEGORY(lcSecureStore, "qv.storage.secure")

namespace qv {

namespace {

// File layout: magic and format version (authenticated as associated data),
// the nonce, then the sealed JSON object of all pairs.
constexpr char kMagic[] = {'Q', 'V', 'S', 'S', 1};
// The array has no terminating zero, so this is exactly 5 bytes.
constexpr qsizetype kHeaderSize = sizeof(kMagic);
constexpr qsizetype kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr qsizetype kKeySize = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr qsizetype kTagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;

void wipe(QByteArray& bytes) {
  // sodium_memzero is not optimised away, as an ordinary fill of memory about to be released could
  // be.
  if (!bytes.isEmpty()) sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
  bytes.clear();
}

QByteArray encodePairs(const QHash<QString, QString>& values) {
  // Starting from an object makes an empty store encode as {} rather than null, which readFile()
  // would not take for a set of pairs.
  Json obj = Json::object();
  for (auto it = values.begin(); it != values.end(); ++it) obj[json::toStd(it.key())] = json::toStd(it.value());
  return QByteArray::fromStdString(obj.dump());
}

}  // namespace

EncryptedFileStore::EncryptedFileStore(QString filePath, std::shared_ptr<StoreKeyProvider> keys)
    : path_(std::move(filePath)), keys_(std::move(keys)) {
  // A negative result means failure; 1 means libsodium was already initialised, so further stores
  // can be constructed.
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

EncryptedFileStore::~EncryptedFileStore() {
  wipe(key_);
}

QString EncryptedFileStore::defaultPath() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/secure_store.bin");
}

QCoro::Task<void> EncryptedFileStore::ensureLoaded() {
  if (mode_ != Mode::unloaded) co_return;
  // Calls arriving while the key is being fetched wait for the same load.
  if (!loading_.isRunning()) loading_ = SharedTask<void>(load());
  co_await loading_;
}

QCoro::Task<void> EncryptedFileStore::load() {
  StoreKeyProvider::Lookup lookup;
  try {
    lookup = co_await keys_->readKey();
  } catch (...) {
    // A provider that throws is treated like one that returns a default Lookup.
    lookup = {};
  }
  // No new key is made here. An existing file stays untouched, because memory-only mode never
  // writes it, and can be read in a later run once the key is reachable.
  if (lookup.status == StoreKeyProvider::Status::unreachable) {
    useMemoryOnly("no protected key storage is reachable");
    co_return;
  }
  // A found key of the wrong length counts as missing, since the cipher reads exactly kKeySize
  // bytes.
  if (lookup.status == StoreKeyProvider::Status::missing || lookup.key.size() != kKeySize) {
    // A new key: whatever an older key sealed is unreadable from now on and is
    // replaced by the next write.
    QByteArray fresh(kKeySize, Qt::Uninitialized);
    randombytes_buf(fresh.data(), static_cast<size_t>(fresh.size()));
    bool kept = false;
    try {
      // The provider must keep the key before anything is sealed with it; otherwise the next run
      // could not open the file.
      kept = co_await keys_->writeKey(fresh);
    } catch (...) {
      kept = false;
    }
    if (!kept) {
      wipe(fresh);
      useMemoryOnly("the store key could not be kept");
      co_return;
    }
    lookup.key = fresh;
  }
  // The key goes in first because readFile() decrypts with it. The mode comes last, so if reading
  // throws, the store is still unloaded and the next call loads again.
  key_ = lookup.key;
  values_ = readFile();
  mode_ = Mode::persistent;
}

void EncryptedFileStore::useMemoryOnly(const char* why) {
  values_.clear();
  mode_ = Mode::memoryOnly;
  qCInfo(lcSecureStore) << "Encrypted store kept in memory for this run only:" << why;
}

QHash<QString, QString> EncryptedFileStore::readFile() const {
  if (!QFile::exists(path_)) return {};
  const auto read = ownerOnly::readFile(path_, static_cast<qint64>(wire::kMaxRestBodyBytes));
  if (!read) {
    qCInfo(lcSecureStore) << "Encrypted store file unreadable or too large; starting empty";
    return {};
  }
  const QByteArray& raw = *read;
  // With a 5-byte header, 24-byte nonce and 16-byte tag, anything under 45 bytes is refused. This
  // also keeps the sizes computed below from going negative. A different version byte fails the
  // prefix test.
  if (raw.size() < kHeaderSize + kNonceSize + kTagSize || !raw.startsWith(QByteArray(kMagic, kHeaderSize))) {
    qCInfo(lcSecureStore) << "Encrypted store file not recognised; starting empty";
    return {};
  }
  const auto* header = reinterpret_cast<const unsigned char*>(raw.constData());
  const auto* nonce = header + kHeaderSize;
  const auto* sealed = nonce + kNonceSize;
  // Counts ciphertext and tag together, as the decrypt call expects. A 145-byte file has 116
  // sealed bytes and 100 bytes of plain text.
  const qsizetype sealedSize = raw.size() - kHeaderSize - kNonceSize;
  QByteArray plain(sealedSize - kTagSize, Qt::Uninitialized);
  unsigned long long plainSize = 0;
  // The tag covers the header too, so a change to the header, nonce or sealed bytes, or another
  // key, makes this fail.
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(plain.data()), &plainSize, nullptr,
                                                 sealed, static_cast<unsigned long long>(sealedSize), header,
                                                 kHeaderSize, nonce,
                                                 reinterpret_cast<const unsigned char*>(key_.constData())) != 0) {
    qCInfo(lcSecureStore) << "Encrypted store file could not be decrypted; starting empty";
    return {};
  }
  plain.truncate(static_cast<qsizetype>(plainSize));
  const Json obj = json::parse(plain);
  wipe(plain);
  QHash<QString, QString> values;
  if (!obj.is_object()) return values;
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    // Entries that are not strings are skipped, and so are gone from the file after the next
    // write.
    if (it->is_string()) values.insert(json::toQString(it.key()), json::toQString(it->get<std::string>()));
  }
  return values;
}

void EncryptedFileStore::persist() const {
  QByteArray plain = encodePairs(values_);
  QByteArray out(kHeaderSize + kNonceSize + plain.size() + kTagSize, Qt::Uninitialized);
  auto* header = reinterpret_cast<unsigned char*>(out.data());
  std::memcpy(header, kMagic, kHeaderSize);
  auto* nonce = header + kHeaderSize;
  // Every write draws a new random nonce, because one must not be used twice with the same key. It
  // is stored in the clear for readFile().
  randombytes_buf(nonce, kNonceSize);
  unsigned long long sealedSize = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + kNonceSize, &sealedSize,
                                             reinterpret_cast<const unsigned char*>(plain.constData()),
                                             static_cast<unsigned long long>(plain.size()), header, kHeaderSize,
                                             nullptr, nonce, reinterpret_cast<const unsigned char*>(key_.constData()));
  wipe(plain);
  out.truncate(kHeaderSize + kNonceSize + static_cast<qsizetype>(sealedSize));

  if (!ownerOnly::writeFile(path_, out)) throw std::runtime_error("encrypted store file could not be written");
}

void EncryptedFileStore::commit(const std::function<void(QHash<QString, QString>&)>& change) {
  if (mode_ != Mode::persistent) {
    change(values_);
    return;
  }
  // Cheap, as QHash shares its data until the change below detaches it.
  const QHash<QString, QString> previous = values_;
  change(values_);
  try {
    persist();
  } catch (...) {
    // Memory again matches what the last successful write stored, and the caller gets the
    // exception.
    values_ = previous;
    throw;
  }
}

QCoro::Task<std::optional<QString>> EncryptedFileStore::read(QString key) {
  co_await ensureLoaded();
  auto it = values_.constFind(key);
  co_return it == values_.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

QCoro::Task<void> EncryptedFileStore::write(QString key, QString value) {
  co_await ensureLoaded();
  // Capturing by reference works because commit() runs the change before it returns.
  commit([&](auto& values) { values.insert(key, value); });
}

QCoro::Task<void> EncryptedFileStore::remove(QString key) {
  co_await ensureLoaded();
  // An absent key costs no file rewrite and cannot fail on one.
  if (!values_.contains(key)) co_return;
  commit([&](auto& values) { values.remove(key); });
}

QCoro::Task<bool> EncryptedFileStore::containsKey(QString key) {
  co_await ensureLoaded();
  co_return values_.contains(key);
}

QCoro::Task<void> EncryptedFileStore::deleteAll() {
  co_await ensureLoaded();
  // In persistent mode this writes an empty object under the same key; the file itself stays.
  commit([](auto& values) { values.clear(); });
}

QCoro::Task<QHash<QString, QString>> EncryptedFileStore::readAll() {
  co_await ensureLoaded();
  co_return QHash<QString, QString>(values_);
}

}  // namespace qv

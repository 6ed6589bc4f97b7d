// The encrypted store's entries, apart from the preferences ones so that code
// reading entries without the encrypted store (the fuzz targets) needs no coroutines.
#include "core/storage/json_entries.h"
#include "core/storage/secure_store.h"

namespace qv::jsonEntry {

QCoro::Task<std::optional<Json>> read(std::shared_ptr<SecureStore> store, QString key, Shape shape) {
  const std::optional<QString> text = co_await store->read(key);
  if (!text) co_return std::nullopt;
  co_return fromText(*text, shape, key);
}

QCoro::Task<void> write(std::shared_ptr<SecureStore> store, QString key, Json value) {
  co_await store->write(key, compactText(value));
}

QCoro::Task<void> writeStamp(std::shared_ptr<SecureStore> store, QString stampKey, qint64 nowMs) {
  co_await store->write(stampKey, QString::number(nowMs));
}

QCoro::Task<int> removePrefix(std::shared_ptr<SecureStore> store, QString prefix) {
  const QHash<QString, QString> all = co_await store->readAll();
  int removed = 0;
  for (auto it = all.cbegin(); it != all.cend(); ++it) {
    if (!it.key().startsWith(prefix)) continue;
    co_await store->remove(it.key());
    ++removed;
  }
  co_return removed;
}

}  // namespace qv::jsonEntry

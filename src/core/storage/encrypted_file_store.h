#pragma once
// The encrypted store on disk: every key-value pair in one file, sealed with
// authenticated encryption under a key that the platform keeps for the user.
//
// The file is read when the store is first used and rewritten atomically at every
// change. A file that cannot be decrypted (corrupt, or sealed with a key that is
// gone) reads as empty and is replaced by the next write. When no protected key
// storage is reachable the store keeps its values in memory for this run only.

#include <QHash>
#include <memory>

#include "core/async/shared_task.h"
#include "core/storage/secure_store.h"
#include "core/storage/store_key_provider.h"

namespace qv {

class EncryptedFileStore : public SecureStore {
 public:
  EncryptedFileStore(QString filePath, std::shared_ptr<StoreKeyProvider> keys);
  ~EncryptedFileStore() override;

  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<void> write(QString key, QString value) override;
  QCoro::Task<void> remove(QString key) override;
  QCoro::Task<bool> containsKey(QString key) override;
  QCoro::Task<void> deleteAll() override;
  QCoro::Task<QHash<QString, QString>> readAll() override;

  // False while values are kept for this run only; meaningful after the first use.
  bool isPersistent() const { return mode_ == Mode::persistent; }
  const QString& filePath() const { return path_; }

  // "secure_store.bin" in the user's application data folder.
  static QString defaultPath();

 private:
  enum class Mode { unloaded, persistent, memoryOnly };

  QCoro::Task<void> ensureLoaded();
  QCoro::Task<void> load();
  void useMemoryOnly(const char* why);
  QHash<QString, QString> readFile() const;
  // Throws when the file could not be written.
  void persist() const;
  // Applies `change` and writes the file; restores the previous values when the write fails.
  void commit(const std::function<void(QHash<QString, QString>&)>& change);

  QString path_;
  std::shared_ptr<StoreKeyProvider> keys_;
  QByteArray key_;
  QHash<QString, QString> values_;
  Mode mode_ = Mode::unloaded;
  SharedTask<void> loading_;
};

}  // namespace qv

#pragma once
// The preferences store on disk: one small JSON file whose values keep their
// type (text, list of texts, flag, whole number, real number). Read once when the
// store is created, rewritten atomically at every change. A file that is not a
// JSON object reads as empty and is replaced by the next write.
//
// A change made with setValue or remove is on disk when the call returns (or the
// call answers false and the value stays as it was). A change made in the
// background is written on a worker thread: the file is flushed to the disk at
// every write, which a busy disk can hold for a good part of a second, longer
// than the window may wait. Writes happen one at a time and never put an older
// state over a newer one; changes made while one runs are written together after
// it. Everything stored is written when the store ends, when the program quits,
// and before another store of this program opens the same file.

#include <QFuture>
#include <QFutureWatcher>
#include <QMutex>

#include "core/json/json_reader.h"
#include "core/storage/preferences_store.h"

namespace qv {

class FilePreferencesStore : public PreferencesStore {
 public:
  explicit FilePreferencesStore(QString filePath);
  ~FilePreferencesStore() override;
  FilePreferencesStore(const FilePreferencesStore&) = delete;
  FilePreferencesStore& operator=(const FilePreferencesStore&) = delete;

  std::optional<PreferenceValue> value(const QString& key) const override;
  bool setValue(const QString& key, const PreferenceValue& value) override;
  bool remove(const QString& key) override;
  QStringList keys() const override;
  bool setValueInBackground(const QString& key, const PreferenceValue& value) override;
  void finishWrites() override;

  const QString& filePath() const { return path_; }
  // "preferences.json" in the user's application data folder.
  static QString defaultPath();

 private:
  // Writes `values` now, after a write under way; false when it could not.
  bool save(const Json& values);
  void startBackgroundWrite();
  // Writes the state of change `change` unless a newer one is on disk already.
  bool write(const Json& values, quint64 change);

  QString path_;
  Json values_ = Json::object();
  quint64 changes_ = 0;  // numbers every change, in order
  // One write at a time; `written_` is the newest change on disk.
  QMutex fileMutex_;
  quint64 written_ = 0;
  QFutureWatcher<void> writer_;
  bool writeWaiting_ = false;  // changed while a background write ran
};

}  // namespace qv

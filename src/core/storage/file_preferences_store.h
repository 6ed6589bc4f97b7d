#pragma once
// The preferences store on disk: one small JSON file whose values keep their
// type (text, list of texts, flag, whole number, real number). Read once when the
// store is created, rewritten atomically at every change. A file that is not a
// JSON object reads as empty and is replaced by the next write.

#include "core/json/json_reader.h"
#include "core/storage/preferences_store.h"

namespace qv {

class FilePreferencesStore : public PreferencesStore {
 public:
  explicit FilePreferencesStore(QString filePath);

  std::optional<PreferenceValue> value(const QString& key) const override;
  bool setValue(const QString& key, const PreferenceValue& value) override;
  bool remove(const QString& key) override;
  QStringList keys() const override;

  const QString& filePath() const { return path_; }
  // "preferences.json" in the user's application data folder.
  static QString defaultPath();

 private:
  bool save(const Json& values) const;

  QString path_;
  Json values_ = Json::object();
};

}  // namespace qv

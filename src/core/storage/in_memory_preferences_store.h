#pragma once

#include <QHash>

#include "core/storage/preferences_store.h"

namespace qv {

// A preferences store held in memory (tests, benchmarks). `failWrites` makes every
// write report failure, as a full disk would.
class InMemoryPreferencesStore : public PreferencesStore {
 public:
  std::optional<PreferenceValue> value(const QString& key) const override {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return *it;
  }
  bool setValue(const QString& key, const PreferenceValue& value) override {
    if (failWrites) return false;
    values_.insert(key, value);
    return true;
  }
  bool remove(const QString& key) override {
    if (failWrites) return false;
    values_.remove(key);
    return true;
  }
  QStringList keys() const override { return values_.keys(); }

  bool failWrites = false;

 private:
  QHash<QString, PreferenceValue> values_;
};

}  // namespace qv

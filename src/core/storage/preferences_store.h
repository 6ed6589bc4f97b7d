#pragma once
// The plain key-value preferences store: caches, preferences and the signed-in
// user record. Values are typed; a getter of another type than the stored value
// answers none, as does a missing key.

#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace qv {

using PreferenceValue = std::variant<QString, QStringList, bool, qint64, double>;

class PreferencesStore {
 public:
  virtual ~PreferencesStore() = default;

  virtual std::optional<PreferenceValue> value(const QString& key) const = 0;
  // Returns false when the value could not be stored.
  virtual bool setValue(const QString& key, const PreferenceValue& value) = 0;
  virtual bool remove(const QString& key) = 0;
  virtual QStringList keys() const = 0;
  // Stores a value whose loss costs no more than a cache's (data fetched again
  // later) without making the caller wait for the disk: it reads back at once and
  // is written soon after, away from the caller's thread. False only when the value
  // cannot be stored at all.
  virtual bool setValueInBackground(const QString& key, const PreferenceValue& value) { return setValue(key, value); }
  // Returns once every value stored so far is on disk.
  virtual void finishWrites() {}

  bool containsKey(const QString& key) const { return value(key).has_value(); }
  std::optional<QString> getString(const QString& key) const { return get<QString>(key); }
  std::optional<QStringList> getStringList(const QString& key) const { return get<QStringList>(key); }
  std::optional<bool> getBool(const QString& key) const { return get<bool>(key); }
  std::optional<qint64> getInt(const QString& key) const { return get<qint64>(key); }
  std::optional<double> getDouble(const QString& key) const { return get<double>(key); }
  bool setString(const QString& key, const QString& v) { return setValue(key, v); }
  bool setStringList(const QString& key, const QStringList& v) { return setValue(key, v); }
  bool setBool(const QString& key, bool v) { return setValue(key, v); }
  bool setInt(const QString& key, qint64 v) { return setValue(key, v); }
  bool setDouble(const QString& key, double v) { return setValue(key, v); }
  bool setStringInBackground(const QString& key, const QString& v) { return setValueInBackground(key, v); }

 private:
  template <class T>
  std::optional<T> get(const QString& key) const {
    auto v = value(key);
    if (!v) return std::nullopt;
    if (auto* typed = std::get_if<T>(&*v)) return *typed;
    return std::nullopt;
  }
};

}  // namespace qv

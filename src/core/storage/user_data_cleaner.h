#pragma once
// What belongs to the signed-in user and must not reach the next one: each
// feature's registration names its cached entries (by key or key prefix, in
// either store) and the in-memory state to reset; sign-out runs them all.

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace qv {

class PreferencesStore;
class SecureStore;

class UserDataCleaner {
 public:
  UserDataCleaner(std::shared_ptr<PreferencesStore> preferences, std::shared_ptr<SecureStore> secure);

  void addPreferenceKey(const QString& key);
  void addPreferencePrefix(const QString& prefix);
  void addSecureKey(const QString& key);
  void addSecurePrefix(const QString& prefix);
  // Runs in the order added, once the preferences entries are gone and before
  // the encrypted store is awaited, so in-memory state is reset at once.
  void addResetAction(std::function<void()> action);

  // Removes every named entry and runs every action. A failing step is skipped
  // and the others still run; gives how many failed.
  QCoro::Task<int> run();

  const QStringList& preferenceKeys() const { return preferenceKeys_; }
  const QStringList& preferencePrefixes() const { return preferencePrefixes_; }
  const QStringList& secureKeys() const { return secureKeys_; }
  const QStringList& securePrefixes() const { return securePrefixes_; }

 private:
  std::shared_ptr<PreferencesStore> preferences_;
  std::shared_ptr<SecureStore> secure_;
  QStringList preferenceKeys_, preferencePrefixes_, secureKeys_, securePrefixes_;
  std::vector<std::function<void()>> actions_;
};

}  // namespace qv

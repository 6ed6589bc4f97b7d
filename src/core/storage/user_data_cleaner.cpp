/*
 * Collects what to erase for a user and erases it in one run: preferences entries, then reset
 * actions, then encrypted entries. Each step has its own catch, so a failure adds to the count and
 * the run goes on.
 */
#include "core/storage/user_data_cleaner.h"

#include "core/storage/json_entries.h"
#include "core/storage/preferences_store.h"
#include "core/storage/secure_store.h"

namespace qv {

namespace {
// Refusing empty text matters most for prefixes: every key starts with an empty prefix, so one
// would clear the whole store.
void appendOnce(QStringList& list, const QString& value) {
  if (!value.isEmpty() && !list.contains(value)) list.append(value);
}
}  // namespace

UserDataCleaner::UserDataCleaner(std::shared_ptr<PreferencesStore> preferences, std::shared_ptr<SecureStore> secure)
    : preferences_(std::move(preferences)), secure_(std::move(secure)) {}

void UserDataCleaner::addPreferenceKey(const QString& key) {
  appendOnce(preferenceKeys_, key);
}

void UserDataCleaner::addPreferencePrefix(const QString& prefix) {
  appendOnce(preferencePrefixes_, prefix);
}

void UserDataCleaner::addSecureKey(const QString& key) {
  appendOnce(secureKeys_, key);
}

void UserDataCleaner::addSecurePrefix(const QString& prefix) {
  appendOnce(securePrefixes_, prefix);
}

void UserDataCleaner::addResetAction(std::function<void()> action) {
  // An empty function would throw when called and count as a failure in each run.
  if (action) actions_.push_back(std::move(action));
}

QCoro::Task<int> UserDataCleaner::run() {
  // Copies first: the cleaner may go while the encrypted store is awaited.
  const auto preferences = preferences_;
  // The shared pointer keeps the store alive across the awaits below, even if the cleaner is
  // destroyed.
  const auto secure = secure_;
  const QStringList preferenceKeys = preferenceKeys_, preferencePrefixes = preferencePrefixes_;
  const QStringList secureKeys = secureKeys_, securePrefixes = securePrefixes_;
  const auto actions = actions_;
  int failed = 0;

  if (preferences) {
    for (const QString& key : preferenceKeys) {
      try {
        jsonEntry::remove(*preferences, key);
      } catch (...) {
        ++failed;
      }
    }
    for (const QString& prefix : preferencePrefixes) {
      // A prefix counts as one failure at most: with five matching keys and the third refusing,
      // two are gone, three stay and failed rises by one.
      try {
        jsonEntry::removePrefix(*preferences, prefix);
      } catch (...) {
        ++failed;
      }
    }
  }
  for (const auto& action : actions) {
    try {
      action();
    } catch (...) {
      ++failed;
    }
  }
  if (secure) {
    for (const QString& key : secureKeys) {
      try {
        co_await secure->remove(key);
      } catch (...) {
        ++failed;
      }
    }
    for (const QString& prefix : securePrefixes) {
      try {
        co_await jsonEntry::removePrefix(secure, prefix);
      } catch (...) {
        ++failed;
      }
    }
  }
  co_return failed;
}

}  // namespace qv

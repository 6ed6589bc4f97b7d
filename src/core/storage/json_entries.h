#pragma once
// JSON entries in either store: a key's text read back as an object or a list,
// values written as compact JSON text (insertion order kept), milliseconds stamps,
// and removal by key or by key prefix.
//
// Reading an entry of the wrong kind (a list where an object is expected, text
// that is not JSON) throws json::TypeError; a missing entry reads as none.

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "core/json/json_reader.h"

namespace qv {

class Clock;
class PreferencesStore;
class SecureStore;

namespace jsonEntry {

enum class Shape { object, array };

// The compact text of `value`; invalid UTF-8 in its strings is replaced, never thrown on.
QString compactText(const Json& value);
// `text` as JSON of `shape`; TypeError naming `key` otherwise.
Json fromText(const QString& text, Shape shape, const QString& key);

// The preferences store (synchronous). Writes throw std::runtime_error when the
// store could not save.
std::optional<Json> read(const PreferencesStore& store, const QString& key, Shape shape);
void write(PreferencesStore& store, const QString& key, const Json& value);
// An integer: the clock's time in whole milliseconds since the epoch.
void writeStamp(PreferencesStore& store, const QString& stampKey, const Clock& clock);
void remove(PreferencesStore& store, const QString& key);
// Removes every key that begins with `prefix`; gives how many went.
int removePrefix(PreferencesStore& store, const QString& prefix);

// The encrypted store (asynchronous; every call may throw what the store throws).
QCoro::Task<std::optional<Json>> read(std::shared_ptr<SecureStore> store, QString key, Shape shape);
QCoro::Task<void> write(std::shared_ptr<SecureStore> store, QString key, Json value);
// The stamp as decimal text of milliseconds since the epoch.
QCoro::Task<void> writeStamp(std::shared_ptr<SecureStore> store, QString stampKey, qint64 nowMs);
QCoro::Task<int> removePrefix(std::shared_ptr<SecureStore> store, QString prefix);

}  // namespace jsonEntry
}  // namespace qv

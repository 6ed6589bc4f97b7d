/*
 * Stores JSON as text in the preferences and turns the store's false results into exceptions, so
 * callers need no result checks. A read takes the stored value, insists that it is text and passes
 * it to fromText, which the encrypted store's entries use as well.
 */
#include "core/storage/json_entries.h"

#include <stdexcept>

#include "core/storage/preferences_store.h"
#include "core/time/clock.h"

namespace qv::jsonEntry {

QString compactText(const Json& value) {
  // Indent -1 puts everything on one line, and false leaves non-ASCII characters unescaped.
  return json::toQString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

Json fromText(const QString& text, Shape shape, const QString& key) {
  Json value = json::parse(text.toUtf8());
  // Text that did not parse is neither an object nor an array, so it fails this test too.
  const bool fits = shape == Shape::object ? value.is_object() : value.is_array();
  if (!fits) {
    const char* expected = shape == Shape::object ? "an object" : "a list";
    const std::string found = value.is_discarded() ? "text that is not JSON" : std::string(value.type_name());
    throw json::TypeError("type error: the entry \"" + key.toStdString() + "\" holds " + found + ", expected " +
                          expected);
  }
  return value;
}

std::optional<Json> read(const PreferencesStore& store, const QString& key, Shape shape) {
  const auto value = store.value(key);
  if (!value) return std::nullopt;
  const auto* text = std::get_if<QString>(&*value);
  if (!text) throw json::TypeError("type error: the entry \"" + key.toStdString() + "\" is not text");
  return fromText(*text, shape, key);
}

void write(PreferencesStore& store, const QString& key, const Json& value) {
  if (!store.setString(key, compactText(value)))
    throw std::runtime_error("the preferences store could not save \"" + key.toStdString() + "\"");
}

void writeStamp(PreferencesStore& store, const QString& stampKey, const Clock& clock) {
  if (!store.setInt(stampKey, clock.nowMs()))
    throw std::runtime_error("the preferences store could not save \"" + stampKey.toStdString() + "\"");
}

void remove(PreferencesStore& store, const QString& key) {
  // Asking first makes removal of a missing key a success without a call to the store.
  if (store.containsKey(key) && !store.remove(key))
    throw std::runtime_error("the preferences store could not remove \"" + key.toStdString() + "\"");
}

int removePrefix(PreferencesStore& store, const QString& prefix) {
  int removed = 0;
  // keys() returns its own list, so removing inside the loop is sound. A throw leaves the earlier
  // removals done.
  for (const QString& key : store.keys()) {
    if (!key.startsWith(prefix)) continue;
    remove(store, key);
    ++removed;
  }
  return removed;
}

}  // namespace qv::jsonEntry

#pragma once
// Lenient readers for the backend's JSON records.
//
// The backend sends numbers as text, renames keys between versions and leaves
// fields out; every record reads through these helpers so the rules live in one
// place. Records are held as nlohmann::ordered_json because some rules must tell
// 3 from 3.0 and caches must keep their key order when written back.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace qv {

class Clock;

using Json = nlohmann::ordered_json;

namespace json {

// Parses text without throwing; malformed input gives a discarded value.
Json parse(std::string_view text);
Json parse(const QByteArray& text);
inline Json parse(const char* text) {
  return parse(std::string_view(text));
}
inline Json parse(const std::string& text) {
  return parse(std::string_view(text));
}
bool isUsable(const Json& value);  // false for discarded and null

QString toQString(const std::string& s);
std::string toStd(const QString& s);

// The value under `key` when `obj` is an object holding it and it is not null.
const Json* find(const Json& obj, std::string_view key);
// The first of several alias keys that holds a non-null value.
const Json* firstOf(const Json& obj, std::initializer_list<std::string_view> keys);

// A JSON number, or text that reads as a finite number after trimming.
std::optional<double> numberOrNull(const Json* value);
double numberOrZero(const Json* value);
// Only a JSON number counts (text is refused); reals are truncated toward zero.
// A float cut toward zero when the result fits 64 bits; none for NaN, infinities and
// values beyond the range (converting those would be undefined).
std::optional<qint64> truncatedInteger(double value);
std::optional<qint64> wholeNumber(const Json* value);
// A JSON integer, or a real with no fraction, or integral numeric text.
std::optional<qint64> integerOrNull(const Json* value);

// Text as sent; numbers and flags are turned into their text form
// (3 -> "3", 3.5 -> "3.5", 3.0 -> "3.0", true -> "true"); anything else is none.
std::optional<QString> textOrNull(const Json* value);
QString text(const Json* value, const QString& fallback = {});
// The text form of any value, for messages: text as sent, numbers and flags as
// `text` gives them, "null" when missing or null, lists and objects as compact JSON.
QString displayText(const Json* value);
// Text only when the value is a JSON string.
std::optional<QString> stringOrNull(const Json* value);

// True only for the flag true, the number 1 or the text "true" (text compared
// with `textCase`, untrimmed); stricter than flagOrNull.
bool isTrueOneOrTrueText(const Json* value, Qt::CaseSensitivity textCase = Qt::CaseSensitive);

// true/false, trimmed case-insensitive "true"/"1"/"yes" and "false"/"0"/"no",
// numbers (non-zero is true); anything else is none.
std::optional<bool> flagOrNull(const Json* value);
bool flag(const Json* value, bool fallback);

// True when the value is a JSON integer, false for reals ("3.0") and everything else.
bool isWholeNumber(const Json* value);

// ISO-8601 text, extended ("2024-03-01T10:00:00") or basic ("20240301T100000")
// form, with or without zone and with up to nine fraction digits;
// text without a zone is read as local time.
std::optional<QDateTime> parseIsoDateTime(const QString& text);
// Epoch numbers: below 100,000,000,000 the value is seconds, else milliseconds.
QDateTime fromEpochGuess(double value);
// A date given as ISO text, epoch number or numeric text.
std::optional<QDateTime> dateTimeOrNull(const Json* value);

// ISO text, or an epoch number taken as milliseconds and read as local time;
// numeric text is not an epoch here.
std::optional<QDateTime> dateTimeFromIsoOrEpochMs(const Json* value);
// Epoch numbers whose size is below 1,000,000,000,000 are seconds (times 1000),
// larger ones already milliseconds.
qint64 epochMsFromSecondsOrMs(qint64 value);

// ISO-8601 of a date-time as held: local times without a zone
// ("2024-03-01T10:00:00.000"), all others in UTC with "Z".
std::string isoAsHeld(const QDateTime& value);

// Writers of nullable fields: none becomes JSON null.
inline Json orNull(const std::optional<double>& v) {
  return v ? Json(*v) : Json(nullptr);
}
inline Json orNull(const std::optional<qint64>& v) {
  return v ? Json(*v) : Json(nullptr);
}
inline Json orNull(const std::optional<QString>& v) {
  return v ? Json(toStd(*v)) : Json(nullptr);
}
// Date-times are written as held (see isoAsHeld).
Json orNull(const std::optional<QDateTime>& v);

// Writes a QDateTime as ISO-8601 UTC with milliseconds ("2024-01-02T03:04:05.006Z").
std::string isoUtc(const QDateTime& value);
// Writers of other optional values: the value, or null when absent.
Json isoOrNull(const std::optional<QDateTime>& value);  // ISO text as isoUtc writes it
Json orNull(const std::optional<QStringList>& value);
template <class T>
requires std::is_arithmetic_v<T> Json orNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json();
}

// A JSON integer, or text holding a whole decimal integer ("3"; "3.0" and "x" give none).
std::optional<qint64> integerOrIntegerText(const Json* value);
// An object, or text holding the JSON form of one; anything else gives none.
std::optional<Json> objectOrObjectText(const Json* value);
// A list, or text holding the JSON form of one; anything else gives none.
std::optional<Json> arrayOrArrayText(const Json* value);
// A list whose elements are all strings; anything else gives none.
std::optional<QStringList> stringList(const Json* value);

// Strict reading, for records whose keys must be present with the right type.
// A missing or mistyped value throws TypeError, whose text names the key and the
// expected type; "nullable" readers accept a missing or null value as none.
class TypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
QString requiredString(const Json& obj, std::string_view key);
std::optional<QString> nullableString(const Json& obj, std::string_view key);
bool requiredBool(const Json& obj, std::string_view key);
std::optional<bool> nullableBool(const Json& obj, std::string_view key);
// A JSON integer only (1.0 and "1" throw), within 64 bits.
qint64 requiredInteger(const Json& obj, std::string_view key);
std::optional<qint64> nullableInteger(const Json& obj, std::string_view key);
std::optional<double> nullableNumber(const Json& obj, std::string_view key);
// The array or object under `key`; none (nullptr) when missing or null, TypeError
// for any other type.
const Json* nullableArray(const Json& obj, std::string_view key);
const Json& requiredArray(const Json& obj, std::string_view key);
const Json* nullableObject(const Json& obj, std::string_view key);
// Throws TypeError unless `value` is an object; `what` names it in the error.
const Json& requireObject(const Json& value, std::string_view what);
// Required ISO-8601 text; unparseable text throws TypeError too.
QDateTime requiredIsoDate(const Json& obj, std::string_view key);
std::optional<QDateTime> nullableIsoDate(const Json& obj, std::string_view key);

// A JSON number, integer or real (text throws).
double requiredNumber(const Json& obj, std::string_view key);

// Arrays of one kind: every element must be of that kind, else TypeError naming
// the key and the index ("items[2]").
QStringList stringArray(const Json& array, std::string_view key);
QList<double> numberArray(const Json& array, std::string_view key);
QList<qint64> integerArray(const Json& array, std::string_view key);
// Arrays of one record: `read` (a record's fromJson) turns each element; the
// first element it refuses fails the whole list.
template <class Read>
auto recordArray(const Json& array, Read&& read) {
  QList<std::decay_t<std::invoke_result_t<Read&, const Json&>>> out;
  out.reserve(static_cast<qsizetype>(array.size()));
  for (const Json& element : array) out.append(read(element));
  return out;
}

// The defaulted policy: a missing or null value gives the fallback, a value of
// the wrong kind throws TypeError naming the key. An integer is a JSON integer
// only (3.0 and "3" throw); a number is any JSON number; text only a JSON string.
QString stringOr(const Json& obj, std::string_view key, const QString& fallback = {});
double numberOr(const Json& obj, std::string_view key, double fallback = 0);
qint64 integerOr(const Json& obj, std::string_view key, qint64 fallback = 0);
bool boolOr(const Json& obj, std::string_view key, bool fallback = false);
// The array or object under `key`, an empty one when missing or null.
const Json& arrayOrEmpty(const Json& obj, std::string_view key);
const Json& objectOrEmpty(const Json& obj, std::string_view key);

// A date that reads as `clock`'s now when missing, null, not text or not ISO-8601.
QDateTime isoDateOrNow(const Json& obj, std::string_view key, const Clock& clock);

// Body-shape pickers for answers that come as a bare list or wrapped in an object.
// The body when it is an array, else the array under the first of `keys` that
// holds one; an empty array when none does.
const Json& arrayBodyOrEmpty(const Json& body, std::initializer_list<std::string_view> keys);
// The same, throwing TypeError when neither the body nor a key holds an array.
const Json& requiredArrayBody(const Json& body, std::initializer_list<std::string_view> keys);
// The array (object) under the first of `keys`, in order, that holds one; none
// when none does. Other kinds under a key are passed over.
const Json* firstArrayOf(const Json& obj, std::initializer_list<std::string_view> keys);
const Json* firstObjectOf(const Json& obj, std::initializer_list<std::string_view> keys);

// Total order of numbers for sorting: -0.0 comes before 0.0 and NaN after every
// other number (and equals itself). Negative, zero or positive like strcmp.
int compareNumbers(double a, double b);
inline bool numberLess(double a, double b) {
  return compareNumbers(a, b) < 0;
}

// Enumerations read through one table of names.
enum class NameMatch {
  exact,      // the text equals the name
  upperCase,  // the text and the name are equal once both are upper-cased
  lowerCase,  // the text and the name are equal once both are lower-cased
};
bool namesMatch(std::string_view name, const QString& text, NameMatch match);

template <class E, std::size_t N>
struct EnumTable {
  std::string_view typeName;
  std::array<std::pair<E, std::string_view>, N> names;

  // The value whose name matches `text`, else the fallback.
  E parse(const QString& text, NameMatch match, E fallback) const {
    for (const auto& [value, name] : names)
      if (namesMatch(name, text, match)) return value;
    return fallback;
  }
  // Text values only; anything else (a number, null, a missing key) gives the fallback.
  E parse(const Json* value, NameMatch match, E fallback) const {
    if (!value || !value->is_string()) return fallback;
    return parse(toQString(value->get_ref<const std::string&>()), match, fallback);
  }
  QString name(E value) const {
    for (const auto& [v, n] : names)
      if (v == value) return QString::fromLatin1(n.data(), static_cast<qsizetype>(n.size()));
    return {};
  }
  // "TypeName.value", the enumeration's text form.
  QString text(E value) const {
    return QString::fromLatin1(typeName.data(), static_cast<qsizetype>(typeName.size())) + u'.' + name(value);
  }
};

// enumTable<WalletType>("WalletType", {{WalletType::FIAT, "FIAT"}, {WalletType::SPOT, "SPOT"}})
template <class E, std::size_t N>
constexpr EnumTable<E, N> enumTable(std::string_view typeName, const std::pair<E, std::string_view> (&names)[N]) {
  EnumTable<E, N> table{typeName, {}};
  for (std::size_t i = 0; i < N; ++i) table.names[i] = names[i];
  return table;
}

}  // namespace json
}  // namespace qv

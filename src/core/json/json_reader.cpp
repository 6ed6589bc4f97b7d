/*
 * Reads values out of parsed JSON, converting text, numbers and dates on the way. Lenient readers
 * take the pointer that find or firstOf gives, where null stands for a missing value, and answer
 * none for what they cannot read. Strict readers take an object and a key and throw a TypeError
 * naming the key. Fallback readers such as stringOr and arrayOrEmpty rest on the strict ones, so
 * their fallback covers a missing or null value but not a wrong type. A returned Json pointer or
 * reference points into the caller's document or a static empty container, so the document must
 * outlive it.
 */
#include "core/json/json_reader.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/json/wire_reader.h"
#include "core/time/clock.h"

namespace qv::json {

// Text nested deeper than wire::kMaxJsonDepth reads as malformed: records, copies
// and destructors recurse once per level and must never meet it.
Json parse(std::string_view text) {
  // The depth is checked on the raw text, before any tree exists. The discarded value is also what
  // malformed text gives below, so callers need one test for both.
  if (wire::nestsDeeperThan(text)) return Json(Json::value_t::discarded);
  return Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
}

Json parse(const QByteArray& text) {
  return parse(std::string_view(text.constData(), static_cast<size_t>(text.size())));
}

// The text "null" parses correctly yet is not usable, while an empty object or array is.
bool isUsable(const Json& value) {
  return !value.is_discarded() && !value.is_null();
}

QString toQString(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string toStd(const QString& s) {
  return s.toStdString();
}

// A key holding null counts as missing, and anything but an object, a discarded value included,
// has no keys.
const Json* find(const Json& obj, std::string_view key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return nullptr;
  return &*it;
}

// The order of the keys is their priority. With keys "a" and "b", {"a": null, "b": 0} gives the 0;
// a value of an unexpected type still wins over later keys, since only missing and null are
// skipped.
const Json* firstOf(const Json& obj, std::initializer_list<std::string_view> keys) {
  for (auto key : keys) {
    if (const Json* v = find(obj, key)) return v;
  }
  return nullptr;
}

// Number text counts as a number: " 12.5 " gives 12.5. Empty text, booleans and containers give
// none, and so does text that converts to an infinity or NaN.
std::optional<double> numberOrNull(const Json* value) {
  if (!value) return std::nullopt;
  if (value->is_number()) {
    const double d = value->get<double>();
    return std::isfinite(d) ? std::optional(d) : std::nullopt;
  }
  if (value->is_string()) {
    const QString t = toQString(value->get_ref<const std::string&>()).trimmed();
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (ok && std::isfinite(d)) return d;
  }
  return std::nullopt;
}

double numberOrZero(const Json* value) {
  return numberOrNull(value).value_or(0.0);
}

std::optional<qint64> truncatedInteger(double value) {
  // 2^63 is exact as a double; every double below it truncates into range.
  constexpr double kLimit = 9'223'372'036'854'775'808.0;
  // The bounds differ because -2^63 fits a qint64 and 2^63 does not. Casting a double outside the
  // range is undefined behaviour, so this test must come before the cast.
  if (!std::isfinite(value) || value >= kLimit || value < -kLimit) return std::nullopt;
  return static_cast<qint64>(std::trunc(value));
}

// Cuts a fraction off, so 3.9 gives 3, and takes no text. integerOrNull is the opposite on both
// counts: it refuses 3.9 and accepts "3".
std::optional<qint64> wholeNumber(const Json* value) {
  if (!value || !value->is_number()) return std::nullopt;
  // Integers are read directly, since a double holds them exactly only up to 2^53.
  if (value->is_number_integer()) return value->get<qint64>();
  return truncatedInteger(value->get<double>());
}

std::optional<qint64> integerOrNull(const Json* value) {
  if (!value) return std::nullopt;
  if (value->is_number_integer()) return value->get<qint64>();
  const auto d = numberOrNull(value);
  // A value with a fraction is refused, not rounded: 5.0 and "5.0" give 5, 5.5 gives none.
  if (!d || std::trunc(*d) != *d) return std::nullopt;
  return truncatedInteger(*d);
}

// Scalars become text; null, objects and arrays give none. A float keeps its form, so 1.0 reads
// "1.0", not "1".
std::optional<QString> textOrNull(const Json* value) {
  if (!value) return std::nullopt;
  if (value->is_string()) return toQString(value->get_ref<const std::string&>());
  if (value->is_number_integer()) return QString::number(value->get<qint64>());
  if (value->is_number_float()) {
    // nlohmann writes the shortest text that reads back to the same double.
    const std::string dumped = value->dump();
    return toQString(dumped);
  }
  if (value->is_boolean()) return value->get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
  return std::nullopt;
}

QString text(const Json* value, const QString& fallback) {
  return textOrNull(value).value_or(fallback);
}

// Total, unlike textOrNull: a missing value reads "null" and a container becomes its compact JSON
// text.
QString displayText(const Json* value) {
  if (!value || value->is_null()) return QStringLiteral("null");
  if (auto t = textOrNull(value)) return *t;
  return toQString(value->dump());
}

std::optional<QString> stringOrNull(const Json* value) {
  if (!value || !value->is_string()) return std::nullopt;
  return toQString(value->get_ref<const std::string&>());
}

// A number is true unless it is zero, but text must be one of the listed words: the number 2 is
// true, the text "2" gives none, and " Yes " is true after trimming and lowering.
std::optional<bool> flagOrNull(const Json* value) {
  if (!value) return std::nullopt;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) return value->get<double>() != 0.0;
  if (value->is_string()) {
    const QString t = toQString(value->get_ref<const std::string&>()).trimmed().toLower();
    if (t == u"true" || t == u"1" || t == u"yes") return true;
    if (t == u"false" || t == u"0" || t == u"no") return false;
  }
  return std::nullopt;
}

// Stricter than flagOrNull: only the number 1 is true, so 2 is false, and text must be exactly
// "true", untrimmed, with letter case as the caller chooses.
bool isTrueOneOrTrueText(const Json* value, Qt::CaseSensitivity textCase) {
  if (!value) return false;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) return value->get<double>() == 1.0;
  if (value->is_string()) {
    return toQString(value->get_ref<const std::string&>()).compare(u"true", textCase) == 0;
  }
  return false;
}

bool flag(const Json* value, bool fallback) {
  return flagOrNull(value).value_or(fallback);
}

// Tests the stored type, not the value: 3.0 is a float and gives false.
bool isWholeNumber(const Json* value) {
  return value && value->is_number_integer();
}

std::optional<QDateTime> parseIsoDateTime(const QString& raw) {
  const QString text = raw.trimmed();
  if (text.isEmpty()) return std::nullopt;
  // Qt accepts at most three fraction digits; cut longer fractions to milliseconds.
  static const QRegularExpression longFraction(QStringLiteral(R"((\.\d{3})\d+)"));
  // The text is rewritten step by step into the form Qt reads. The fraction goes first: ".123456Z"
  // becomes ".123Z".
  QString normalised = text;
  normalised.replace(longFraction, QStringLiteral("\\1"));
  // In "2024-03-01 10:00:00" the date fills positions 0 to 9, so position 10 is the separator.
  if (normalised.size() > 10 && normalised.at(10) == u' ') normalised[10] = u'T';
  // Basic form ("20240301T100000Z") is rewritten into the extended form Qt reads.
  static const QRegularExpression basicForm(QStringLiteral(
      R"(^([+-]?\d{4})(\d{2})(\d{2})(?:T(\d{2})(?:(\d{2})(?:(\d{2})([.,]\d+)?)?)?)?(Z|[+-]\d{2}(?::?\d{2})?)?$)"));
  // Groups 1 to 3 are the date, 4 to 6 the time, 7 the fraction and 8 the zone. Missing minutes
  // and seconds become "00": "20240301T10Z" turns into "2024-03-01T10:00:00Z".
  if (const auto m = basicForm.match(normalised); m.hasMatch()) {
    QString extended = m.captured(1) + u'-' + m.captured(2) + u'-' + m.captured(3);
    if (m.capturedLength(4) > 0) {
      extended += u'T' + m.captured(4) + u':' + (m.capturedLength(5) ? m.captured(5) : QStringLiteral("00")) + u':' +
                  (m.capturedLength(6) ? m.captured(6) : QStringLiteral("00")) + m.captured(7).replace(u',', u'.');
    }
    QString zone = m.captured(8);
    // Only a zone such as "+0530" is five characters long, and it becomes "+05:30"; "Z", "+05" and
    // "+05:30" need no change.
    if (zone.size() == 5) zone.insert(3, u':');
    normalised = extended + zone;
  }
  // Text without a zone gives a local time. An impossible date, such as month 13, stays invalid in
  // both attempts and ends as none.
  QDateTime dt = QDateTime::fromString(normalised, Qt::ISODateWithMs);
  if (!dt.isValid()) dt = QDateTime::fromString(normalised, Qt::ISODate);
  if (!dt.isValid()) return std::nullopt;
  return dt;
}

QDateTime fromEpochGuess(double value) {
  const auto v = truncatedInteger(value);
  if (!v) return {};
  // Magnitudes below 10^11 are seconds, the rest milliseconds: 1,700,000,000 is multiplied by
  // 1000, 1,700,000,000,000 is kept. The product stays under 10^14 and cannot overflow.
  const qint64 ms = *v > -100'000'000'000LL && *v < 100'000'000'000LL ? *v * 1000 : *v;
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// Accepts epoch numbers, epoch numbers as text, and ISO text.
std::optional<QDateTime> dateTimeOrNull(const Json* value) {
  if (!value) return std::nullopt;
  if (value->is_number()) {
    const double d = value->get<double>();
    const QDateTime dt = fromEpochGuess(d);
    return dt.isValid() ? std::optional(dt) : std::nullopt;
  }
  if (value->is_string()) {
    const QString t = toQString(value->get_ref<const std::string&>()).trimmed();
    bool ok = false;
    // The number test runs before the ISO one, so text made only of digits is taken as an epoch
    // value: "1700000000" is read as seconds.
    const double d = t.toDouble(&ok);
    if (ok && std::isfinite(d)) {
      const QDateTime dt = fromEpochGuess(d);
      return dt.isValid() ? std::optional(dt) : std::nullopt;
    }
    return parseIsoDateTime(t);
  }
  return std::nullopt;
}

// Numbers are milliseconds here whatever their size, with no guess at seconds, and the result is
// in local time where fromEpochGuess gives UTC. Number text is not taken as an epoch value; it
// goes to the ISO parser.
std::optional<QDateTime> dateTimeFromIsoOrEpochMs(const Json* value) {
  if (!value) return std::nullopt;
  if (value->is_string()) return parseIsoDateTime(toQString(value->get_ref<const std::string&>()));
  if (value->is_number()) {
    if (value->is_number_integer()) return QDateTime::fromMSecsSinceEpoch(value->get<qint64>());
    const auto ms = truncatedInteger(value->get<double>());
    if (!ms) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*ms);
  }
  return std::nullopt;
}

// The limit is 10^12, ten times that of fromEpochGuess: 500,000,000,000 is seconds here but
// milliseconds there. Keep the two apart when swapping one for the other.
qint64 epochMsFromSecondsOrMs(qint64 value) {
  return value > -1'000'000'000'000LL && value < 1'000'000'000'000LL ? value * 1000 : value;
}

// A local time is written as it stands, with no zone mark, so parseIsoDateTime reads it back as
// local; other times are converted to UTC and end in "Z".
std::string isoAsHeld(const QDateTime& value) {
  if (value.timeSpec() == Qt::LocalTime) return value.toString(Qt::ISODateWithMs).toStdString();
  return isoUtc(value);
}

Json orNull(const std::optional<QDateTime>& v) {
  return v ? Json(isoAsHeld(*v)) : Json(nullptr);
}

std::string isoUtc(const QDateTime& value) {
  return value.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

// Differs from orNull for a local time, which is converted to UTC here.
Json isoOrNull(const std::optional<QDateTime>& value) {
  return value ? Json(isoUtc(*value)) : Json();
}

// None becomes JSON null and an empty list becomes [], so the two stay distinct.
Json orNull(const std::optional<QStringList>& value) {
  if (!value) return Json();
  Json list = Json::array();
  for (const QString& s : *value) list.push_back(toStd(s));
  return list;
}

// Text is parsed as a 64-bit integer without passing through a double, so large values keep every
// digit. " 42 " gives 42; "42.0" and text beyond the range give none.
std::optional<qint64> integerOrIntegerText(const Json* value) {
  if (!value) return std::nullopt;
  if (value->is_number_integer()) return value->get<qint64>();
  if (!value->is_string()) return std::nullopt;
  bool ok = false;
  const qint64 n = toQString(value->get_ref<const std::string&>()).trimmed().toLongLong(&ok);
  return ok ? std::optional(n) : std::nullopt;
}

namespace {
// Takes the container itself or text that parses to one, and returns a copy. The text must hold
// the wanted kind: "[1]" gives none when an object is asked for. Only one level of text is
// unwrapped, and parse's depth limit applies to it.
std::optional<Json> containerOrText(const Json* value, bool wantObject) {
  if (!value) return std::nullopt;
  auto fits = [&](const Json& v) { return wantObject ? v.is_object() : v.is_array(); };
  if (fits(*value)) return *value;
  if (value->is_string()) {
    Json parsed = parse(value->get_ref<const std::string&>());
    if (!parsed.is_discarded() && fits(parsed)) return parsed;
  }
  return std::nullopt;
}

// Builds messages such as: type error: "age" holds string, expected integer. A missing key reads
// "nothing", a null one "null". As it never returns, callers may dereference their pointer right
// after the check.
[[noreturn]] void typeError(std::string_view key, std::string_view expected, const Json* found) {
  std::string got = found ? found->type_name() : "nothing";
  throw TypeError("type error: \"" + std::string(key) + "\" holds " + got + ", expected " + std::string(expected));
}

// Unlike find, it returns a null value as present, which lets each reader decide what null means,
// and it throws when obj is not an object.
const Json* present(const Json& obj, std::string_view key) {
  if (!obj.is_object()) throw TypeError("type error: expected an object holding \"" + std::string(key) + "\"");
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}
}  // namespace

std::optional<Json> objectOrObjectText(const Json* value) {
  return containerOrText(value, true);
}
std::optional<Json> arrayOrArrayText(const Json* value) {
  return containerOrText(value, false);
}

// A single element that is not text makes the whole result none; stringArray throws in that case.
std::optional<QStringList> stringList(const Json* value) {
  if (!value || !value->is_array()) return std::nullopt;
  QStringList out;
  for (const Json& e : *value) {
    if (!e.is_string()) return std::nullopt;
    out.append(toQString(e.get_ref<const std::string&>()));
  }
  return out;
}

// Empty text passes; only a missing key, null or another type throws.
QString requiredString(const Json& obj, std::string_view key) {
  const Json* v = present(obj, key);
  if (!v || !v->is_string()) typeError(key, "text", v);
  return toQString(v->get_ref<const std::string&>());
}

// Missing and null both give none, but a value of another type throws instead of passing for
// absent.
std::optional<QString> nullableString(const Json& obj, std::string_view key) {
  const Json* v = present(obj, key);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_string()) typeError(key, "text or null", v);
  return toQString(v->get_ref<const std::string&>());
}

bool requiredBool(const Json& obj, std::string_view key) {
  const Json* v = present(obj, key);
  if (!v || !v->is_boolean()) typeError(key, "boolean", v);
  return v->get<bool>();
}

std::optional<bool> nullableBool(const Json& obj, std::string_view key) {
  const Json* v = present(obj, key);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_boolean()) typeError(key, "boolean or null", v);
  return v->get<bool>();
}

namespace {
// An unsigned JSON integer above the signed range would wrap to a negative number.
qint64 signedInteger(const Json& v, std::string_view key) {
  // The parser stores non-negative integers as unsigned, so ordinary values such as 5 reach this
  // comparison too. Negative ones are stored signed and already fit.
  if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
    throw TypeError("type error: \"" + std::string(key) + "\" holds an integer beyond 64 bits");
  return v.get<qint64>();
}
}  // namespace

// The stored type decides, so 3.0 throws although its value is whole.
qint64 requiredInteger(const Json& obj, std::string_view key) {
  const Json* v = present(obj, key);
  if (!v || !v->is_number_integer()) typeError(key, "integer", v);
  return signedInteger(*v, key);
}

std::optional<qint64> nullableInteger(const Json& obj, std::string_view key) {
  const Json* v = present(obj, key);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_number_integer()) typeError(key, "integer or null", v);
  return signedInteger(*v, key);
}

std::optional<double> nullableNumber(const Json& obj, std::string_view key) {
  const Json* v = present(obj, key);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_number()) typeError(key, "number or null", v);
  return v->get<double>();
}

// Null means missing or null; an empty array gives a valid pointer.
const Json* nullableArray(const Json& obj, std::string_view key) {
  const Json* v = present(obj, key);
  if (!v || v->is_null()) return nullptr;
  if (!v->is_array()) typeError(key, "array or null", v);
  return v;
}

const Json& requiredArray(const Json& obj, std::string_view key) {
  const Json* v = present(obj, key);
  if (!v || !v->is_array()) typeError(key, "array", v);
  return *v;
}

const Json* nullableObject(const Json& obj, std::string_view key) {
  const Json* v = present(obj, key);
  if (!v || v->is_null()) return nullptr;
  if (!v->is_object()) typeError(key, "object or null", v);
  return v;
}

// `what` stands in the message where other readers put a key, since the value is checked by
// itself.
const Json& requireObject(const Json& value, std::string_view what) {
  if (!value.is_object()) typeError(what, "object", &value);
  return value;
}

// Empty or unreadable text throws, as parseIsoDateTime gives none for it.
QDateTime requiredIsoDate(const Json& obj, std::string_view key) {
  const QString t = requiredString(obj, key);
  auto dt = parseIsoDateTime(t);
  if (!dt) throw TypeError("invalid date under \"" + std::string(key) + "\": " + t.toStdString());
  return *dt;
}

// Only a missing or null value gives none; empty text is present and throws.
std::optional<QDateTime> nullableIsoDate(const Json& obj, std::string_view key) {
  const auto t = nullableString(obj, key);
  if (!t) return std::nullopt;
  auto dt = parseIsoDateTime(*t);
  if (!dt) throw TypeError("invalid date under \"" + std::string(key) + "\": " + t->toStdString());
  return dt;
}

double requiredNumber(const Json& obj, std::string_view key) {
  const Json* v = present(obj, key);
  if (!v || !v->is_number()) typeError(key, "number", v);
  return v->get<double>();
}

namespace {
// Gives names such as tags[2], so an error points at the element and not just at the array.
std::string elementKey(std::string_view key, std::size_t index) {
  return std::string(key) + "[" + std::to_string(index) + "]";
}
}  // namespace

// `key` serves only the error messages; the array is passed in directly.
QStringList stringArray(const Json& array, std::string_view key) {
  if (!array.is_array()) typeError(key, "array", &array);
  QStringList out;
  out.reserve(static_cast<qsizetype>(array.size()));
  for (std::size_t i = 0; i < array.size(); ++i) {
    if (!array[i].is_string()) typeError(elementKey(key, i), "string", &array[i]);
    out.append(toQString(array[i].get_ref<const std::string&>()));
  }
  return out;
}

QList<double> numberArray(const Json& array, std::string_view key) {
  if (!array.is_array()) typeError(key, "array", &array);
  QList<double> out;
  out.reserve(static_cast<qsizetype>(array.size()));
  for (std::size_t i = 0; i < array.size(); ++i) {
    if (!array[i].is_number()) typeError(elementKey(key, i), "number", &array[i]);
    out.append(array[i].get<double>());
  }
  return out;
}

QList<qint64> integerArray(const Json& array, std::string_view key) {
  if (!array.is_array()) typeError(key, "array", &array);
  QList<qint64> out;
  out.reserve(static_cast<qsizetype>(array.size()));
  for (std::size_t i = 0; i < array.size(); ++i) {
    // Built before the type check because signedInteger needs it as well: an element out of range
    // is also reported by its index.
    const std::string where = elementKey(key, i);
    if (!array[i].is_number_integer()) typeError(where, "integer", &array[i]);
    out.append(signedInteger(array[i], where));
  }
  return out;
}

// Empty text is a value, so it is returned and not replaced by the fallback.
QString stringOr(const Json& obj, std::string_view key, const QString& fallback) {
  return nullableString(obj, key).value_or(fallback);
}

double numberOr(const Json& obj, std::string_view key, double fallback) {
  return nullableNumber(obj, key).value_or(fallback);
}

qint64 integerOr(const Json& obj, std::string_view key, qint64 fallback) {
  return nullableInteger(obj, key).value_or(fallback);
}

bool boolOr(const Json& obj, std::string_view key, bool fallback) {
  return nullableBool(obj, key).value_or(fallback);
}

const Json& arrayOrEmpty(const Json& obj, std::string_view key) {
  // Static because a reference to it is returned; a local value would be gone by then.
  static const Json empty = Json::array();
  const Json* v = nullableArray(obj, key);
  return v ? *v : empty;
}

const Json& objectOrEmpty(const Json& obj, std::string_view key) {
  static const Json empty = Json::object();
  const Json* v = nullableObject(obj, key);
  return v ? *v : empty;
}

// Fully lenient: a missing key, another type and an unreadable date all give the clock's time, and
// obj need not be an object.
QDateTime isoDateOrNow(const Json& obj, std::string_view key, const Clock& clock) {
  const Json* v = find(obj, key);
  if (v && v->is_string()) {
    if (auto date = parseIsoDateTime(toQString(v->get_ref<const std::string&>()))) return *date;
  }
  return clock.now();
}

namespace {
// Skips values of another kind, where firstOf would stop at them. Looking for an array under
// "data" and "items", {"data": {}, "items": [1]} gives [1].
const Json* firstOfKind(const Json& obj, std::initializer_list<std::string_view> keys, Json::value_t kind) {
  if (!obj.is_object()) return nullptr;
  for (std::string_view key : keys) {
    auto it = obj.find(key);
    if (it != obj.end() && it->type() == kind) return &*it;
  }
  return nullptr;
}
}  // namespace

const Json* firstArrayOf(const Json& obj, std::initializer_list<std::string_view> keys) {
  return firstOfKind(obj, keys, Json::value_t::array);
}

const Json* firstObjectOf(const Json& obj, std::initializer_list<std::string_view> keys) {
  return firstOfKind(obj, keys, Json::value_t::object);
}

// Accepts a bare array or one wrapped in an object. A body with no array under the keys gives an
// empty list, so the caller cannot tell it from an answer with no entries; requiredArrayBody
// throws there.
const Json& arrayBodyOrEmpty(const Json& body, std::initializer_list<std::string_view> keys) {
  static const Json empty = Json::array();
  if (body.is_array()) return body;
  const Json* list = firstArrayOf(body, keys);
  return list ? *list : empty;
}

const Json& requiredArrayBody(const Json& body, std::initializer_list<std::string_view> keys) {
  if (body.is_array()) return body;
  if (const Json* list = firstArrayOf(body, keys)) return *list;
  std::string names;
  // The first name gets no comma: keys data and items give "data", "items", each in quotes.
  for (std::string_view key : keys) names += (names.empty() ? "\"" : ", \"") + std::string(key) + "\"";
  throw TypeError("type error: the answer is " + std::string(body.type_name()) +
                  ", expected an array or an object with an array under " +
                  (names.empty() ? std::string("a key") : names));
}

int compareNumbers(double a, double b) {
  const bool aNaN = std::isnan(a), bNaN = std::isnan(b);
  // NaN comes after every number and equals itself, which gives sorting a consistent order; with
  // plain < a NaN would seem equal to everything.
  if (aNaN || bNaN) return aNaN == bNaN ? 0 : (aNaN ? 1 : -1);
  if (a < b) return -1;
  if (a > b) return 1;
  // For a = -0.0 and b = 0.0 this is 0 - 1 = -1; for equal signs it is 0.
  if (a == 0 && b == 0) return int(std::signbit(b)) - int(std::signbit(a));  // -0.0 before 0.0
  return 0;
}

bool namesMatch(std::string_view name, const QString& text, NameMatch match) {
  // Reads one character per byte, so a name in UTF-8 matches only if it is plain ASCII.
  const QString n = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
  switch (match) {
    case NameMatch::exact:
      return n == text;
    case NameMatch::upperCase:
      // Both sides are converted, so neither the name nor the text has to be in a given case.
      return n.toUpper() == text.toUpper();
    case NameMatch::lowerCase:
      return n.toLower() == text.toLower();
  }
  return false;
}

}  // namespace qv::json

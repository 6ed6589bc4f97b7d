#include "core/json/json_reader.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/json/wire_reader.h"

namespace qv::json {

// Text nested deeper than wire::kMaxJsonDepth reads as malformed: records, copies
// and destructors recurse once per level and must never meet it.
Json parse(std::string_view text) {
  if (wire::nestsDeeperThan(text)) return Json(Json::value_t::discarded);
  return Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
}

Json parse(const QByteArray& text) {
  return parse(std::string_view(text.constData(), static_cast<size_t>(text.size())));
}

bool isUsable(const Json& value) {
  return !value.is_discarded() && !value.is_null();
}

QString toQString(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string toStd(const QString& s) {
  return s.toStdString();
}

const Json* find(const Json& obj, std::string_view key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return nullptr;
  return &*it;
}

const Json* firstOf(const Json& obj, std::initializer_list<std::string_view> keys) {
  for (auto key : keys) {
    if (const Json* v = find(obj, key)) return v;
  }
  return nullptr;
}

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
  if (!std::isfinite(value) || value >= kLimit || value < -kLimit) return std::nullopt;
  return static_cast<qint64>(std::trunc(value));
}

std::optional<qint64> wholeNumber(const Json* value) {
  if (!value || !value->is_number()) return std::nullopt;
  if (value->is_number_integer()) return value->get<qint64>();
  return truncatedInteger(value->get<double>());
}

std::optional<qint64> integerOrNull(const Json* value) {
  if (!value) return std::nullopt;
  if (value->is_number_integer()) return value->get<qint64>();
  const auto d = numberOrNull(value);
  if (!d || std::trunc(*d) != *d) return std::nullopt;
  return truncatedInteger(*d);
}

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

QString displayText(const Json* value) {
  if (!value || value->is_null()) return QStringLiteral("null");
  if (auto t = textOrNull(value)) return *t;
  return toQString(value->dump());
}

std::optional<QString> stringOrNull(const Json* value) {
  if (!value || !value->is_string()) return std::nullopt;
  return toQString(value->get_ref<const std::string&>());
}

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

bool isWholeNumber(const Json* value) {
  return value && value->is_number_integer();
}

std::optional<QDateTime> parseIsoDateTime(const QString& raw) {
  const QString text = raw.trimmed();
  if (text.isEmpty()) return std::nullopt;
  // Qt accepts at most three fraction digits; cut longer fractions to milliseconds.
  static const QRegularExpression longFraction(QStringLiteral(R"((\.\d{3})\d+)"));
  QString normalised = text;
  normalised.replace(longFraction, QStringLiteral("\\1"));
  if (normalised.size() > 10 && normalised.at(10) == u' ') normalised[10] = u'T';
  // Basic form ("20240301T100000Z") is rewritten into the extended form Qt reads.
  static const QRegularExpression basicForm(QStringLiteral(
      R"(^([+-]?\d{4})(\d{2})(\d{2})(?:T(\d{2})(?:(\d{2})(?:(\d{2})([.,]\d+)?)?)?)?(Z|[+-]\d{2}(?::?\d{2})?)?$)"));
  if (const auto m = basicForm.match(normalised); m.hasMatch()) {
    QString extended = m.captured(1) + u'-' + m.captured(2) + u'-' + m.captured(3);
    if (m.capturedLength(4) > 0) {
      extended += u'T' + m.captured(4) + u':' + (m.capturedLength(5) ? m.captured(5) : QStringLiteral("00")) + u':' +
                  (m.capturedLength(6) ? m.captured(6) : QStringLiteral("00")) + m.captured(7).replace(u',', u'.');
    }
    QString zone = m.captured(8);
    if (zone.size() == 5) zone.insert(3, u':');
    normalised = extended + zone;
  }
  QDateTime dt = QDateTime::fromString(normalised, Qt::ISODateWithMs);
  if (!dt.isValid()) dt = QDateTime::fromString(normalised, Qt::ISODate);
  if (!dt.isValid()) return std::nullopt;
  return dt;
}

QDateTime fromEpochGuess(double value) {
  const auto v = truncatedInteger(value);
  if (!v) return {};
  const qint64 ms = *v > -100'000'000'000LL && *v < 100'000'000'000LL ? *v * 1000 : *v;
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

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
    const double d = t.toDouble(&ok);
    if (ok && std::isfinite(d)) {
      const QDateTime dt = fromEpochGuess(d);
      return dt.isValid() ? std::optional(dt) : std::nullopt;
    }
    return parseIsoDateTime(t);
  }
  return std::nullopt;
}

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

qint64 epochMsFromSecondsOrMs(qint64 value) {
  return value > -1'000'000'000'000LL && value < 1'000'000'000'000LL ? value * 1000 : value;
}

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

Json isoOrNull(const std::optional<QDateTime>& value) {
  return value ? Json(isoUtc(*value)) : Json();
}

Json orNull(const std::optional<QStringList>& value) {
  if (!value) return Json();
  Json list = Json::array();
  for (const QString& s : *value) list.push_back(toStd(s));
  return list;
}

std::optional<qint64> integerOrIntegerText(const Json* value) {
  if (!value) return std::nullopt;
  if (value->is_number_integer()) return value->get<qint64>();
  if (!value->is_string()) return std::nullopt;
  bool ok = false;
  const qint64 n = toQString(value->get_ref<const std::string&>()).trimmed().toLongLong(&ok);
  return ok ? std::optional(n) : std::nullopt;
}

namespace {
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

[[noreturn]] void typeError(std::string_view key, std::string_view expected, const Json* found) {
  std::string got = found ? found->type_name() : "nothing";
  throw TypeError("type error: \"" + std::string(key) + "\" holds " + got + ", expected " + std::string(expected));
}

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

std::optional<QStringList> stringList(const Json* value) {
  if (!value || !value->is_array()) return std::nullopt;
  QStringList out;
  for (const Json& e : *value) {
    if (!e.is_string()) return std::nullopt;
    out.append(toQString(e.get_ref<const std::string&>()));
  }
  return out;
}

QString requiredString(const Json& obj, std::string_view key) {
  const Json* v = present(obj, key);
  if (!v || !v->is_string()) typeError(key, "text", v);
  return toQString(v->get_ref<const std::string&>());
}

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
  if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
    throw TypeError("type error: \"" + std::string(key) + "\" holds an integer beyond 64 bits");
  return v.get<qint64>();
}
}  // namespace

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

const Json& requireObject(const Json& value, std::string_view what) {
  if (!value.is_object()) typeError(what, "object", &value);
  return value;
}

QDateTime requiredIsoDate(const Json& obj, std::string_view key) {
  const QString t = requiredString(obj, key);
  auto dt = parseIsoDateTime(t);
  if (!dt) throw TypeError("invalid date under \"" + std::string(key) + "\": " + t.toStdString());
  return *dt;
}

std::optional<QDateTime> nullableIsoDate(const Json& obj, std::string_view key) {
  const auto t = nullableString(obj, key);
  if (!t) return std::nullopt;
  auto dt = parseIsoDateTime(*t);
  if (!dt) throw TypeError("invalid date under \"" + std::string(key) + "\": " + t->toStdString());
  return dt;
}

}  // namespace qv::json

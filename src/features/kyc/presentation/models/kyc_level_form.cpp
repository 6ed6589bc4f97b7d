/*
 * Holds what the user enters for one level's form and turns it into the submitted payload. Typed
 * text sits in texts_, while choices, dates, flags, file URLs and identity maps sit in values_;
 * both are keyed by field id, with sections flattened. Submitting collects the visible fields,
 * checks the required ones and only then calls the repository. Uploads put the returned URL into
 * values_ through setValue. The form can disappear during any wait, so the coroutines check that
 * it still exists before touching members.
 */
#include "features/kyc/presentation/models/kyc_level_form.h"

#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <cmath>

namespace qv {

namespace {

std::string kycFormKey(const QString& id) {
  return json::toStd(id);
}

// Blank text form: text that trims to nothing. Lists, maps, numbers and flags never are.
bool kycBlankText(const Json& value) {
  return value.is_string() && json::toQString(value.get_ref<const std::string&>()).trimmed().isEmpty();
}

// Present for the required check: non-blank text, a non-empty list or map, or any
// other non-null value.
bool kycPresent(const Json* value) {
  // A null pointer means the key is absent, which counts the same as a stored JSON null.
  if (!value || value->is_null()) return false;
  if (value->is_string()) return !kycBlankText(*value);
  if (value->is_array() || value->is_object()) return !value->empty();
  // Flags and numbers land here, so false and 0 count as filled in.
  return true;
}

}  // namespace

// Tries a 64-bit decimal, then hexadecimal, then a real number, and otherwise returns the trimmed
// text itself. "42" gives 42, "-0x1F" gives -31, "1.5e3" gives 1500.0 and "12abc" stays text. Only
// blank input gives nullopt, which makes walkPayload leave the field out.
std::optional<Json> kycNumberValue(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
  static const QRegularExpression hex(QStringLiteral("^([+-]?)0[xX]([0-9a-fA-F]+)$"));
  static const QRegularExpression real(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
  bool ok = false;
  if (decimal.match(trimmed).hasMatch()) {
    // A decimal too large for 64 bits fails here and falls through to the real pattern:
    // 9223372036854775808 becomes a double.
    const qint64 n = trimmed.toLongLong(&ok);
    if (ok) return Json(n);
  }
  if (const auto m = hex.match(trimmed); m.hasMatch()) {
    // The digits are parsed without their sign, which is applied afterwards. A hexadecimal number
    // that overflows cannot match the real pattern below, so it stays text.
    const qint64 n = m.captured(2).toLongLong(&ok, 16);
    if (ok) return Json(m.captured(1) == QLatin1String("-") ? -n : n);
  }
  if (real.match(trimmed).hasMatch()) {
    const double d = trimmed.toDouble(&ok);
    // JSON carries no infinity: a real that overflows stays the text it was.
    if (ok && std::isfinite(d)) return Json(d);
  }
  return Json(json::toStd(trimmed));
}

KycLevelForm::KycLevelForm(KycLevelEntity level, RepositoryLookup repository, ImagePicker pickImage, QObject* parent)
    : QObject(parent), level_(std::move(level)), repository_(std::move(repository)), pickImage_(std::move(pickImage)) {
  if (level_.fields) seedDefaults(*level_.fields);
}

// Decides which store a field's input lives in: true means texts_, false means values_.
// seedDefaults and walkPayload both rely on it, so a kind moved from one side to the other changes
// where its input is looked for.
bool KycLevelForm::usesTextController(KycFieldType type) {
  switch (type) {
    case KycFieldType::text:
    case KycFieldType::email:
    case KycFieldType::password:
    case KycFieldType::number:
    case KycFieldType::tel:
    case KycFieldType::url:
    case KycFieldType::datetime:
    case KycFieldType::time:
    case KycFieldType::textarea:
      return true;
    default:
      return false;
  }
}

// Builds the texts_ key of an identity sub-field, as in "doc__sub__number" for sub-field "number"
// of "doc". The prefix keeps equal sub-field ids of two identity fields apart.
QString KycLevelForm::identityTextKey(const QString& identityId, const QString& subId) {
  return identityId + QStringLiteral("__sub__") + subId;
}

QString KycLevelForm::identityUploadKey(const QString& identityId, const QString& subId) {
  return identityId + QStringLiteral("::") + subId;
}

// Returns a copy, or JSON null when nothing is held. Callers that search inside the result must
// keep it in a local while they use the pointer they found.
Json KycLevelForm::value(const QString& fieldId) const {
  const Json* v = json::find(values_, kycFormKey(fieldId));
  return v ? *v : Json();
}

// Gives fields their starting values, descending into sections but skipping hidden fields together
// with their children. Kinds without a case here and without a text controller, such as select or
// date, start with no entry at all.
void KycLevelForm::seedDefaults(const std::vector<KycFieldEntity>& fields) {
  for (const KycFieldEntity& f : fields) {
    if (f.hidden == true) continue;
    const std::string key = kycFormKey(f.id);
    switch (f.type) {
      case KycFieldType::multiSelect:
        if (!values_.contains(key)) values_[key] = Json::array();
        break;
      case KycFieldType::checkbox:
        if (!values_.contains(key)) values_[key] = false;
        break;
      case KycFieldType::identity: {
        std::optional<QString> type = f.defaultType;
        // Without a default type the first offered document kind is preselected; with neither, the
        // identity field starts without a map.
        if (!type && f.identityTypes && !f.identityTypes->empty()) type = f.identityTypes->front().value;
        if (type) values_[key] = Json{{"type", json::toStd(*type)}};
        break;
      }
      case KycFieldType::section:
        if (f.fields) seedDefaults(*f.fields);
        break;
      default:
        if (usesTextController(f.type) && !texts_.contains(f.id)) texts_.insert(f.id, QString());
        break;
    }
  }
}

// Unlike setValue, this emits no `changed`; the text is picked up when the payload is built.
void KycLevelForm::setText(const QString& fieldId, const QString& text) {
  texts_.insert(fieldId, text);
}

void KycLevelForm::setValue(const QString& fieldId, Json value) {
  values_[kycFormKey(fieldId)] = std::move(value);
  emit changed();
}

// Stores the day as ISO text, such as "2024-03-05". An invalid date becomes empty text, which
// walkPayload then leaves out.
void KycLevelForm::setDate(const QString& fieldId, QDate day) {
  setValue(fieldId, json::toStd(day.toString(Qt::ISODate)));
}

std::optional<QDate> KycLevelForm::date(const QString& fieldId) const {
  const Json held = value(fieldId);
  if (!held.is_string()) return std::nullopt;
  // A stamp with a time of day still names its calendar day first.
  const QDate day = QDate::fromString(json::toQString(held.get_ref<const std::string&>()).left(10), Qt::ISODate);
  if (!day.isValid()) return std::nullopt;
  return day;
}

// A checkbox without a definite state is stored as false.
void KycLevelForm::setChecked(const QString& fieldId, std::optional<bool> checked) {
  setValue(fieldId, checked.value_or(false));
}

// Rebuilds the list without the option and then appends it if selected, so selecting twice leaves
// no duplicate. The order is that of selection: choosing "a" again in ["a","b"] gives ["b","a"].
// Anything held that is not a list is replaced by a new one.
void KycLevelForm::toggleOption(const QString& fieldId, const QString& optionValue, bool selected) {
  const Json current = value(fieldId);
  Json list = Json::array();
  const Json option = json::toStd(optionValue);
  if (current.is_array()) {
    for (const Json& v : current) {
      if (v != option) list.push_back(v);
    }
  }
  if (selected) list.push_back(option);
  setValue(fieldId, std::move(list));
}

// Changes only the type; sub-field values already in the map are kept.
void KycLevelForm::selectIdentityType(const QString& identityId, const QString& typeValue) {
  Json map = value(identityId);
  if (!map.is_object()) map = Json::object();
  map["type"] = json::toStd(typeValue);
  setValue(identityId, std::move(map));
}

// The map to edit for an identity field: the held one, or a new one that names just the selected
// type.
Json KycLevelForm::identityMapFor(const KycFieldEntity& identity) const {
  const Json current = value(identity.id);
  return current.is_object() ? current : Json{{"type", json::toStd(selectedIdentityType(identity))}};
}

// Writes the text twice: into texts_, where identitySubText looks first, and into the identity
// map, which is what gets submitted. The type is rewritten as well, so a stored type that is no
// longer offered is replaced by the one in effect.
void KycLevelForm::setIdentityText(const KycFieldEntity& identity, const QString& subId, const QString& text) {
  texts_.insert(identityTextKey(identity.id, subId), text);
  Json map = identityMapFor(identity);
  map["type"] = json::toStd(selectedIdentityType(identity));
  map[kycFormKey(subId)] = json::toStd(text);
  setValue(identity.id, std::move(map));
}

QString KycLevelForm::identitySubText(const KycFieldEntity& identity, const QString& subId) const {
  const QString key = identityTextKey(identity.id, subId);
  // Typed text wins even when empty, so a cleared input does not bring back the value in the map.
  if (texts_.contains(key)) return texts_.value(key);
  const Json current = value(identity.id);
  return json::text(json::find(current, kycFormKey(subId)));
}

bool KycLevelForm::passesConditional(const KycFieldEntity& field) const {
  if (!field.conditional) return true;
  const Json current = value(field.conditional->field);
  // Lists and maps never equal a condition's value; a text never equals a number.
  const bool equal = !current.is_structured() && current == field.conditional->value &&
                     current.is_string() == field.conditional->value.is_string() &&
                     current.is_boolean() == field.conditional->value.is_boolean();
  const QString& op = field.conditional->op;
  if (op == QLatin1String("equals") || op == QLatin1String("==") || op == QLatin1String("eq")) return equal;
  if (op == QLatin1String("notEquals") || op == QLatin1String("!=")) return !equal;
  // An operator not recognised here leaves the field visible.
  return true;
}

bool KycLevelForm::isVisible(const KycFieldEntity& field) const {
  return field.hidden != true && passesConditional(field);
}

// Returns the stored type if the field offers it, otherwise the first one offered: with "passport"
// and "license" offered and "visa" stored, the answer is "passport". When no kinds are offered, it
// returns the stored text or an empty string.
QString KycLevelForm::selectedIdentityType(const KycFieldEntity& identity) const {
  const Json current = value(identity.id);
  const Json* stored = json::find(current, "type");
  const std::optional<QString> type = stored && stored->is_string()
                                          ? std::optional(json::toQString(stored->get_ref<const std::string&>()))
                                          : std::nullopt;
  if (!identity.identityTypes || identity.identityTypes->empty()) return type.value_or(QString());
  for (const auto& t : *identity.identityTypes) {
    if (type && t.value == *type) return t.value;
  }
  return identity.identityTypes->front().value;
}

std::optional<KycIdentityTypeEntity> KycLevelForm::identityConfigFor(const KycFieldEntity& identity) const {
  if (!identity.identityTypes || identity.identityTypes->empty()) return std::nullopt;
  const QString selected = selectedIdentityType(identity);
  for (const auto& t : *identity.identityTypes) {
    if (t.value == selected) return t;
  }
  return identity.identityTypes->front();
}

Json KycLevelForm::buildPayload() const {
  Json payload = Json::object();
  if (level_.fields) walkPayload(*level_.fields, payload);
  return payload;
}

// Fills one flat object in form order. A section adds no nesting, and one that is not visible
// takes its children out of the payload with it.
void KycLevelForm::walkPayload(const std::vector<KycFieldEntity>& fields, Json& payload) const {
  for (const KycFieldEntity& f : fields) {
    if (!isVisible(f)) continue;
    const std::string key = kycFormKey(f.id);
    if (f.type == KycFieldType::section) {
      if (f.fields) walkPayload(*f.fields, payload);
      continue;
    }
    if (f.type == KycFieldType::identity) {
      const Json current = value(f.id);
      // The identity map goes out whole, with its type and sub-field values under the identity
      // field's id.
      if (current.is_object()) payload[key] = current;
      continue;
    }
    Json v;
    if (usesTextController(f.type)) {
      if (texts_.contains(f.id)) v = json::toStd(texts_.value(f.id));
    } else {
      v = value(f.id);
    }
    if (f.type == KycFieldType::number) {
      const auto number =
          v.is_string() ? kycNumberValue(json::toQString(v.get_ref<const std::string&>())) : std::optional<Json>();
      // A blank number is left out, while text that is not a number is still sent as text.
      if (!number) continue;
      v = *number;
    } else if (f.type == KycFieldType::checkbox && !v.is_boolean()) {
      // A visible checkbox is sent even when no flag is held for it.
      v = false;
    }
    // An empty list is neither null nor blank text, so an untouched multi-select is sent as [].
    if (v.is_null() || kycBlankText(v)) continue;
    payload[key] = std::move(v);
  }
}

// Expects the payload built from the form's present state, because visibility is worked out again
// from the held values. Returns the message for the first missing field, or nullopt when none is
// missing.
std::optional<QString> KycLevelForm::validatePayload(const Json& payload) const {
  return level_.fields ? firstMissing(*level_.fields, payload) : std::nullopt;
}

// Walks depth first in form order and stops at the first gap, so the user sees one message at a
// time. Fields that are not visible are skipped even when required.
std::optional<QString> KycLevelForm::firstMissing(const std::vector<KycFieldEntity>& fields,
                                                  const Json& payload) const {
  for (const KycFieldEntity& f : fields) {
    if (!isVisible(f)) continue;
    if (f.type == KycFieldType::section) {
      if (f.fields) {
        if (auto message = firstMissing(*f.fields, payload)) return message;
      }
      continue;
    }
    const Json* entry = json::find(payload, kycFormKey(f.id));
    if (f.type != KycFieldType::identity) {
      // An empty list is in the payload but does not count as present, so a required multi-select
      // needs at least one choice.
      if (f.required == true && !kycPresent(entry)) return f.label + QStringLiteral(" is required");
      continue;
    }
    const Json stored = value(f.id);
    if (f.required == true && !kycPresent(entry) && !kycPresent(&stored))
      return f.label + QStringLiteral(" is required");
    if (!entry || !entry->is_object() || !f.identityTypes) continue;
    const Json* type = json::find(*entry, "type");
    if (!type || !type->is_string()) continue;
    // Only the sub-fields of the kind named in the payload are checked; those of the other kinds
    // offered may stay empty. The message names both, as in "Document: Number is required".
    for (const auto& t : *f.identityTypes) {
      if (json::toStd(t.value) != type->get_ref<const std::string&>()) continue;
      for (const KycFieldEntity& sub : t.fields) {
        if (sub.required != true) continue;
        const Json* subValue = json::find(*entry, kycFormKey(sub.id));
        if (!subValue || json::displayText(subValue).isEmpty()) {
          return f.label + QStringLiteral(": ") + sub.label + QStringLiteral(" is required");
        }
      }
      break;
    }
  }
  return std::nullopt;
}

QCoro::Task<void> KycLevelForm::submit() {
  // A second call while a request is running does nothing, which prevents a double submission.
  if (submitting_ || closed_) co_return;
  // The payload is fixed before the wait, so edits made during the request do not change what is
  // sent.
  const Json payload = buildPayload();
  if (const auto missing = validatePayload(payload)) {
    emit notice({.message = *missing});
    co_return;
  }
  QPointer<KycLevelForm> self(this);
  submitting_ = true;
  emit changed();
  const auto repository = repository_();
  const auto result = co_await repository->submitKycApplication(payload, level_.id);
  // The pointer has to be tested first: closed_ can only be read while the form exists.
  if (!self || self->closed_) co_return;  // the page closed while the request ran
  submitting_ = false;
  emit changed();
  if (!result) {
    emit notice({.message = result.error().message(), .style = KycFormNotice::Style::failure});
    co_return;
  }
  // The page leaves first, so the notice belongs to the page it returns to.
  emit submitted();
  // A slot connected to `submitted` may have destroyed the form, so it is tested again before the
  // next signal.
  if (!self) co_return;
  emit notice({.message = kSubmitted, .style = KycFormNotice::Style::success, .durationMs = 4000});
}

void KycLevelForm::setUploading(const QString& key, bool on) {
  if (on)
    uploading_.insert(key);
  else
    uploading_.remove(key);
  emit changed();
}

// Returns nullopt when there is nothing for the caller to store: the key is already uploading, no
// file was picked, the file is too large or the page has closed. A failed upload comes back as a
// failed Result whose notice has already been shown, so callers need not report it again.
QCoro::Task<std::optional<Result<QString>>> KycLevelForm::pickAndUpload(QString key, QString fieldId) {
  if (uploading_.contains(key)) co_return std::nullopt;
  QPointer<KycLevelForm> self(this);
  const ImagePicker pick = pickImage_;  // held by this frame: the form may go while the picker is open
  const auto picked = co_await pick();
  if (!self || closed_ || !picked || picked->isEmpty()) co_return std::nullopt;
  // The size is checked before the upload starts; a file of exactly the limit is accepted.
  if (QFileInfo(*picked).size() > kMaxUploadBytes) {
    emit notice({.message = kFileTooLarge, .style = KycFormNotice::Style::failure});
    co_return std::nullopt;
  }
  setUploading(key, true);
  const auto repository = repository_();
  auto url = co_await repository->uploadKycDocument(fieldId, *picked);
  if (!self || closed_) co_return std::nullopt;  // the page closed while the upload ran
  // The key is released before the outcome is looked at, so a failed upload can be tried again.
  setUploading(key, false);
  if (!url) emit notice({.message = url.error().message(), .style = KycFormNotice::Style::failure});
  co_return std::optional<Result<QString>>(std::move(url));
}

QCoro::Task<void> KycLevelForm::uploadFileForField(QString key, QString fieldId) {
  const auto url = co_await pickAndUpload(key, fieldId);
  // Covers the case where the form is gone, so this return must come before any member is used.
  if (!url || !*url) co_return;
  if ((*url)->isEmpty()) {
    emit notice({.message = kNoUrl, .style = KycFormNotice::Style::warning, .durationMs = 4000});
  } else {
    setValue(fieldId, json::toStd(**url));
  }
}

QCoro::Task<void> KycLevelForm::uploadIdentitySlot(KycFieldEntity identity, QString subId) {
  const auto url = co_await pickAndUpload(identityUploadKey(identity.id, subId), subId);
  if (!url || !*url || (*url)->isEmpty()) co_return;  // an identity slot without a URL says nothing
  // The map is read after the upload, not before, so text typed into other sub-fields meanwhile is
  // kept.
  Json map = identityMapFor(identity);
  map[kycFormKey(subId)] = json::toStd(**url);
  map["type"] = json::toStd(selectedIdentityType(identity));
  setValue(identity.id, std::move(map));
}

}  // namespace qv

/*
 * Converts KYC levels, and the form fields they contain, between JSON and the entity types. A
 * level reads its fields, a field may hold further fields or identity types, and an identity type
 * holds fields again, so the readers call each other down the tree. Small templates handle lists
 * and optional parts for all of these records: they read through a model and store the plain
 * entity. Errors are thrown and pass upwards, except where a level's fields arrive as JSON text.
 */
#include "features/kyc/data/models/kyc_level_model.h"

#include <array>

namespace qv {

namespace {

// Pairs a field kind with its name; matching against incoming text ignores the case of that name.
struct KycFieldKindName {
  KycFieldType type;
  const char* name;
};

// Table order is the match order of incoming kinds.
constexpr std::array<KycFieldKindName, kKycFieldTypeCount> kKycFieldKindNames{{
    {KycFieldType::text, "text"},
    {KycFieldType::email, "email"},
    {KycFieldType::password, "password"},
    {KycFieldType::number, "number"},
    {KycFieldType::tel, "tel"},
    {KycFieldType::url, "url"},
    {KycFieldType::date, "date"},
    {KycFieldType::datetime, "datetime"},
    {KycFieldType::time, "time"},
    {KycFieldType::select, "select"},
    {KycFieldType::multiSelect, "multiSelect"},
    {KycFieldType::radio, "radio"},
    {KycFieldType::checkbox, "checkbox"},
    {KycFieldType::textarea, "textarea"},
    {KycFieldType::file, "file"},
    {KycFieldType::identity, "identity"},
    {KycFieldType::section, "section"},
}};

std::string kycStd(const QString& text) {
  return json::toStd(text);
}

// Every element of a required or optional array, read strictly as `Model`.
template <class Entity, class Model>
std::vector<Entity> kycRecordsOf(const Json& array) {
  std::vector<Entity> out;
  out.reserve(array.size());
  // The first element that does not read throws and discards those already read.
  for (const Json& element : array) out.push_back(Model::fromJson(element));
  return out;
}

// Keeps a missing list apart from an empty one: no array gives nullopt, while [] gives an empty
// vector.
template <class Entity, class Model>
std::optional<std::vector<Entity>> kycOptionalRecords(const Json& json, std::string_view key) {
  const Json* array = json::nullableArray(json, key);
  if (!array) return std::nullopt;
  return kycRecordsOf<Entity, Model>(*array);
}

// A missing object gives nullopt, but one that is present must read in full, or the exception
// passes to the caller.
template <class Entity, class Model>
std::optional<Entity> kycOptionalRecord(const Json& json, std::string_view key) {
  const Json* object = json::nullableObject(json, key);
  if (!object) return std::nullopt;
  return Model::fromJson(*object);
}

template <class Entity, class Model>
Json kycRecordsJson(const std::vector<Entity>& records) {
  // Starts as an array on purpose: a default Json is null, so an empty list would otherwise be
  // written as null instead of [].
  Json out = Json::array();
  // Entities have no toJson of their own here, so each is copied into its model first.
  for (const Entity& r : records) out.push_back(Model(r).toJson());
  return out;
}

// Mirrors kycOptionalRecords: an unset list becomes null and an empty one becomes [].
template <class Entity, class Model>
Json kycOptionalRecordsJson(const std::optional<std::vector<Entity>>& records) {
  return records ? kycRecordsJson<Entity, Model>(*records) : Json();
}

template <class Entity, class Model>
Json kycOptionalRecordJson(const std::optional<Entity>& record) {
  return record ? Model(*record).toJson() : Json();
}

// A level's "fields": a real array is read strictly (a bad element fails the
// level); JSON text holding an array is read under a guard, so blank or broken
// text, a non-array or one bad element leave the level without fields.
std::optional<std::vector<KycFieldEntity>> kycLevelFields(const Json& json) {
  const Json* value = json::find(json, "fields");
  if (!value) return std::nullopt;
  // Stands outside the try block, so an exception from a bad element reaches the caller and fails
  // the level.
  if (value->is_array()) return kycRecordsOf<KycFieldEntity, KycFieldModel>(*value);
  if (!value->is_string()) return std::nullopt;
  const auto decoded = json::arrayOrArrayText(value);
  if (!decoded) return std::nullopt;
  // Guards only the text form. Records read before the bad element are dropped too, so the result
  // is either all fields or none.
  try {
    return kycRecordsOf<KycFieldEntity, KycFieldModel>(*decoded);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Elements are shown as labels; one that is not text shows its JSON text.
QStringList kycFeatureTexts(const Json& array) {
  QStringList out;
  for (const Json& element : array) out.append(json::displayText(&element));
  return out;
}

// Accepts the same two forms as the fields, an array or JSON text holding one. No guard is needed
// for odd elements, since each is turned into text instead of being read as a record.
std::optional<QStringList> kycLevelFeatures(const Json& json) {
  const Json* value = json::find(json, "features");
  if (!value) return std::nullopt;
  if (value->is_array()) return kycFeatureTexts(*value);
  if (!value->is_string()) return std::nullopt;
  const auto decoded = json::arrayOrArrayText(value);
  return decoded ? std::optional(kycFeatureTexts(*decoded)) : std::nullopt;
}

}  // namespace

// Indexes the table by enum value, so its rows must follow the enum's order as well. A new kind
// needs its own row: the array is sized by kKycFieldTypeCount, and a row left out would be filled
// with a null name.
QString kycFieldTypeName(KycFieldType type) {
  return QString::fromLatin1(kKycFieldKindNames.at(static_cast<size_t>(type)).name);
}

// Gives the qualified form, for example "KycFieldType.multiSelect".
QString kycFieldTypeText(KycFieldType type) {
  return QStringLiteral("KycFieldType.") + kycFieldTypeName(type);
}

// Both texts are required, so an option lacking either one fails the field that lists it.
KycFieldOptionModel KycFieldOptionModel::fromJson(const Json& json) {
  json::requireObject(json, "option");
  KycFieldOptionModel m;
  m.value = json::requiredString(json, "value");
  m.label = json::requiredString(json, "label");
  return m;
}

Json KycFieldOptionModel::toJson() const {
  return Json{{"value", kycStd(value)}, {"label", kycStd(label)}};
}

// Every rule is optional and read by itself; nothing here compares a minimum with its maximum.
KycFieldValidationModel KycFieldValidationModel::fromJson(const Json& json) {
  json::requireObject(json, "validation");
  KycFieldValidationModel m;
  m.minLength = json::nullableInteger(json, "minLength");
  m.maxLength = json::nullableInteger(json, "maxLength");
  m.pattern = json::nullableString(json, "pattern");
  m.message = json::nullableString(json, "message");
  m.min = json::nullableInteger(json, "min");
  m.max = json::nullableInteger(json, "max");
  return m;
}

Json KycFieldValidationModel::toJson() const {
  return Json{{"minLength", json::orNull(minLength)},
              {"maxLength", json::orNull(maxLength)},
              {"pattern", json::orNull(pattern)},
              {"message", json::orNull(message)},
              {"min", json::orNull(min)},
              {"max", json::orNull(max)}};
}

KycFieldConditionalModel KycFieldConditionalModel::fromJson(const Json& json) {
  json::requireObject(json, "conditional");
  KycFieldConditionalModel m;
  m.field = json::requiredString(json, "field");
  // The JSON key is a C++ keyword, so the member has a shorter name.
  m.op = json::requiredString(json, "operator");
  // The value may be of any JSON type and is kept unconverted. A missing key and an explicit null
  // both end as JSON null.
  const Json* value = json::find(json, "value");
  m.value = value ? *value : Json();
  return m;
}

Json KycFieldConditionalModel::toJson() const {
  return Json{{"field", kycStd(field)}, {"operator", kycStd(op)}, {"value", value}};
}

KycVerificationFieldModel KycVerificationFieldModel::fromJson(const Json& json) {
  json::requireObject(json, "verificationField");
  KycVerificationFieldModel m;
  m.serviceFieldId = json::requiredString(json, "serviceFieldId");
  m.mappingType = json::requiredString(json, "mappingType");
  return m;
}

Json KycVerificationFieldModel::toJson() const {
  return Json{{"serviceFieldId", kycStd(serviceFieldId)}, {"mappingType", kycStd(mappingType)}};
}

// Never throws: a missing kind, one that is not text and an unknown one all read as a plain text
// field, so an unfamiliar kind does not fail the level.
KycFieldType KycFieldModel::parseFieldType(const Json* value) {
  if (!value || !value->is_string()) return KycFieldType::text;
  const QString wire = json::toQString(value->get_ref<const std::string&>()).toUpper();
  // An extra spelling that has no table row, so it must be tested apart from the loop. It becomes
  // a file field and is written back as "FILE".
  if (wire == QLatin1String("IMAGE")) return KycFieldType::file;
  for (const auto& kind : kKycFieldKindNames) {
    // Both sides are upper-cased, so "multiselect" and "MULTISELECT" both match the table's
    // "multiSelect".
    if (wire == QString::fromLatin1(kind.name).toUpper()) return kind.type;
  }
  return KycFieldType::text;
}

QString KycFieldModel::wireText(KycFieldType type) {
  return type == KycFieldType::tel ? QStringLiteral("PHONE") : kycFieldTypeName(type).toUpper();
}

// Only the id and the label are required; the other members may be absent. Nested records are read
// strictly, so one bad option or subfield fails this field and the fields around it.
KycFieldModel KycFieldModel::fromJson(const Json& json) {
  json::requireObject(json, "field");
  KycFieldModel m;
  m.id = json::requiredString(json, "id");
  m.order = json::nullableInteger(json, "order");
  m.type = parseFieldType(json::find(json, "type"));
  m.label = json::requiredString(json, "label");
  m.description = json::nullableString(json, "description");
  m.placeholder = json::nullableString(json, "placeholder");
  m.required = json::nullableBool(json, "required");
  m.options = kycOptionalRecords<KycFieldOptionEntity, KycFieldOptionModel>(json, "options");
  // Calls this same function for each subfield; the recursion ends at fields without a "fields"
  // array.
  m.fields = kycOptionalRecords<KycFieldEntity, KycFieldModel>(json, "fields");
  m.validation = kycOptionalRecord<KycFieldValidationEntity, KycFieldValidationModel>(json, "validation");
  m.conditional = kycOptionalRecord<KycFieldConditionalEntity, KycFieldConditionalModel>(json, "conditional");
  m.rows = json::nullableInteger(json, "rows");
  m.min = json::nullableInteger(json, "min");
  m.step = json::nullableInteger(json, "step");
  m.format = json::nullableString(json, "format");
  m.accept = json::nullableString(json, "accept");
  m.maxSize = json::nullableInteger(json, "maxSize");
  m.multiple = json::nullableBool(json, "multiple");
  m.verificationField =
      kycOptionalRecord<KycVerificationFieldEntity, KycVerificationFieldModel>(json, "verificationField");
  // The second way down the tree: each identity type reads its own list of fields through this
  // function.
  m.identityTypes = kycOptionalRecords<KycIdentityTypeEntity, KycIdentityTypeModel>(json, "identityTypes");
  m.defaultType = json::nullableString(json, "defaultType");
  m.requireSelfie = json::nullableBool(json, "requireSelfie");
  m.hidden = json::nullableBool(json, "hidden");
  return m;
}

// Writes every key, whatever the field's kind, and follows the same nesting as fromJson. Optional
// lists and records that are not set become null.
Json KycFieldModel::toJson() const {
  return Json{
      {"id", kycStd(id)},
      {"order", json::orNull(order)},
      {"type", kycStd(wireText(type))},
      {"label", kycStd(label)},
      {"description", json::orNull(description)},
      {"placeholder", json::orNull(placeholder)},
      {"required", json::orNull(required)},
      {"options", kycOptionalRecordsJson<KycFieldOptionEntity, KycFieldOptionModel>(options)},
      {"fields", kycOptionalRecordsJson<KycFieldEntity, KycFieldModel>(fields)},
      {"validation", kycOptionalRecordJson<KycFieldValidationEntity, KycFieldValidationModel>(validation)},
      {"conditional", kycOptionalRecordJson<KycFieldConditionalEntity, KycFieldConditionalModel>(conditional)},
      {"rows", json::orNull(rows)},
      {"min", json::orNull(min)},
      {"step", json::orNull(step)},
      {"format", json::orNull(format)},
      {"accept", json::orNull(accept)},
      {"maxSize", json::orNull(maxSize)},
      {"multiple", json::orNull(multiple)},
      {"verificationField",
       kycOptionalRecordJson<KycVerificationFieldEntity, KycVerificationFieldModel>(verificationField)},
      {"identityTypes", kycOptionalRecordsJson<KycIdentityTypeEntity, KycIdentityTypeModel>(identityTypes)},
      {"defaultType", json::orNull(defaultType)},
      {"requireSelfie", json::orNull(requireSelfie)},
      {"hidden", json::orNull(hidden)},
  };
}

// Unlike in a field, the list of fields is required here, though it may be empty.
KycIdentityTypeModel KycIdentityTypeModel::fromJson(const Json& json) {
  json::requireObject(json, "identity type");
  KycIdentityTypeModel m;
  m.value = json::requiredString(json, "value");
  m.label = json::requiredString(json, "label");
  m.fields = kycRecordsOf<KycFieldEntity, KycFieldModel>(json::requiredArray(json, "fields"));
  return m;
}

// Uses the non-optional list writer, so "fields" is always an array, never null.
Json KycIdentityTypeModel::toJson() const {
  return Json{{"value", kycStd(value)},
              {"label", kycStd(label)},
              {"fields", kycRecordsJson<KycFieldEntity, KycFieldModel>(fields)}};
}

// Strict about the id, name, level number and status, but more forgiving about fields and
// features, which may arrive as arrays or as JSON text.
KycLevelModel KycLevelModel::fromJson(const Json& json) {
  json::requireObject(json, "level");
  KycLevelModel m;
  m.id = json::requiredString(json, "id");
  m.serviceId = json::nullableString(json, "serviceId");
  m.name = json::requiredString(json, "name");
  m.description = json::nullableString(json, "description");
  m.level = json::requiredInteger(json, "level");
  // Text such as "[]" gives an empty list, while a missing key or broken text gives no list at
  // all.
  m.fields = kycLevelFields(json);
  m.features = kycLevelFeatures(json);
  // Kept as the text received; it is not mapped to an enum.
  m.status = json::requiredString(json, "status");
  m.createdAt = json::nullableIsoDate(json, "createdAt");
  m.updatedAt = json::nullableIsoDate(json, "updatedAt");
  return m;
}

// Fields and features that arrived as JSON text are written as real arrays, so the output can
// differ in form from the input.
Json KycLevelModel::toJson() const {
  return Json{{"id", kycStd(id)},
              {"serviceId", json::orNull(serviceId)},
              {"name", kycStd(name)},
              {"description", json::orNull(description)},
              {"level", level},
              {"fields", kycOptionalRecordsJson<KycFieldEntity, KycFieldModel>(fields)},
              {"features", json::orNull(features)},
              {"status", kycStd(status)},
              {"createdAt", json::orNull(createdAt)},
              {"updatedAt", json::orNull(updatedAt)}};
}

}  // namespace qv

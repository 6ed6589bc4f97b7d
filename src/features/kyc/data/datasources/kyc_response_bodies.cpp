/*
 * Finds the useful part of a KYC answer inside its wrappers and turns it into models. List answers
 * go through extractList and then record by record through the model's fromJson; a submission goes
 * through unwrapApplicationBody. The finders return pointers or references into the body they are
 * given, so that body must outlive them, while the models and texts returned are independent
 * values.
 */
#include "features/kyc/data/datasources/kyc_response_bodies.h"

#include <array>
#include <string_view>

#include "core/errors/exceptions.h"

namespace qv {

namespace {

// Order is priority: the first key that leads to an array wins.
constexpr std::array<std::string_view, 5> kKycOuterListKeys{"data", "levels", "items", "results", "applications"};
constexpr std::array<std::string_view, 4> kKycInnerListKeys{"levels", "items", "data", "results"};

// A key holding something other than an array is passed over, not treated as an error.
const Json* kycFirstArray(const Json& object, const auto& keys) {
  for (const std::string_view key : keys) {
    const Json* value = json::find(object, key);
    if (value && value->is_array()) return value;
  }
  return nullptr;
}

// One bad element fails the whole list; no partial list is returned. An empty array is valid and
// gives an empty list.
template <class Model>
QList<Model> kycRecordsOfList(const Json& body, const char* missing) {
  const Json* list = KycResponseBodies::extractList(body);
  if (!list) throw FormatException(QString::fromLatin1(missing));
  QList<Model> out;
  out.reserve(static_cast<qsizetype>(list->size()));
  for (const Json& element : *list) {
    const Json* record = KycResponseBodies::asJsonMap(element);
    // Called only for an element that is not an object, to throw; the next line dereferences
    // record and relies on that.
    if (!record) json::requireObject(element, "list element");
    out.append(Model::fromJson(*record));
  }
  return out;
}

}  // namespace

const Json* KycResponseBodies::asJsonMap(const Json& value) {
  return value.is_object() ? &value : nullptr;
}

// For {"data": {"total": 0}, "items": [1]} the object under "data" holds no list, so the search
// moves on and returns "items".
const Json* KycResponseBodies::extractList(const Json& body) {
  if (body.is_array()) return &body;
  if (!body.is_object()) return nullptr;
  for (const std::string_view key : kKycOuterListKeys) {
    const Json* value = json::find(body, key);
    if (!value) continue;
    if (value->is_array()) return value;
    if (value->is_object()) {
      if (const Json* inner = kycFirstArray(*value, kKycInnerListKeys)) return inner;
    }
  }
  return nullptr;
}

const Json& KycResponseBodies::unwrapApplicationBody(const Json& body) {
  if (!body.is_object()) throw FormatException(QStringLiteral("Invalid KYC application response"));
  for (const char* key : {"application", "data"}) {
    const Json* value = json::find(body, key);
    if (value && value->is_object()) return *value;
  }
  // Tried last, so a body with both an "id" and a "data" object yields the "data" object.
  if (body.contains("id")) return body;
  throw FormatException(QStringLiteral("Invalid KYC application payload"));
}

QList<KycLevelModel> KycResponseBodies::levels(const Json& body) {
  return kycRecordsOfList<KycLevelModel>(body, "Invalid response format for KYC levels");
}

QList<KycApplicationModel> KycResponseBodies::applications(const Json& body) {
  return kycRecordsOfList<KycApplicationModel>(body, "Invalid response format for KYC applications");
}

KycApplicationModel KycResponseBodies::submittedApplication(const Json& body) {
  return KycApplicationModel::fromJson(unwrapApplicationBody(body));
}

// The nested "data" object is searched before the top level, so its URL wins when both are
// present.
QString KycResponseBodies::uploadUrl(const Json& body) {
  if (const Json* data = json::find(body, "data"); data && data->is_object()) {
    if (const Json* url = json::firstOf(*data, {"url", "fileUrl"})) return json::displayText(url);
  }
  if (const Json* url = json::firstOf(body, {"url", "fileUrl"})) return json::displayText(url);
  if (body.is_string()) return json::toQString(body.get_ref<const std::string&>());
  return {};
}

}  // namespace qv

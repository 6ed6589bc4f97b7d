// Reads arbitrary JSON as every KYC record and as the list, submission and upload
// answers; records that read are written back and read again, and a second round
// trip must give exactly the JSON of the first.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "features/kyc/data/datasources/kyc_response_bodies.h"
#include "features/kyc/data/models/kyc_application_model.h"
#include "features/kyc/data/models/kyc_level_model.h"
#include "fuzz_refusals.h"

namespace {

// Written, read and written again: from the second writing on the JSON is fixed
// (the first may differ: a "tel" field is written "PHONE" and reads back as text).
template <class Model>
void roundTrip(const Model& model) {
  const qv::Json first = model.toJson();
  const qv::Json second = Model::fromJson(first).toJson();
  if (Model::fromJson(second).toJson() != second) std::abort();
}

// Strict readers refuse what does not fit; refusing is the expected outcome.
template <class Model>
void readAs(const qv::Json& json) {
  qv::fuzz::runOrRefused([&] { roundTrip(Model::fromJson(json)); });
}

void readRecords(const qv::Json& json) {
  readAs<qv::KycLevelModel>(json);
  readAs<qv::KycFieldModel>(json);
  readAs<qv::KycFieldOptionModel>(json);
  readAs<qv::KycFieldValidationModel>(json);
  readAs<qv::KycFieldConditionalModel>(json);
  readAs<qv::KycVerificationFieldModel>(json);
  readAs<qv::KycIdentityTypeModel>(json);
  readAs<qv::KycApplicationModel>(json);
  readAs<qv::KycVerificationResultModel>(json);
}

void readAnswers(const qv::Json& json) {
  using Bodies = qv::KycResponseBodies;
  qv::fuzz::runOrRefused([&] {
    for (const auto& level : Bodies::levels(json)) roundTrip(level);
  });
  qv::fuzz::runOrRefused([&] {
    for (const auto& application : Bodies::applications(json)) roundTrip(application);
  });
  qv::fuzz::runOrRefused([&] { roundTrip(Bodies::submittedApplication(json)); });
  qv::fuzz::runOrRefused([&] { Bodies::uploadUrl(json); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const qv::Json json = qv::json::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (json.is_discarded()) return 0;
  readRecords(json);
  readAnswers(json);
  if (json.is_array()) {
    for (const auto& item : json) readRecords(item);
  }
  return 0;
}

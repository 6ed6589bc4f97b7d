// Reads arbitrary JSON as the affiliate add-on's answers: the network (with its
// recursive tree, referrals and levels), a rewards page and single rewards,
// users and conditions. Every record that reads is written back, and what is
// written must read again to the same record.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/json/wire_limits.h"
#include "core/json/wire_reader.h"
#include "features/mlm/data/models/mlm_models.h"
#include "fuzz_clock.h"
#include "fuzz_refusals.h"

namespace {

using namespace qv::mlm;
using qv::fuzz::readOrRefused;

template <class Model>
void mlmRoundTrip(const Model& record, const qv::Clock& clock) {
  const qv::Json written = record.toJson();
  const auto back = readOrRefused([&] { return Model::fromJson(written, clock); });
  if (!back || !(*back == record)) std::abort();
  readOrRefused([&] { return record.toEntity(); });
}

void mlmReadRecord(const qv::Json& json, const qv::Clock& clock) {
  if (auto network = readOrRefused([&] { return MlmNetworkModel::fromJson(json, clock); }))
    mlmRoundTrip(*network, clock);
  if (auto reward = readOrRefused([&] { return MlmRewardModel::fromJson(json, clock); })) mlmRoundTrip(*reward, clock);
  if (auto condition = readOrRefused([&] { return MlmConditionModel::fromJson(json, clock); }))
    mlmRoundTrip(*condition, clock);
  if (auto user = readOrRefused([&] { return MlmUserModel::fromJson(json, clock); })) mlmRoundTrip(*user, clock);
  if (auto referral = readOrRefused([&] { return MlmReferralNodeModel::fromJson(json, clock); }))
    mlmRoundTrip(*referral, clock);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // ApiClient refuses what the wire reader refuses (too large, nested too deeply).
  const auto read = readOrRefused([&] {
    return wire::readJson(std::string_view(reinterpret_cast<const char*>(data), size), wire::kMaxRestBodyBytes);
  });
  if (!read || read->is_discarded()) return 0;
  const qv::Json& json = *read;
  static const qv::fuzz::FixedClock clock;
  mlmReadRecord(json, clock);
  readOrRefused([&] { return mlmNetworkOfAnswer(json); });
  // The page reader skips what does not read and never throws on an item.
  if (auto items = readOrRefused([&] { return mlmRewardsOfAnswer(json); })) mlmRewardsOfPage(*items, clock);
  if (json.is_array()) {
    mlmRewardsOfPage(json, clock);
    for (const qv::Json& item : json) mlmReadRecord(item, clock);
  }
  return 0;
}

// Reads arbitrary JSON as staking records: the statistics (written back, they must
// read again to the same values) and the positions answer, a whole list or one
// position at a time.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/json/wire_limits.h"
#include "core/json/wire_reader.h"
#include "features/staking/data/models/staking_models.h"
#include "fuzz_refusals.h"

namespace {

using namespace qv::staking;

void readStats(const qv::Json& json) {
  const auto stats = qv::fuzz::readOrRefused([&] { return StakingStatsModel::fromJson(json); });
  if (!stats) return;
  // JSON holds no NaN, so what reads compares equal after a round trip.
  if (!(StakingStatsModel::fromJson(stats->toJson()) == *stats)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  qv::Json json;
  try {
    json = wire::readJson(raw, wire::kMaxRestBodyBytes);
  } catch (const std::exception&) {
    return 0;  // too large or too deep: refused before any record sees it
  }
  readStats(json);
  (void)qv::fuzz::readOrRefused([&] { return stakingPositionsFromJson(json); });
  if (json.is_array()) {
    for (const qv::Json& item : json) {
      readStats(item);
      (void)qv::fuzz::readOrRefused([&] { return StakingPositionModel::fromJson(item).toEntity(); });
    }
  }
  return 0;
}

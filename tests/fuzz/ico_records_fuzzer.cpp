// Reads arbitrary JSON as the token creator's and the ICO add-on's answers:
// creator tokens (grouped or bare), launch data, investor pages, offerings with
// their nested records, transactions, portfolios, statistics and performance
// points, and the lists of the featured, transaction and performance answers.
// Every record that has a writer is written back, and what is written must read
// again to the same record.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/json/wire_limits.h"
#include "core/json/wire_reader.h"
#include "features/ico/data/models/creator_models.h"
#include "features/ico/data/models/ico_models.h"
#include "fuzz_clock.h"
#include "fuzz_refusals.h"

namespace {

using namespace qv::ico;
using qv::fuzz::readOrRefused;

template <class Model>
void icoRoundTrip(const Model& record) {
  const qv::Json written = record.toJson();
  const auto back = readOrRefused([&] { return Model::fromJson(written); });
  if (!back || !(*back == record)) std::abort();
}

void icoReadRecord(const qv::Json& json, const qv::Clock& clock) {
  if (auto token = readOrRefused([&] { return CreatorTokenModel::fromJson(json, clock); })) token->toEntity();
  if (auto launch = readOrRefused([&] { return creatorLaunchDataFromJson(json); })) {
    const auto again = readOrRefused([&] { return creatorLaunchDataFromJson(creatorLaunchBody(*launch)); });
    if (!again || !(*again == *launch)) std::abort();
  }
  if (auto investor = readOrRefused([&] { return CreatorInvestorModel::fromJson(json); })) {
    icoRoundTrip(*investor);
    investor->toEntity();
    investor->toString();
  }
  if (auto offering = readOrRefused([&] { return IcoOfferingModel::fromJson(json); })) {
    readOrRefused([&] { return offering->toEntity(); });
    for (const IcoPhaseModel& phase : offering->phases) icoRoundTrip(phase);
    for (const IcoTeamMemberModel& member : offering->teamMembers) icoRoundTrip(member);
    for (const IcoRoadmapItemModel& item : offering->roadmapItems) icoRoundTrip(item);
    if (offering->tokenDetail) icoRoundTrip(*offering->tokenDetail);
  }
  if (auto transaction = readOrRefused([&] { return IcoTransactionModel::fromJson(json); })) {
    icoRoundTrip(*transaction);
    readOrRefused([&] { return transaction->toEntity(clock); });
  }
  if (auto portfolio = readOrRefused([&] { return IcoPortfolioModel::fromJson(json); })) icoRoundTrip(*portfolio);
  if (auto stats = readOrRefused([&] { return IcoStatsModel::fromJson(json); })) {
    icoRoundTrip(*stats);
    stats->toString();
  }
  if (auto point = readOrRefused([&] { return PortfolioPerformancePointModel::fromJson(json); })) icoRoundTrip(*point);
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
  icoReadRecord(json, clock);
  readOrRefused([&] { return creatorTokensOfAnswer(json, clock); });
  readOrRefused([&] { return launchedTokenOfAnswer(json, clock); });
  if (auto page = readOrRefused([&] { return creatorInvestorsOfAnswer(json); }))
    for (const CreatorInvestorModel& investor : *page) icoRoundTrip(investor);
  readOrRefused([&] { return icoFeaturedOfAnswer(json); });
  readOrRefused([&] { return icoPerformanceOfAnswer(json); });
  readOrRefused([&] { return icoTransactionsOfAnswer(json); });
  icoInvestmentOfAnswer(json, QStringLiteral("o1"), 1);
  if (json.is_array()) {
    for (const qv::Json& item : json) icoReadRecord(item, clock);
  }
  return 0;
}

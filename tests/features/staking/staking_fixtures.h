#pragma once
// Staking answers as the backend sends them and the staking layers over a
// loopback backend, shared by the staking tests.

#include <memory>
#include <string>

#include "core/json/json_reader.h"
#include "features/auth/backend_fixture.h"
#include "features/staking/data/datasources/staking_remote_data_source.h"
#include "features/staking/data/repositories/staking_repository_impl.h"
#include "features/staking/domain/usecases/staking_usecases.h"
#include "support/failure_text.h"

namespace qv::test {

inline const QString kStakingStatsPath = QStringLiteral("/api/staking/stats");
inline const QString kStakingPositionsPath = QStringLiteral("/api/staking/position");

inline Json stakingStats(double activeUsers = 42) {
  return Json{{"totalStaked", 1500.5}, {"activeUsers", activeUsers}, {"avgApr", 12.5}, {"totalRewards", 80}};
}

inline Json stakingPosition(const std::string& id) {
  return Json{{"id", id},
              {"poolId", "pool-1"},
              {"status", "ACTIVE"},
              {"createdAt", "2024-03-01T10:00:00.000Z"},
              {"endDate", "2024-06-01T10:00:00.000Z"},
              {"amount", 100},
              {"earnings", Json{{"total", 5.5}, {"unclaimed", 2}}},
              {"timeRemaining", 3600}};
}

// The staking data layers over one loopback backend; time limits on its manual clock.
struct StakingStack {
  BackendFixture backend;
  std::shared_ptr<staking::StakingRemoteDataSource> remote =
      std::make_shared<staking::StakingRemoteDataSource>(backend.api);
  std::shared_ptr<staking::StakingRepositoryImpl> repository = std::make_shared<staking::StakingRepositoryImpl>(remote);

  ~StakingStack() {
    waitUntil([this] { return backend.api->requestsInFlight() == 0; });
  }
  backend::LoopbackBackend& server() { return backend.server; }
};

inline QString stakingDump(const Json& value) {
  return QString::fromStdString(value.dump());
}

}  // namespace qv::test

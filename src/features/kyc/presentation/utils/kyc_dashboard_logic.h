#pragma once
// The user's verification standing worked out from the server's two lists,
// levels and applications: which level is done, which is locked, what each
// level's card may offer, the overall status and the progress figure. Pure
// functions; the dashboard calls them at every build.
//
// Mind the argument order: levels come first for the highest approved level,
// the latest application and the progress; applications first for the builders.

#include <QList>
#include <optional>

#include "features/kyc/domain/entities/kyc_application_entity.h"
#include "features/kyc/domain/entities/kyc_level_entity.h"
#include "features/kyc/domain/repositories/kyc_repository.h"

namespace qv {

// What one level's card shows and allows.
struct KycLevelUiState {
  KycLevelEntity level;
  std::optional<KycApplicationEntity> latestApplication;
  bool isLocked = false;        // more than one step above the highest approved level
  bool canStart = false;        // a new application may be opened now
  bool hasApplication = false;  // latestApplication is set
  bool canUpdate = false;       // the form may be opened to answer the reviewer
  bool operator==(const KycLevelUiState&) const = default;
};

// The largest `level` of a level that has an approved application, 0 when none.
// An application counts through the first level of the list with its levelId;
// one whose level is missing from the list counts for nothing.
qint64 highestApprovedLevelNumber(const QList<KycLevelEntity>& levels, const QList<KycApplicationEntity>& applications);

// The newest application of the level `levelId` by updatedAt, else createdAt,
// else the epoch, compared as instants; of equal dates the first listed wins.
std::optional<KycApplicationEntity> latestApplicationForLevel(const QList<KycApplicationEntity>& applications,
                                                              const QString& levelId);

// One state per level, by level number ascending (equal numbers keep the server's order).
QList<KycLevelUiState> buildLevelUiStates(const QList<KycApplicationEntity>& applications,
                                          const QList<KycLevelEntity>& levels);

KycStatusEntity buildKycStatusFromData(const QList<KycApplicationEntity>& applications,
                                       const QList<KycLevelEntity>& levels);

// The highest approved level over the highest level number, as a percentage in
// [0, 100]; 0 without levels or when no level number is above 0.
double verificationProgressPercent(const QList<KycLevelEntity>& levels,
                                   const QList<KycApplicationEntity>& applications);

}  // namespace qv

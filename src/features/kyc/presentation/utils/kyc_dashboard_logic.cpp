/*
 * Derives what the dashboard shows from plain lists of levels and applications, without keeping
 * state between calls. The highest approved level number is the base: locking, the overall status
 * and the progress are all measured against it. Applications are tied to levels by id, while order
 * and locking go by level number. The input lists are never changed; sorting works on a copy.
 */
#include "features/kyc/presentation/utils/kyc_dashboard_logic.h"

#include <algorithm>

namespace qv {

namespace {

// Milliseconds since the epoch of an application's date; the epoch when it has none.
qint64 kycApplicationInstantMs(const KycApplicationEntity& application) {
  // The last update counts before the creation date. Milliseconds since the epoch make dates from
  // different time zones comparable.
  if (application.updatedAt) return application.updatedAt->toMSecsSinceEpoch();
  if (application.createdAt) return application.createdAt->toMSecsSinceEpoch();
  return 0;
}

QList<KycLevelEntity> kycLevelsByNumber(const QList<KycLevelEntity>& levels) {
  QList<KycLevelEntity> sorted = levels;
  // A stable sort keeps levels with the same number in their given order: numbers 2, 1a, 1b become
  // 1a, 1b, 2.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const KycLevelEntity& a, const KycLevelEntity& b) { return a.level < b.level; });
  return sorted;
}

}  // namespace

qint64 highestApprovedLevelNumber(const QList<KycLevelEntity>& levels,
                                  const QList<KycApplicationEntity>& applications) {
  // Starting at 0 means that only positive level numbers can raise the result. Gaps do not matter:
  // approvals for levels 1 and 3 give 3, even without one for level 2.
  qint64 highest = 0;
  for (const KycApplicationEntity& application : applications) {
    if (application.status != KycApplicationStatus::approved) continue;
    const auto level = std::find_if(levels.begin(), levels.end(),
                                    [&](const KycLevelEntity& l) { return l.id == application.levelId; });
    if (level != levels.end() && level->level > highest) highest = level->level;
  }
  return highest;
}

std::optional<KycApplicationEntity> latestApplicationForLevel(const QList<KycApplicationEntity>& applications,
                                                              const QString& levelId) {
  // The first of the newest wins, so only a strictly later date replaces it.
  const KycApplicationEntity* latest = nullptr;
  qint64 latestMs = 0;
  for (const KycApplicationEntity& application : applications) {
    if (application.levelId != levelId) continue;
    const qint64 ms = kycApplicationInstantMs(application);
    // The null check lets the first match in even when it has no date and its time is 0, which
    // would not be later than the initial latestMs.
    if (!latest || ms > latestMs) {
      latest = &application;
      latestMs = ms;
    }
  }
  if (!latest) return std::nullopt;
  return *latest;
}

QList<KycLevelUiState> buildLevelUiStates(const QList<KycApplicationEntity>& applications,
                                          const QList<KycLevelEntity>& levels) {
  const qint64 highest = highestApprovedLevelNumber(levels, applications);
  // One pending application, for whichever level, blocks starting on all levels.
  const bool anyPending = std::any_of(applications.begin(), applications.end(), [](const KycApplicationEntity& a) {
    return a.status == KycApplicationStatus::pending;
  });
  QList<KycLevelUiState> states;
  for (const KycLevelEntity& level : kycLevelsByNumber(levels)) {
    KycLevelUiState state{.level = level, .latestApplication = latestApplicationForLevel(applications, level.id)};
    // Without an application this is empty and equals none of the statuses, so both flags below
    // are false.
    const std::optional<KycApplicationStatus> status =
        state.latestApplication ? std::optional(state.latestApplication->status) : std::nullopt;
    const bool rejected = status == KycApplicationStatus::rejected;
    const bool needsInfo = status == KycApplicationStatus::additionalInfoRequired;
    // With level 1 approved, level 2 is open and level 3 is locked, as 3 > 1 + 1. With nothing
    // approved, level 1 is open and level 2 is locked.
    state.isLocked = level.level > highest + 1;
    state.canStart =
        !state.isLocked && status != KycApplicationStatus::pending && !anyPending && (!status || rejected || needsInfo);
    state.hasApplication = state.latestApplication.has_value();
    // Unlike canStart, this ignores pending applications elsewhere: if level 1 is rejected while
    // level 2 is pending, level 1 can be updated but not started. A request for more information
    // can be answered even on a locked level.
    state.canUpdate = needsInfo || (rejected && !state.isLocked);
    states.append(std::move(state));
  }
  return states;
}

KycStatusEntity buildKycStatusFromData(const QList<KycApplicationEntity>& applications,
                                       const QList<KycLevelEntity>& levels) {
  const qint64 highest = highestApprovedLevelNumber(levels, applications);
  KycStatusEntity status;
  status.isFullyVerified =
      highest >= 1 &&
      std::none_of(levels.begin(), levels.end(), [highest](const KycLevelEntity& l) { return l.level > highest; });
  if (highest >= 1) {
    status.currentLevel = highest;
    const QList<KycLevelEntity> sorted = kycLevelsByNumber(levels);
    const auto named =
        std::find_if(sorted.begin(), sorted.end(), [highest](const KycLevelEntity& l) { return l.level == highest; });
    if (named != sorted.end()) status.currentLevelName = named->name;
  }
  // Takes the first pending application in list order, whatever its date.
  const auto pending = std::find_if(applications.begin(), applications.end(), [](const KycApplicationEntity& a) {
    return a.status == KycApplicationStatus::pending;
  });
  if (pending != applications.end()) status.pendingApplication = *pending;
  return status;
}

double verificationProgressPercent(const QList<KycLevelEntity>& levels,
                                   const QList<KycApplicationEntity>& applications) {
  // max_element returns the end iterator for an empty list, which must not be dereferenced.
  if (levels.isEmpty()) return 0;
  const qint64 maxLevel =
      std::max_element(levels.begin(), levels.end(), [](const KycLevelEntity& a, const KycLevelEntity& b) {
        return a.level < b.level;
      })->level;
  if (maxLevel <= 0) return 0;
  // Converted before dividing, since integer division would turn 2 of 3 levels into 0 instead of
  // 66.67.
  const double percent = double(highestApprovedLevelNumber(levels, applications)) / double(maxLevel) * 100.0;
  return std::clamp(percent, 0.0, 100.0);
}

}  // namespace qv

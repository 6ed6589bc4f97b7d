#pragma once
// The identity verification dashboard's states; each carries its own copies of
// the lists it shows, in the server's order.

#include <QList>
#include <variant>

#include "core/errors/failures.h"
#include "features/kyc/domain/entities/kyc_application_entity.h"
#include "features/kyc/domain/entities/kyc_level_entity.h"
#include "features/kyc/domain/repositories/kyc_repository.h"

namespace qv {

struct KycInitial {
  bool operator==(const KycInitial&) const = default;
};
struct KycLoading {
  QString message;  // shown under the spinner
  bool operator==(const KycLoading&) const = default;
};
struct KycLevelsLoaded {
  QList<KycLevelEntity> levels;
  bool operator==(const KycLevelsLoaded&) const = default;
};
struct KycApplicationsLoaded {
  QList<KycApplicationEntity> applications;
  bool operator==(const KycApplicationsLoaded&) const = default;
};
// Where a submission through the state machine would end; nothing emits it yet,
// and the dashboard already answers it (a green snack bar and a reload).
struct KycApplicationSubmitSuccess {
  bool operator==(const KycApplicationSubmitSuccess&) const = default;
};
struct KycDashboardLoaded {
  QList<KycLevelEntity> levels;
  QList<KycApplicationEntity> applications;
  KycStatusEntity status;
  bool operator==(const KycDashboardLoaded&) const = default;
};
struct KycError {
  Failure failure = ServerFailure(QString());
  QString message;  // the failure's message
  bool operator==(const KycError&) const = default;
};

using KycState = std::variant<KycInitial, KycLoading, KycLevelsLoaded, KycApplicationsLoaded,
                              KycApplicationSubmitSuccess, KycDashboardLoaded, KycError>;

}  // namespace qv

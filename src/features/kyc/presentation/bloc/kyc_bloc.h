#pragma once
// The state machine behind the identity verification dashboard: it loads the
// levels, then the user's applications (never after a levels failure), and
// publishes them with the overall status. One per dashboard page, made with
// makeStateHolder and closed with the page.

#include <memory>

#include "core/state/state_holder.h"
#include "features/kyc/presentation/bloc/kyc_event.h"
#include "features/kyc/presentation/bloc/kyc_state.h"

namespace qv {

class GetKycApplicationsUseCase;
class GetKycLevelsUseCase;
class SubmitKycApplicationUseCase;

class KycBloc : public Bloc<KycEvent, KycState> {
  Q_OBJECT
 public:
  static inline const QString kLoadingDashboard = QStringLiteral("Loading verification...");
  static inline const QString kLoadingLevels = QStringLiteral("Loading KYC levels...");
  static inline const QString kLoadingApplications = QStringLiteral("Loading your KYC applications...");

  // `submit` is held for a submission handler; none uses it yet.
  KycBloc(std::shared_ptr<GetKycLevelsUseCase> levels, std::shared_ptr<GetKycApplicationsUseCase> applications,
          std::shared_ptr<SubmitKycApplicationUseCase> submit);
  ~KycBloc() override;

 protected:
  QCoro::Task<void> handle(KycEvent event) override;

 private:
  QCoro::Task<void> loadDashboard();
  QCoro::Task<void> loadLevels();
  QCoro::Task<void> loadApplications();

  std::shared_ptr<GetKycLevelsUseCase> levels_;
  std::shared_ptr<GetKycApplicationsUseCase> applications_;
  std::shared_ptr<SubmitKycApplicationUseCase> submit_;
};

}  // namespace qv

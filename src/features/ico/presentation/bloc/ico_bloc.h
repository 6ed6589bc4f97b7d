#pragma once
// The ICO investor pages' holder: the dashboard (featured offerings, portfolio,
// transactions and statistics requested together), the portfolio with its
// one-month performance, the featured offerings, one offering, the statistics,
// the transactions and a new investment. Loads may overlap; the last state
// emitted is the one shown.

#include <memory>

#include "core/state/state_holder.h"
#include "features/ico/domain/repositories/ico_repository.h"
#include "features/ico/presentation/bloc/ico_state.h"

namespace qv::ico {

class IcoBloc : public Bloc<IcoEvent, IcoState> {
  Q_OBJECT
 public:
  static constexpr const char* kPerformanceTimeframe = "1M";

  explicit IcoBloc(std::shared_ptr<IcoRepository> repository);

 protected:
  QCoro::Task<void> handle(IcoEvent event) override;

 private:
  QCoro::Task<void> loadDashboard();
  QCoro::Task<void> loadPortfolio();
  QCoro::Task<void> loadFeatured();
  QCoro::Task<void> loadStats();
  QCoro::Task<void> loadOfferingDetail(QString offeringId);
  QCoro::Task<void> loadTransactions();
  QCoro::Task<void> createInvestment(QString offeringId, double amount);

  std::shared_ptr<IcoRepository> repository_;
};

}  // namespace qv::ico

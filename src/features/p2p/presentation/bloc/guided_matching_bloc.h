#pragma once
// A guided matching form: the trader's criteria one by one, the matching, and how
// the best offer's price compares with the market.

#include <memory>
#include <optional>
#include <variant>

#include "core/errors/failures.h"
#include "core/state/state_holder.h"
#include "features/p2p/domain/usecases/p2p_matching_usecases.h"

namespace qv::p2p {

// Sets the criterion `field` ("tradeType", "amount", ...) to `value`; null
// removes it. "amount" is kept as a real number and "maxResults" as an integer:
// a value that does not read as one is dropped.
struct GuidedMatchingFieldUpdated {
  QString field;
  Json value;
  bool operator==(const GuidedMatchingFieldUpdated&) const = default;
};
namespace guided_matching {
struct GuidedMatchingRequested {
  bool operator==(const GuidedMatchingRequested&) const = default;
};
}  // namespace guided_matching
struct GuidedMatchingRetryRequested {
  bool operator==(const GuidedMatchingRetryRequested&) const = default;
};
using GuidedMatchingEvent =
    std::variant<GuidedMatchingFieldUpdated, guided_matching::GuidedMatchingRequested, GuidedMatchingRetryRequested>;

// The criteria are a JSON object from criterion name to value.
struct GuidedMatchingInitial {
  Json criteria = Json::object();
  bool operator==(const GuidedMatchingInitial&) const = default;
};
struct GuidedMatchingLoading {
  Json criteria;  // the criteria sent
  bool operator==(const GuidedMatchingLoading&) const = default;
};
struct GuidedMatchingLoaded {
  GuidedMatchingResponse response;
  std::optional<PriceComparisonResponse> priceComparison;
  bool operator==(const GuidedMatchingLoaded&) const = default;
};
struct GuidedMatchingError {
  Failure failure;
  Json criteria;
  bool operator==(const GuidedMatchingError&) const = default;
};
using GuidedMatchingState =
    std::variant<GuidedMatchingInitial, GuidedMatchingLoading, GuidedMatchingLoaded, GuidedMatchingError>;

// A request checks the required criteria in order ("Missing required field: " +
// the first missing: absent, null or empty as text), runs the matching with
// "maxResults" 30 unless set, and, when something matched, compares the first
// match's price; a failed comparison is left out, not shown.
class GuidedMatchingBloc : public Bloc<GuidedMatchingEvent, GuidedMatchingState> {
  Q_OBJECT
 public:
  static constexpr int kDefaultMaxResults = 30;

  GuidedMatchingBloc(std::shared_ptr<GuidedMatchingUseCase> match, std::shared_ptr<ComparePricesUseCase> compare);

  const Json& criteria() const { return criteria_; }

 protected:
  QCoro::Task<void> handle(GuidedMatchingEvent event) override;

 private:
  void update(const GuidedMatchingFieldUpdated& field);
  QCoro::Task<void> run();

  std::shared_ptr<GuidedMatchingUseCase> match_;
  std::shared_ptr<ComparePricesUseCase> compare_;
  Json criteria_ = Json::object();
};

}  // namespace qv::p2p

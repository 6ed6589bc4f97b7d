/*
 * Builds the request body of an offer and checks offer input before it reaches the repository.
 * Creating and updating share offerInputFailure, which reads the free-form configuration objects
 * through small number checks and stops at the first failure. Input that passes is moved into the
 * repository, whose answer comes back unchanged.
 */
#include "features/p2p/domain/usecases/p2p_offer_usecases.h"

#include <algorithm>
#include <array>

namespace qv::p2p {

namespace {

// Searched with a std::string, so entries are compared by content and with case: "createdat" is
// refused.
constexpr std::array<const char*, 6> kOfferSortFields{"createdAt",          "updatedAt", "priceConfig.finalPrice",
                                                      "amountConfig.total", "views",     "user.completionRate"};

// A member that must be a number above 0; a missing one or another kind fails.
bool positiveNumber(const Json& object, const char* key) {
  const Json* value = json::find(object, key);
  return value && value->is_number() && value->get<double>() > 0;
}

// A requirement is checked only when given; one of another kind than a number fails.
bool requirementFails(const Json& requirements, const char* key, double min, std::optional<double> max = {}) {
  const Json* value = json::find(requirements, key);
  if (!value) return false;
  if (!value->is_number()) return true;
  const double number = value->get<double>();
  // The bounds themselves pass: with 0 and 100, a rate of 100 is accepted and 100.5 fails. Without
  // `max` there is no upper bound.
  return number < min || (max && number > *max);
}

Failure invalid(const char* message) {
  return ValidationFailure(QString::fromLatin1(message));
}

// A function cannot mix return with co_return, so this coroutine turns the Failure into a task and
// lets the create and update calls return the repository's task directly.
QCoro::Task<Result<P2POfferEntity>> failedOffer(Failure failure) {
  co_return fail(std::move(failure));
}

}  // namespace

Json CreateOfferParams::toPayload() const {
  Json payload = Json::object();
  payload["type"] = json::toStd(type);
  payload["currency"] = json::toStd(currency);
  payload["walletType"] = json::toStd(walletType);
  payload["amountConfig"] = amountConfig;
  payload["priceConfig"] = priceConfig;
  payload["tradeSettings"] = tradeSettings;
  // An absent optional leaves its key out of the payload altogether instead of sending null.
  if (locationSettings) payload["locationSettings"] = *locationSettings;
  if (userRequirements) payload["userRequirements"] = *userRequirements;
  if (paymentMethodIds) payload["paymentMethodIds"] = json::orNull(paymentMethodIds);
  return payload;
}

// Only the page and the sort field are checked; `limit` and `sortOrder` go on as given.
QCoro::Task<Result<P2POffersResponse>> GetOffersUseCase::call(GetOffersParams params) {
  if (params.page < 1) co_return fail(invalid("Page must be greater than 0"));
  const std::string field = json::toStd(params.sortField);
  if (std::find(kOfferSortFields.begin(), kOfferSortFields.end(), field) == kOfferSortFields.end())
    co_return fail(invalid("Invalid sort field"));
  auto task = repository_->getOffers(std::move(params));
  co_return co_await std::move(task);
}

std::optional<Failure> offerInputFailure(const CreateOfferParams& params) {
  if (params.type.isEmpty()) return invalid("Trade type is required");
  // The match is exact: "buy" fails here, though guided matching accepts it.
  if (params.type != QLatin1String("BUY") && params.type != QLatin1String("SELL"))
    return invalid("Trade type must be BUY or SELL");
  if (params.currency.isEmpty()) return invalid("Currency is required");
  if (params.walletType != QLatin1String("FIAT") && params.walletType != QLatin1String("SPOT") &&
      params.walletType != QLatin1String("ECO"))
    return invalid("Wallet type must be FIAT, SPOT, or ECO");
  if (!positiveNumber(params.amountConfig, "total")) return invalid("Total amount must be greater than 0");
  if (!positiveNumber(params.priceConfig, "finalPrice")) return invalid("Final price must be greater than 0");
  // A missing "autoCancel" fails just like 0 or the text "30"; the number 30 passes.
  if (!offerAutoCancelSet(params.tradeSettings)) return invalid("Auto cancel time must be greater than 0");
  if (params.userRequirements) return offerRequirementsFailure(*params.userRequirements);
  return std::nullopt;
}

// The order decides the message: minSuccessRate 120 with minAccountAge -1 reports the success
// rate, as the account age is checked after it.
std::optional<Failure> offerRequirementsFailure(const Json& requirements) {
  if (requirementFails(requirements, "minCompletedTrades", 0))
    return invalid("Minimum completed trades cannot be negative");
  if (requirementFails(requirements, "minSuccessRate", 0, 100))
    return invalid("Minimum success rate must be between 0 and 100");
  if (requirementFails(requirements, "minAccountAge", 0)) return invalid("Minimum account age cannot be negative");
  return std::nullopt;
}

bool offerAutoCancelSet(const Json& tradeSettings) {
  return positiveNumber(tradeSettings, "autoCancel");
}

QCoro::Task<Result<P2POfferEntity>> CreateOfferUseCase::call(CreateOfferParams params) {
  if (auto failure = offerInputFailure(params)) return failedOffer(std::move(*failure));
  return repository_->createOffer(std::move(params));
}

QCoro::Task<Result<P2POfferEntity>> UpdateOfferUseCase::call(UpdateOfferParams params) {
  // The whole offer is checked, so an update has to carry every required member, not only the
  // changed ones. The id itself is not checked.
  if (auto failure = offerInputFailure(params.offer)) return failedOffer(std::move(*failure));
  return repository_->updateOffer(std::move(params.id), std::move(params.offer));
}

}  // namespace qv::p2p

/*
 * Gathers matching criteria one by one in a JSON object and, on request, turns a copy of it into
 * typed parameters, runs the matching and then prices the first match against the market. A field
 * update changes criteria_ without emitting a state; a retry queues an ordinary request, so both
 * end in run(). The loading and error states carry the copy the run started with, and later edits
 * do not reach a run under way.
 */
#include "features/p2p/presentation/bloc/guided_matching_bloc.h"

#include <algorithm>
#include <array>

namespace qv::p2p {

namespace {

// The order decides which gap is reported: with amount and location both absent, the error names
// amount. maxResults is not listed because matchingParamsOf() supplies a default.
constexpr std::array<const char*, 7> kRequiredCriteria{
    "tradeType", "cryptocurrency", "amount", "paymentMethods", "pricePreference", "traderPreference", "location"};

QString criterionText(const Json& criteria, const char* key) {
  const Json* value = json::find(criteria, key);
  return value ? json::displayText(value) : QString();
}

GuidedMatchingParams matchingParamsOf(const Json& criteria) {
  GuidedMatchingParams params;
  params.tradeType = criterionText(criteria, "tradeType");
  params.cryptocurrency = criterionText(criteria, "cryptocurrency");
  params.amount = json::numberOrZero(json::find(criteria, "amount"));
  if (const Json* methods = json::find(criteria, "paymentMethods"); methods && methods->is_array())
    for (const Json& method : *methods) params.paymentMethods << json::displayText(&method);
  params.pricePreference = criterionText(criteria, "pricePreference");
  params.traderPreference = criterionText(criteria, "traderPreference");
  params.location = criterionText(criteria, "location");
  // The clamp comes before the narrowing cast, so 5000000000 becomes 1000 instead of wrapping, and
  // -7 becomes -1.
  const std::optional<qint64> maxResults = json::integerOrNull(json::find(criteria, "maxResults"));
  // Beyond int the use case refuses it as out of range anyway.
  params.maxResults =
      maxResults ? static_cast<int>(std::clamp<qint64>(*maxResults, -1, 1000)) : GuidedMatchingBloc::kDefaultMaxResults;
  return params;
}

}  // namespace

// The holder lives until its handlers finish (destroyWhenIdle), so members are
// safe to read after a wait. Tasks are named before each wait: g++ 12
// mis-destroys temporaries inside a co_await expression.

GuidedMatchingBloc::GuidedMatchingBloc(std::shared_ptr<GuidedMatchingUseCase> match,
                                       std::shared_ptr<ComparePricesUseCase> compare)
    : Bloc(GuidedMatchingInitial{}), match_(std::move(match)), compare_(std::move(compare)) {}

QCoro::Task<void> GuidedMatchingBloc::handle(GuidedMatchingEvent event) {
  if (const auto* field = std::get_if<GuidedMatchingFieldUpdated>(&event)) {
    update(*field);
    co_return;
  }
  if (std::holds_alternative<GuidedMatchingRetryRequested>(event)) {
    add(guided_matching::GuidedMatchingRequested{});
    co_return;
  }
  auto running = run();
  co_await std::move(running);
}

void GuidedMatchingBloc::update(const GuidedMatchingFieldUpdated& field) {
  const std::string key = json::toStd(field.field);
  // An empty optional marks a value that could not be read. It erases the criterion just as null
  // does, so a bad amount makes the next run report it missing instead of matching with the
  // previous figure.
  std::optional<Json> value = field.value;
  if (key == "amount") {
    const std::optional<double> amount = json::numberOrNull(&field.value);
    value = amount ? std::optional<Json>(*amount) : std::nullopt;
  } else if (key == "maxResults") {
    const std::optional<qint64> count = json::integerOrNull(&field.value);
    value = count ? std::optional<Json>(*count) : std::nullopt;
  }
  if (!value || value->is_null())
    criteria_.erase(key);
  else
    criteria_[key] = std::move(*value);
}

QCoro::Task<void> GuidedMatchingBloc::run() {
  const Json criteria = criteria_;
  for (const char* key : kRequiredCriteria) {
    if (criterionText(criteria, key).isEmpty()) {
      emitState(GuidedMatchingError{ValidationFailure(QStringLiteral("Missing required field: ") + key), criteria});
      co_return;
    }
  }
  emitState(GuidedMatchingLoading{criteria});
  // Kept in a local because the comparison after the wait needs the same currency, type and amount
  // that were matched.
  const GuidedMatchingParams params = matchingParamsOf(criteria);
  auto matching = match_->call(params);
  Result<GuidedMatchingResponse> found = co_await std::move(matching);
  if (!found) {
    emitState(GuidedMatchingError{found.error(), criteria});
    co_return;
  }
  std::optional<PriceComparisonResponse> comparison;
  // first() needs a non-empty list. Without matches the result is still shown as loaded, with no
  // comparison.
  if (!found->matches.isEmpty()) {
    auto comparing =
        compare_->call({params.cryptocurrency, params.tradeType, params.amount, found->matches.first().price});
    Result<PriceComparisonResponse> compared = co_await std::move(comparing);
    if (compared) comparison = std::move(*compared);
  }
  emitState(GuidedMatchingLoaded{std::move(*found), std::move(comparison)});
}

}  // namespace qv::p2p

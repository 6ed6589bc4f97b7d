/*
 * Checks the input of guided matching and price comparison before the repository is asked. Each
 * use case runs its own check function, which returns the first Failure or nothing; a Failure ends
 * the call there, otherwise the parameters are moved into the repository and its answer is handed
 * back. The checks only read, so texts go on with the case and spaces they came with.
 */
#include "features/p2p/domain/usecases/p2p_matching_usecases.h"

#include <QStringList>

namespace qv::p2p {

namespace {

bool isTradeSide(const QString& tradeType) {
  const QString side = tradeType.toLower();
  return side == QLatin1String("buy") || side == QLatin1String("sell");
}

// `allowed` must be written in lower case, as only `value` is folded: "Best" matches "best", but "
// best" does not because nothing is trimmed.
bool isOneOf(const QString& value, const QStringList& allowed) {
  return allowed.contains(value.toLower());
}

Failure matchingInvalid(const QString& message) {
  return ValidationFailure(message);
}

const QString kTradeSideMessage = QStringLiteral("Trade type must be \"buy\" or \"sell\"");
const QString kCryptocurrencyMessage = QStringLiteral("Cryptocurrency is required");
const QString kAmountMessage = QStringLiteral("Amount must be greater than 0");

std::optional<Failure> matchingInputFailure(const GuidedMatchingParams& p) {
  if (!isTradeSide(p.tradeType)) return matchingInvalid(kTradeSideMessage);
  if (p.cryptocurrency.trimmed().isEmpty()) return matchingInvalid(kCryptocurrencyMessage);
  if (p.amount <= 0) return matchingInvalid(kAmountMessage);  // NaN passes
  if (p.paymentMethods.isEmpty()) return matchingInvalid(QStringLiteral("At least one payment method is required"));
  if (!isOneOf(p.pricePreference, {"best", "market", "average", "flexible"}))
    return matchingInvalid(QStringLiteral("Invalid price preference: ") + p.pricePreference);
  if (!isOneOf(p.traderPreference, {"verified", "experienced", "any", "trusted"}))
    return matchingInvalid(QStringLiteral("Invalid trader preference: ") + p.traderPreference);
  // Both ends are allowed: 1 and 50 pass, 0 and 51 fail.
  if (p.maxResults < 1 || p.maxResults > 50)
    return matchingInvalid(QStringLiteral("Max results must be between 1 and 50"));
  return std::nullopt;
}

// The cryptocurrency comes before the trade type here, the reverse of guided matching: an empty
// cryptocurrency with type "hold" reports the cryptocurrency here and the trade type there.
std::optional<Failure> comparisonInputFailure(const ComparePricesParams& p) {
  if (p.cryptocurrency.trimmed().isEmpty()) return matchingInvalid(kCryptocurrencyMessage);
  if (!isTradeSide(p.tradeType)) return matchingInvalid(kTradeSideMessage);
  if (p.amount <= 0) return matchingInvalid(kAmountMessage);
  if (p.p2pPrice <= 0) return matchingInvalid(QStringLiteral("P2P price must be greater than 0"));
  return std::nullopt;
}

}  // namespace

QCoro::Task<Result<GuidedMatchingResponse>> GuidedMatchingUseCase::call(GuidedMatchingParams params) {
  if (auto failure = matchingInputFailure(params)) co_return fail(std::move(*failure));
  // `params` is moved from here, so whatever reads it has to stay above this line.
  auto task = repository_->findMatches(std::move(params));
  co_return co_await std::move(task);
}

QCoro::Task<Result<PriceComparisonResponse>> ComparePricesUseCase::call(ComparePricesParams params) {
  if (auto failure = comparisonInputFailure(params)) co_return fail(std::move(*failure));
  auto task = repository_->comparePrices(std::move(params));
  co_return co_await std::move(task);
}

}  // namespace qv::p2p

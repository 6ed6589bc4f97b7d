/*
 * Runs one recommendation operation, picked by the params, against the repository and reports it
 * as a ManageRecommendationsResult. call checks the operation's inputs first, then either sends a
 * change through recommendationChange or reads a value itself. A repository failure is passed on
 * as the use case's own, and a change that succeeds gives a result with both members empty.
 */
#include "features/p2p/domain/usecases/p2p_recommendation_usecases.h"

namespace qv::p2p {

namespace {

const QString kIdRequired = QStringLiteral("Recommendation ID is required for this operation");
const QString kPreferencesRequired = QStringLiteral("Preferences are required for update operation");

// The change an operation without a value makes (its needs already checked).
QCoro::Task<Result<void>> recommendationChange(P2PRecommendationRepository& repository,
                                               const ManageRecommendationsParams& params) {
  // Not a coroutine: it hands back the repository's own task. The dereferences rely on call having
  // refused a missing id or missing preferences, and the default branch stands for markAllAsRead,
  // so a new change needs its own case.
  switch (params.operation) {
    case RecommendationOperation::markAsRead:
      return repository.markAsRead(*params.recommendationId);
    case RecommendationOperation::delete_:
      return repository.deleteRecommendation(*params.recommendationId);
    case RecommendationOperation::updatePreferences:
      return repository.updatePreferences({*params.preferences});
    default:
      return repository.markAllAsRead();
  }
}

}  // namespace

QString recommendationOperationText(RecommendationOperation operation) {
  static const char* const names[] = {"markAsRead",     "markAllAsRead",     "delete",
                                      "getUnreadCount", "updatePreferences", "getPreferences"};
  // The enumerator's number is the index, so the names must keep the enum's order: delete_ is 2
  // and gives "RecommendationOperation.delete".
  return QStringLiteral("RecommendationOperation.") + QLatin1String(names[int(operation)]);
}

QCoro::Task<Result<ManageRecommendationsResult>> ManageRecommendationsUseCase::call(
    ManageRecommendationsParams params) {
  // A copy of the pointer in the coroutine's frame keeps the repository alive across the waits,
  // even if the use case goes away.
  auto repository = repository_;
  const bool needsId =
      params.operation == RecommendationOperation::markAsRead || params.operation == RecommendationOperation::delete_;
  // An empty id is refused like a missing one, before any request.
  if (needsId && (!params.recommendationId || params.recommendationId->isEmpty()))
    co_return fail(ValidationFailure(kIdRequired));
  if (params.operation == RecommendationOperation::updatePreferences && !params.preferences)
    co_return fail(ValidationFailure(kPreferencesRequired));
  switch (params.operation) {
    case RecommendationOperation::markAsRead:
    case RecommendationOperation::delete_:
    case RecommendationOperation::markAllAsRead:
    case RecommendationOperation::updatePreferences: {
      auto task = recommendationChange(*repository, params);
      const Result<void> done = co_await std::move(task);
      if (!done) co_return fail(done.error());
      co_return ManageRecommendationsResult{};
    }
    case RecommendationOperation::getUnreadCount: {
      auto task = repository->getUnreadCount();
      const Result<qint64> count = co_await std::move(task);
      if (!count) co_return fail(count.error());
      co_return ManageRecommendationsResult{std::nullopt, *count};
    }
    case RecommendationOperation::getPreferences: {
      auto task = repository->getPreferences();
      const Result<P2PRecommendationPreferences> preferences = co_await std::move(task);
      if (!preferences) co_return fail(preferences.error());
      co_return ManageRecommendationsResult{*preferences, std::nullopt};
    }
  }
  co_return ManageRecommendationsResult{};
}

}  // namespace qv::p2p

#pragma once
// The recommendation use cases over P2PRecommendationRepository.

#include <QString>
#include <memory>
#include <optional>

#include "core/usecases/usecase.h"
#include "features/p2p/domain/repositories/p2p_recommendation_repository.h"

namespace qv::p2p {

// `delete_` is named "delete" (a keyword in C++).
enum class RecommendationOperation {
  markAsRead,
  markAllAsRead,
  delete_,
  getUnreadCount,
  updatePreferences,
  getPreferences
};

// "RecommendationOperation." + the value's name.
QString recommendationOperationText(RecommendationOperation operation);

struct ManageRecommendationsParams {
  RecommendationOperation operation = RecommendationOperation::getUnreadCount;
  std::optional<QString> recommendationId;
  std::optional<Json> preferences;  // an object
  bool operator==(const ManageRecommendationsParams&) const = default;
};

// What an operation gives: the preferences, the count, or nothing.
struct ManageRecommendationsResult {
  std::optional<P2PRecommendationPreferences> preferences;
  std::optional<qint64> count;
  bool operator==(const ManageRecommendationsResult&) const = default;
};

// Checks what the operation needs (an id for markAsRead and delete, preferences
// for updatePreferences) before it asks the repository.
class ManageRecommendationsUseCase : public UseCase<ManageRecommendationsResult, ManageRecommendationsParams> {
 public:
  explicit ManageRecommendationsUseCase(std::shared_ptr<P2PRecommendationRepository> repository)
      : repository_(std::move(repository)) {}
  QCoro::Task<Result<ManageRecommendationsResult>> call(ManageRecommendationsParams params) override;

 private:
  std::shared_ptr<P2PRecommendationRepository> repository_;
};

class GetRecommendationsUseCase : public UseCase<QList<P2PRecommendationEntity>, NoParams> {
 public:
  explicit GetRecommendationsUseCase(std::shared_ptr<P2PRecommendationRepository> repository)
      : repository_(std::move(repository)) {}
  QCoro::Task<Result<QList<P2PRecommendationEntity>>> call(NoParams) override {
    return repository_->getRecommendations();
  }

 private:
  std::shared_ptr<P2PRecommendationRepository> repository_;
};

// No price-alert call is defined: answers the not-available failure.
class CreatePriceAlertUseCase : public UseCase<void, P2PRecommendationPreferences> {
 public:
  explicit CreatePriceAlertUseCase(std::shared_ptr<P2PRecommendationRepository> repository)
      : repository_(std::move(repository)) {}
  QCoro::Task<Result<void>> call(P2PRecommendationPreferences alert) override {
    return repository_->createPriceAlert(std::move(alert));
  }

 private:
  std::shared_ptr<P2PRecommendationRepository> repository_;
};

}  // namespace qv::p2p

#pragma once
// The store's product operations.

#include <memory>

#include "core/usecases/usecase.h"
#include "features/store/domain/repositories/ecommerce_repository.h"

namespace qv::store {

struct GetProductsParams {
  int page = 1;
  int limit = 20;
  std::optional<QString> search;
  std::optional<QString> sortBy;

  bool operator==(const GetProductsParams&) const = default;
};

// Only the search reaches the repository; the backend always answers the full list.
class GetProductsUseCase : public UseCase<QList<ProductEntity>, GetProductsParams> {
 public:
  explicit GetProductsUseCase(std::shared_ptr<EcommerceRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<QList<ProductEntity>>> call(GetProductsParams params) override {
    return repository_->getProducts(params.search);
  }

 private:
  std::shared_ptr<EcommerceRepository> repository_;
};

class GetCategoriesUseCase : public UseCase<QList<CategoryEntity>, NoParams> {
 public:
  explicit GetCategoriesUseCase(std::shared_ptr<EcommerceRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<QList<CategoryEntity>>> call(NoParams) override { return repository_->getCategories(); }

 private:
  std::shared_ptr<EcommerceRepository> repository_;
};

// The products of one category id (the product's "categoryId" or its category's
// id), picked from the full list on this machine.
class GetProductsByCategoryUseCase : public UseCase<QList<ProductEntity>, QString> {
 public:
  explicit GetProductsByCategoryUseCase(std::shared_ptr<EcommerceRepository> repository)
      : repository_(std::move(repository)) {}
  QCoro::Task<Result<QList<ProductEntity>>> call(QString categoryId) override;

 private:
  std::shared_ptr<EcommerceRepository> repository_;
};

// Posts a rating from 1 to 5 and a comment for a product.
class AddReviewUseCase : public UseCase<void, AddReviewParams> {
 public:
  explicit AddReviewUseCase(std::shared_ptr<EcommerceRepository> repository) : repository_(std::move(repository)) {}
  QCoro::Task<Result<void>> call(AddReviewParams params) override;

 private:
  std::shared_ptr<EcommerceRepository> repository_;
};

}  // namespace qv::store

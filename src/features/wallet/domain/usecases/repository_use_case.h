/*
 * Macro that spares each use case the same constructor, repository member and call() declaration.
 */
#pragma once
// Declares a use case that holds one repository; its call() is defined in a .cpp.

#include <memory>

#include "core/usecases/usecase.h"

// The preprocessor splits arguments at commas even inside angle brackets, so a type such as
// QHash<QString, QString> needs an alias first. The expansion already ends in a semicolon, so uses
// need none.
#define QV_REPOSITORY_USE_CASE(Name, Repository, ResultType, Params)                              \
  class Name : public UseCase<ResultType, Params> {                                               \
   public:                                                                                        \
    explicit Name(std::shared_ptr<Repository> repository) : repository_(std::move(repository)) {} \
    QCoro::Task<Result<ResultType>> call(Params params) override;                                 \
                                                                                                  \
   private:                                                                                       \
    std::shared_ptr<Repository> repository_;                                                      \
  };

#pragma once

#include <QCoro/QCoroTask>
#include <QList>

#include "core/errors/failures.h"
#include "features/ico/domain/entities/creator_entities.h"

namespace qv::ico {

// One page of the investors in the creator's offerings.
class CreatorInvestorRepository {
 public:
  virtual ~CreatorInvestorRepository() = default;
  virtual QCoro::Task<Result<QList<CreatorInvestorEntity>>> getInvestors(qint64 page, qint64 limit) = 0;
};

}  // namespace qv::ico

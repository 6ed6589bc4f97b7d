#pragma once
// The contract of one operation: call(params) gives a Result.

#include <QCoro/QCoroTask>

#include "core/errors/failures.h"

namespace qv {

// The parameter of operations without input; all values are equal.
struct NoParams {
  bool operator==(const NoParams&) const = default;
};

template <class R, class Params>
class UseCase {
 public:
  virtual ~UseCase() = default;
  virtual QCoro::Task<Result<R>> call(Params params) = 0;
};

}  // namespace qv

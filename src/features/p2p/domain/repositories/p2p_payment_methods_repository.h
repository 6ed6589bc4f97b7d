#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>

#include "core/errors/failures.h"
#include "features/p2p/domain/entities/p2p_offer_entity.h"

namespace qv::p2p {

// A method a user adds; absent members are left out of the request.
struct CreatePaymentMethodParams {
  QString name;
  std::optional<QString> description;
  std::optional<QString> instructions;
  std::optional<QString> processingTime;
  std::optional<QString> fees;
  std::optional<QString> icon;
  bool operator==(const CreatePaymentMethodParams&) const = default;

  // "name", "description", "instructions", "processingTime", "fees", "icon", in
  // that order, each when given.
  Json toPayload() const;
};

struct UpdatePaymentMethodParams {
  QString id;
  CreatePaymentMethodParams method;
  bool operator==(const UpdatePaymentMethodParams&) const = default;
};

struct DeletePaymentMethodParams {
  QString id;
  bool operator==(const DeletePaymentMethodParams&) const = default;
};

// The payment methods offers can name: the system's and the user's own. The list
// is kept for offline reading. Each answer is a value or a Failure, never a throw.
class P2PPaymentMethodsRepository {
 public:
  virtual ~P2PPaymentMethodsRepository() = default;
  virtual QCoro::Task<Result<QList<P2PPaymentMethodEntity>>> getPaymentMethods() = 0;
  virtual QCoro::Task<Result<P2PPaymentMethodEntity>> createPaymentMethod(CreatePaymentMethodParams params) = 0;
  virtual QCoro::Task<Result<P2PPaymentMethodEntity>> updatePaymentMethod(UpdatePaymentMethodParams params) = 0;
  virtual QCoro::Task<Result<void>> deletePaymentMethod(QString id) = 0;
};

}  // namespace qv::p2p

/*
 * Turns the payment methods the repository answers, which keep their details in a JSON config,
 * into flat entities. Fetching converts a whole list, while adding and updating both pass their
 * single answer through flatMethod. A Failure skips the conversion and its error goes on to the
 * caller.
 */
#include "features/p2p/domain/usecases/p2p_payment_method_usecases.h"

namespace qv::p2p {

namespace {

// Texts as sent, numbers as their text; other kinds are left out of the flat form.
std::optional<QString> configText(const Json& config, const char* key) {
  const Json* value = json::find(config, key);
  if (!value || value->is_object() || value->is_array()) return std::nullopt;
  return json::textOrNull(value);
}

// Tasks are named before each wait: g++ 12 mis-destroys temporaries inside a co_await expression.
QCoro::Task<Result<PaymentMethodEntity>> flatMethod(QCoro::Task<Result<P2PPaymentMethodEntity>> request) {
  // `request` is a by-value parameter, so this coroutine's frame owns the task for as long as the
  // wait lasts.
  const Result<P2PPaymentMethodEntity> method = co_await std::move(request);
  if (!method) co_return fail(method.error());
  co_return flatPaymentMethod(*method);
}

}  // namespace

PaymentMethodEntity flatPaymentMethod(const P2PPaymentMethodEntity& method) {
  PaymentMethodEntity flat;
  flat.id = method.id;
  flat.name = method.name;
  // An object or array under "icon" falls back to "credit_card" just as a missing one does.
  flat.icon = configText(method.config, "icon").value_or(QStringLiteral("credit_card"));
  flat.description = configText(method.config, "description").value_or(QString());
  flat.available = method.isEnabled;
  // An absent text among these four stays unset, whereas a missing description becomes an empty
  // text.
  flat.userId = configText(method.config, "userId");
  flat.processingTime = configText(method.config, "processingTime");
  flat.fees = configText(method.config, "fees");
  flat.instructions = configText(method.config, "instructions");
  flat.popularityRank = json::wholeNumber(json::find(method.config, "popularityRank"));
  return flat;
}

QCoro::Task<Result<QList<PaymentMethodEntity>>> GetPaymentMethodsUseCase::call(NoParams) {
  auto request = repository_->getPaymentMethods();
  const Result<QList<P2PPaymentMethodEntity>> methods = co_await std::move(request);
  if (!methods) co_return fail(methods.error());
  // The repository's order is kept, and an empty list gives an empty list, not a failure.
  QList<PaymentMethodEntity> flat;
  flat.reserve(methods->size());
  for (const P2PPaymentMethodEntity& method : *methods) flat.append(flatPaymentMethod(method));
  co_return flat;
}

QCoro::Task<Result<PaymentMethodEntity>> CreatePaymentMethodBase::call(CreatePaymentMethodParams params) {
  // Not a coroutine itself: the repository is called at once, and flatMethod waits for its task.
  return flatMethod(repository_->createPaymentMethod(std::move(params)));
}

QCoro::Task<Result<PaymentMethodEntity>> UpdatePaymentMethodUseCase::call(UpdatePaymentMethodParams params) {
  return flatMethod(repository_->updatePaymentMethod(std::move(params)));
}

}  // namespace qv::p2p

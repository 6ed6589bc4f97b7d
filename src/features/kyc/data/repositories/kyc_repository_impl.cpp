/*
 * Turns the remote data source's answers into the domain's Result values. Each request awaits the
 * source inside a try block, narrows the returned models to plain entities and sends any exception
 * through failureOf, so callers receive a failure instead of a throw. The requests share only the
 * source pointer and need no particular order.
 */
#include "features/kyc/data/repositories/kyc_repository_impl.h"

#include "core/errors/exception_text.h"
#include "core/errors/exceptions.h"

namespace qv {

namespace {

// Copies the entity base of each model into a new list, in the same order. KycLevelModel adds no
// data members, so nothing is lost by the narrowing; an empty list stays empty.
template <class Model, class Entity>
QList<Entity> kycEntitiesOf(const QList<Model>& models) {
  return QList<Entity>(models.begin(), models.end());
}

}  // namespace

KycRepositoryImpl::KycRepositoryImpl(std::shared_ptr<KycRemoteDataSource> remote) : remote_(std::move(remote)) {}

// Sorts the error by rethrowing it, so `error` must hold an exception; callers pass
// current_exception() from inside a catch block. The handlers run from most to least specific:
// with AppException first, a FormatException would lose its prefix.
Failure KycRepositoryImpl::failureOf(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const FormatException& e) {  // an AppException too: its text form keeps the kind
    return ServerFailure(exceptionText(e));
  } catch (const AppException& e) {
    return ServerFailure(e.message());
  } catch (const std::exception& e) {
    return ServerFailure(exceptionText(e));
  } catch (...) {
    return ServerFailure(QStringLiteral("Unknown error"));
  }
}

// The source is held for the whole call, so a repository dropped by its caller
// meanwhile leaves the request's coroutine intact.

QCoro::Task<Result<QList<KycLevelEntity>>> KycRepositoryImpl::getKycLevels() {
  const auto remote = remote_;
  try {
    const auto models = co_await remote->getKycLevels();
    co_return kycEntitiesOf<KycLevelModel, KycLevelEntity>(models);
  } catch (...) {
    co_return fail(failureOf(std::current_exception()));
  }
}

QCoro::Task<Result<QList<KycApplicationEntity>>> KycRepositoryImpl::getKycApplications() {
  const auto remote = remote_;
  try {
    const auto models = co_await remote->getKycApplications();
    co_return kycEntitiesOf<KycApplicationModel, KycApplicationEntity>(models);
  } catch (...) {
    co_return fail(failureOf(std::current_exception()));
  }
}

QCoro::Task<Result<KycApplicationEntity>> KycRepositoryImpl::submitKycApplication(Json fields, QString levelId) {
  const auto remote = remote_;
  try {
    // Naming the entity type narrows the model before the Result is built from it.
    KycApplicationEntity application = co_await remote->submitKycApplication(std::move(fields), std::move(levelId));
    co_return application;
  } catch (...) {
    co_return fail(failureOf(std::current_exception()));
  }
}

QCoro::Task<Result<QString>> KycRepositoryImpl::uploadKycDocument(QString fieldId, QString filePath) {
  const auto remote = remote_;
  try {
    QString url = co_await remote->uploadKycDocument(std::move(fieldId), std::move(filePath));
    co_return url;
  } catch (...) {
    co_return fail(failureOf(std::current_exception()));
  }
}

}  // namespace qv

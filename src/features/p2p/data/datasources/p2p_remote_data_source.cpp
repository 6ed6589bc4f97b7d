/*
 * Turns each marketplace operation into a single ApiClient call and hands its body on as JSON. A
 * method builds the path and query, starts the request and gives the running task, with a copy of
 * the shared `api_`, to p2pAnswer, which awaits it, checks the body's shape and unifies the
 * errors. Deletes take the same way through p2pUnreadAnswer, which drops the body. The public
 * methods are plain functions, not coroutines: they read what they need from the object before
 * returning, and only the two helpers suspend.
 */
#include "features/p2p/data/datasources/p2p_remote_data_source.h"

#include <QUrlQuery>

#include "core/errors/exception_text.h"
#include "core/errors/exceptions.h"
#include "core/errors/repo_call.h"
#include "core/network/api_client.h"
#include "core/network/path_segment.h"
#include "features/p2p/data/datasources/p2p_answers.h"

namespace qv::p2p {

namespace {

const QString kP2POffersPath = QStringLiteral("/api/p2p/offer");
const QString kP2PPopularOffersPath = QStringLiteral("/api/p2p/offer/popularity");
const QString kP2PPaymentMethodsPath = QStringLiteral("/api/p2p/payment-method");
const QString kP2PTradesPath = QStringLiteral("/api/p2p/trade");
const QString kP2PMatchingPath = QStringLiteral("/api/p2p/guided-matching");
const QString kP2PComparePricesPath = QStringLiteral("/api/p2p/guided-matching/compare-prices");

// How p2pAnswer treats a body: `object` and `list` go through the matching reader, `any` passes
// the data on untouched, and `unread` has no branch there, so the result stays a null Json.
enum class P2PAnswerShape { object, list, any, unread };

// Awaits `request` (already under way) and picks its body; every failure becomes a
// ServerException with the caught error's text. A NotAvailableException passes on.
// `api` keeps the client alive while its request runs.
QCoro::Task<Json> p2pAnswer([[maybe_unused]] std::shared_ptr<ApiClient> api, QCoro::Task<ApiResponse> request,
                            P2PAnswerShape shape) {
  // Declared outside the try so that the text outlives the caught exception.
  std::optional<QString> failure;
  Json body;
  try {
    // The shape is checked inside the same try as the wait, so an answer of the wrong kind reaches
    // the caller as a ServerException, just like a failed request.
    const ApiResponse response = co_await std::move(request);
    if (shape == P2PAnswerShape::list)
      body = p2pListAnswer(response.data);
    else if (shape == P2PAnswerShape::object)
      body = p2pObjectAnswer(response.data);
    else if (shape == P2PAnswerShape::any)
      body = response.data;
  } catch (const NotAvailableException&) {
    // This handler has to stay ahead of the std::exception one; otherwise the type callers can
    // tell apart would be flattened into a ServerException.
    throw;
  } catch (const std::exception& e) {
    failure = errorMessageText(e);
  }
  // The handler has ended by now, so only the copied text travels on; the type of the original
  // error is lost to the caller.
  if (failure) throw ServerException(*failure);
  co_return body;
}

// The caller's `limit` is sent under the name "perPage": page 2 with limit 20 gives
// "page=2&perPage=20". Neither number is checked or clamped here.
void addP2PPage(QUrlQuery& query, int page, int limit) {
  query.addQueryItem(QStringLiteral("page"), QString::number(page));
  query.addQueryItem(QStringLiteral("perPage"), QString::number(limit));
}

// The id passes through pathSegment before it is joined, so callers hand over the plain id and
// must not encode it themselves. The two path builders below follow the same rule.
QString offerPath(const QString& id) {
  return kP2POffersPath + QLatin1Char('/') + pathSegment(id);
}

QString tradePath(const QString& id) {
  return kP2PTradesPath + QLatin1Char('/') + pathSegment(id);
}

QString paymentMethodPath(const QString& id) {
  return kP2PPaymentMethodsPath + QLatin1Char('/') + pathSegment(id);
}

// Narrows p2pAnswer's Json task to a void one. Awaiting it is still necessary, as that is how a
// ServerException from a failed delete gets to the caller.
QCoro::Task<void> p2pUnreadAnswer(std::shared_ptr<ApiClient> api, QCoro::Task<ApiResponse> request) {
  auto answer = p2pAnswer(std::move(api), std::move(request), P2PAnswerShape::unread);
  co_await std::move(answer);
}

}  // namespace

// Nothing of the source is read after a wait: it may be gone when the answer comes.

P2PRemoteDataSourceImpl::P2PRemoteDataSourceImpl(std::shared_ptr<ApiClient> api) : api_(std::move(api)) {}

// Both sort values are sent as given, even when empty. `query` is complete before it is moved into
// the request, so new items must be added above the return.
QCoro::Task<Json> P2PRemoteDataSourceImpl::getOffers(int page, int limit, QString sortField, QString sortOrder) {
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("sortField"), sortField);
  query.addQueryItem(QStringLiteral("sortOrder"), sortOrder);
  addP2PPage(query, page, limit);
  // `api_` is passed twice over: once to start the call, once as a shared_ptr copy that the
  // coroutine holds until the answer has arrived.
  return p2pAnswer(api_, api_->get(kP2POffersPath, std::move(query)), P2PAnswerShape::object);
}

QCoro::Task<Json> P2PRemoteDataSourceImpl::getPopularOffers() {
  return p2pAnswer(api_, api_->get(kP2PPopularOffersPath), P2PAnswerShape::list);
}

QCoro::Task<Json> P2PRemoteDataSourceImpl::createOffer(Json offer) {
  return p2pAnswer(api_, api_->post(kP2POffersPath, std::move(offer)), P2PAnswerShape::object);
}

QCoro::Task<Json> P2PRemoteDataSourceImpl::getPaymentMethods() {
  return p2pAnswer(api_, api_->get(kP2PPaymentMethodsPath), P2PAnswerShape::list);
}

QCoro::Task<Json> P2PRemoteDataSourceImpl::getTrades(int page, int limit) {
  QUrlQuery query;
  addP2PPage(query, page, limit);
  return p2pAnswer(api_, api_->get(kP2PTradesPath, std::move(query)), P2PAnswerShape::object);
}

QCoro::Task<Json> P2PRemoteDataSourceImpl::findMatches(Json criteria) {
  return p2pAnswer(api_, api_->post(kP2PMatchingPath, std::move(criteria)), P2PAnswerShape::object);
}

// The comparison endpoint lies under the guided matching path, but it is a separate POST with its
// own request body.
QCoro::Task<Json> P2PRemoteDataSourceImpl::comparePrices(Json request) {
  return p2pAnswer(api_, api_->post(kP2PComparePricesPath, std::move(request)), P2PAnswerShape::object);
}

QCoro::Task<Json> P2PRemoteDataSourceImpl::getOfferById(QString id) {
  return p2pAnswer(api_, api_->get(offerPath(id)), P2PAnswerShape::object);
}

// The id is read while the path is built, before this function returns, so the waiting task does
// not depend on the local parameter.
QCoro::Task<Json> P2PRemoteDataSourceImpl::updateOffer(QString id, Json offer) {
  return p2pAnswer(api_, api_->put(offerPath(id), std::move(offer)), P2PAnswerShape::object);
}

QCoro::Task<void> P2PRemoteDataSourceImpl::deleteOffer(QString id) {
  return p2pUnreadAnswer(api_, api_->del(offerPath(id)));
}

QCoro::Task<Json> P2PRemoteDataSourceImpl::createPaymentMethod(Json method) {
  return p2pAnswer(api_, api_->post(kP2PPaymentMethodsPath, std::move(method)), P2PAnswerShape::object);
}

QCoro::Task<Json> P2PRemoteDataSourceImpl::updatePaymentMethod(QString id, Json method) {
  return p2pAnswer(api_, api_->put(paymentMethodPath(id), std::move(method)), P2PAnswerShape::object);
}

QCoro::Task<void> P2PRemoteDataSourceImpl::deletePaymentMethod(QString id) {
  return p2pUnreadAnswer(api_, api_->del(paymentMethodPath(id)));
}

QCoro::Task<Json> P2PRemoteDataSourceImpl::initiateTrade(Json request) {
  return p2pAnswer(api_, api_->post(kP2PTradesPath, std::move(request)), P2PAnswerShape::any);
}

QCoro::Task<Json> P2PRemoteDataSourceImpl::getTradeById(QString id) {
  return p2pAnswer(api_, api_->get(tradePath(id)), P2PAnswerShape::object);
}

// For the action "confirm" the path is the trade's own path followed by "/confirm". An empty
// `body` is forwarded as an empty optional, not replaced by an empty object.
QCoro::Task<Json> P2PRemoteDataSourceImpl::tradeAction(QString id, QString action, std::optional<Json> body) {
  const QString path = tradePath(id) + QLatin1Char('/') + action;
  return p2pAnswer(api_, api_->post(path, std::move(body)), P2PAnswerShape::any);
}

}  // namespace qv::p2p

#include "features/p2p/data/datasources/p2p_remote_data_source.h"

#include <QUrlQuery>

#include "core/errors/exception_text.h"
#include "core/errors/exceptions.h"
#include "core/errors/repo_call.h"
#include "core/network/api_client.h"
#include "features/p2p/data/datasources/p2p_answers.h"

namespace qv::p2p {

namespace {

const QString kP2POffersPath = QStringLiteral("/api/p2p/offer");
const QString kP2PPopularOffersPath = QStringLiteral("/api/p2p/offer/popularity");
const QString kP2PPaymentMethodsPath = QStringLiteral("/api/p2p/payment-method");
const QString kP2PTradesPath = QStringLiteral("/api/p2p/trade");
const QString kP2PMatchingPath = QStringLiteral("/api/p2p/guided-matching");
const QString kP2PComparePricesPath = QStringLiteral("/api/p2p/guided-matching/compare-prices");

enum class P2PAnswerShape { object, list };

// Awaits `request` (already under way) and picks its body; every failure becomes a
// ServerException with the caught error's text. A NotAvailableException passes on.
// `api` keeps the client alive while its request runs.
QCoro::Task<Json> p2pAnswer([[maybe_unused]] std::shared_ptr<ApiClient> api, QCoro::Task<ApiResponse> request,
                            P2PAnswerShape shape) {
  std::optional<QString> failure;
  Json body;
  try {
    const ApiResponse response = co_await std::move(request);
    body = shape == P2PAnswerShape::list ? p2pListAnswer(response.data) : p2pObjectAnswer(response.data);
  } catch (const NotAvailableException&) {
    throw;
  } catch (const std::exception& e) {
    failure = errorMessageText(e);
  }
  if (failure) throw ServerException(*failure);
  co_return body;
}

void addP2PPage(QUrlQuery& query, int page, int limit) {
  query.addQueryItem(QStringLiteral("page"), QString::number(page));
  query.addQueryItem(QStringLiteral("perPage"), QString::number(limit));
}

}  // namespace

// Nothing of the source is read after a wait: it may be gone when the answer comes.

P2PRemoteDataSourceImpl::P2PRemoteDataSourceImpl(std::shared_ptr<ApiClient> api) : api_(std::move(api)) {}

QCoro::Task<Json> P2PRemoteDataSourceImpl::getOffers(int page, int limit, QString sortField, QString sortOrder) {
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("sortField"), sortField);
  query.addQueryItem(QStringLiteral("sortOrder"), sortOrder);
  addP2PPage(query, page, limit);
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

QCoro::Task<Json> P2PRemoteDataSourceImpl::comparePrices(Json request) {
  return p2pAnswer(api_, api_->post(kP2PComparePricesPath, std::move(request)), P2PAnswerShape::object);
}

}  // namespace qv::p2p

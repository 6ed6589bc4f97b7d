#pragma once
// The P2P marketplace's REST calls. Answers are handed on as raw JSON: turning
// them into records is the repositories' work.
//
// Every failure reaches the caller as a ServerException carrying the caught
// error's text: the server's "message" or ApiClient's own text ("Resource not
// found", "Connection timeout"), or what was wrong with the answer's shape.

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "core/json/json_reader.h"

namespace qv {
class ApiClient;
}

namespace qv::p2p {

class P2PRemoteDataSource {
 public:
  virtual ~P2PRemoteDataSource() = default;
  // The answers below are an object unless said otherwise; another kind fails.
  // GET "/api/p2p/offer" with sortField, sortOrder, page and perPage, in that order.
  virtual QCoro::Task<Json> getOffers(int page, int limit, QString sortField, QString sortOrder) = 0;
  // A list (an array, bare or under "data"; any other answer gives an empty list).
  virtual QCoro::Task<Json> getPopularOffers() = 0;
  virtual QCoro::Task<Json> createOffer(Json offer) = 0;
  // A list, read like the popular offers.
  virtual QCoro::Task<Json> getPaymentMethods() = 0;
  virtual QCoro::Task<Json> getTrades(int page, int limit) = 0;
  virtual QCoro::Task<Json> findMatches(Json criteria) = 0;
  virtual QCoro::Task<Json> comparePrices(Json request) = 0;
  // GET, PUT and DELETE on "/api/p2p/offer/" + the id; the delete's answer is not read.
  virtual QCoro::Task<Json> getOfferById(QString id) = 0;
  virtual QCoro::Task<Json> updateOffer(QString id, Json offer) = 0;
  virtual QCoro::Task<void> deleteOffer(QString id) = 0;
  // POST "/api/p2p/payment-method"; PUT and DELETE on it + "/" + the id.
  virtual QCoro::Task<Json> createPaymentMethod(Json method) = 0;
  virtual QCoro::Task<Json> updatePaymentMethod(QString id, Json method) = 0;
  virtual QCoro::Task<void> deletePaymentMethod(QString id) = 0;
  // POST "/api/p2p/trade"; the answer is handed on whatever its kind.
  virtual QCoro::Task<Json> initiateTrade(Json request) = 0;
  // GET "/api/p2p/trade/" + the id.
  virtual QCoro::Task<Json> getTradeById(QString id) = 0;
  // POST on the trade + "/" + `action` ("confirm", "message", ...), with `body`
  // when given; the answer is handed on whatever its kind.
  virtual QCoro::Task<Json> tradeAction(QString id, QString action, std::optional<Json> body) = 0;
};

class P2PRemoteDataSourceImpl : public P2PRemoteDataSource {
 public:
  explicit P2PRemoteDataSourceImpl(std::shared_ptr<ApiClient> api);

  QCoro::Task<Json> getOffers(int page, int limit, QString sortField, QString sortOrder) override;
  QCoro::Task<Json> getPopularOffers() override;
  QCoro::Task<Json> createOffer(Json offer) override;
  QCoro::Task<Json> getPaymentMethods() override;
  QCoro::Task<Json> getTrades(int page, int limit) override;
  QCoro::Task<Json> findMatches(Json criteria) override;
  QCoro::Task<Json> comparePrices(Json request) override;
  QCoro::Task<Json> getOfferById(QString id) override;
  QCoro::Task<Json> updateOffer(QString id, Json offer) override;
  QCoro::Task<void> deleteOffer(QString id) override;
  QCoro::Task<Json> createPaymentMethod(Json method) override;
  QCoro::Task<Json> updatePaymentMethod(QString id, Json method) override;
  QCoro::Task<void> deletePaymentMethod(QString id) override;
  QCoro::Task<Json> initiateTrade(Json request) override;
  QCoro::Task<Json> getTradeById(QString id) override;
  QCoro::Task<Json> tradeAction(QString id, QString action, std::optional<Json> body) override;

 private:
  std::shared_ptr<ApiClient> api_;
};

}  // namespace qv::p2p

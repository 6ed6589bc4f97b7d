#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/errors/failures.h"
#include "features/p2p/domain/entities/p2p_offer_entity.h"

namespace qv::p2p {

struct GetOffersParams {
  int page = 1;  // the first page is 1
  int limit = 20;
  QString sortField = QStringLiteral("createdAt");
  QString sortOrder = QStringLiteral("desc");
  bool operator==(const GetOffersParams&) const = default;
};

struct GetPopularOffersParams {
  int limit = 10;  // goes no further than the use case
  bool operator==(const GetPopularOffersParams&) const = default;
};

// What a trader puts into an offer; the objects carry the offer's configuration
// members as the backend names them.
struct CreateOfferParams {
  QString type;
  QString currency;
  QString walletType;
  Json amountConfig = Json::object();
  Json priceConfig = Json::object();
  Json tradeSettings = Json::object();
  std::optional<Json> locationSettings;
  std::optional<Json> userRequirements;
  std::optional<QStringList> paymentMethodIds;
  bool operator==(const CreateOfferParams&) const = default;

  // "type", "currency", "walletType", "amountConfig", "priceConfig",
  // "tradeSettings", then the optional three when given.
  Json toPayload() const;
};

struct GetOfferByIdParams {
  QString id;
  bool operator==(const GetOfferByIdParams&) const = default;
};

struct UpdateOfferParams {
  QString id;
  CreateOfferParams offer;
  bool operator==(const UpdateOfferParams&) const = default;
};

struct DeleteOfferParams {
  QString id;
  bool operator==(const DeleteOfferParams&) const = default;
};

// Offers from the backend; a fetched first page is kept for offline reading. Each
// answer is a value or a Failure, never a throw.
class P2POffersRepository {
 public:
  virtual ~P2POffersRepository() = default;
  virtual QCoro::Task<Result<P2POffersResponse>> getOffers(GetOffersParams params) = 0;
  virtual QCoro::Task<Result<QList<P2POfferEntity>>> getPopularOffers() = 0;
  virtual QCoro::Task<Result<P2POfferEntity>> createOffer(CreateOfferParams params) = 0;
  virtual QCoro::Task<Result<P2POfferEntity>> getOfferById(QString id) = 0;
  virtual QCoro::Task<Result<P2POfferEntity>> updateOffer(QString id, CreateOfferParams params) = 0;
  virtual QCoro::Task<Result<void>> deleteOffer(QString id) = 0;
};

}  // namespace qv::p2p

#pragma once
// An offer as the rest of the P2P feature works with it: its enumerations read
// from the wire texts, its configuration maps read into values with defaults,
// its dates parsed. Also the page of offers and the two payment-method forms.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/json/json_reader.h"

namespace qv::p2p {

namespace offer {
// The side of an offer (trades have their own enumeration of that name).
enum class P2PTradeType { buy, sell };
QString text(P2PTradeType value);
}  // namespace offer

enum class P2PWalletType { fiat, spot, eco };
enum class P2PPriceModel { fixed, margin };
// `public` and `private` are keywords: the values carry a trailing underscore, their
// wire and text names do not.
enum class P2POfferVisibility { public_, private_ };
enum class P2POfferStatus { draft, pendingApproval, active, paused, completed, cancelled, rejected, expired };

// Wire text in, value out: the upper-cased names of the first four, the
// lower-cased whole names of the status; anything else gives the default
// (buy, spot, fixed, public, draft).
offer::P2PTradeType offerTradeTypeOf(const QString& wire);
P2PWalletType walletTypeOf(const QString& wire);
P2PPriceModel priceModelOf(const QString& wire);
P2POfferVisibility offerVisibilityOf(const QString& wire);
P2POfferStatus offerStatusOf(const QString& wire);
// "P2PWalletType.spot" and so on.
QString text(P2PWalletType value);
QString text(P2PPriceModel value);
QString text(P2POfferVisibility value);
QString text(P2POfferStatus value);

struct AmountConfiguration {
  double total = 0;
  std::optional<double> min;
  std::optional<double> max;
  std::optional<double> availableBalance;
  bool operator==(const AmountConfiguration&) const = default;
};

struct PriceConfiguration {
  P2PPriceModel model = P2PPriceModel::fixed;
  double value = 0;
  std::optional<double> marketPrice;
  double finalPrice = 0;
  bool operator==(const PriceConfiguration&) const = default;
};

struct TradeSettings {
  qint64 autoCancel = 30;  // minutes
  bool kycRequired = false;
  P2POfferVisibility visibility = P2POfferVisibility::public_;
  std::optional<QString> termsOfTrade;
  std::optional<QString> additionalNotes;
  bool operator==(const TradeSettings&) const = default;
};

struct LocationSettings {
  std::optional<QString> country;
  std::optional<QString> region;
  std::optional<QString> city;
  std::optional<QStringList> restrictions;
  bool operator==(const LocationSettings&) const = default;
};

struct UserRequirements {
  std::optional<qint64> minCompletedTrades;
  std::optional<double> minSuccessRate;
  std::optional<qint64> minAccountAge;
  bool trustedOnly = false;
  bool operator==(const UserRequirements&) const = default;
};

struct P2POfferEntity {
  QString id;
  QString userId;
  offer::P2PTradeType type = offer::P2PTradeType::buy;
  QString currency;
  P2PWalletType walletType = P2PWalletType::spot;
  AmountConfiguration amountConfig;
  PriceConfiguration priceConfig;
  TradeSettings tradeSettings;
  std::optional<LocationSettings> locationSettings;
  std::optional<UserRequirements> userRequirements;
  P2POfferStatus status = P2POfferStatus::draft;
  qint64 views = 0;
  QStringList systemTags;
  std::optional<QString> adminNotes;
  QStringList paymentMethods;  // ids of the embedded payment methods, in order
  std::optional<Json> user;    // the embedded trader as its JSON object
  QDateTime createdAt;
  QDateTime updatedAt;
  std::optional<QDateTime> deletedAt;
  bool operator==(const P2POfferEntity&) const = default;
};

struct P2PPagination {
  qint64 totalItems = 0;
  qint64 currentPage = 0;
  bool hasNextPage = false;
  bool operator==(const P2PPagination&) const = default;
};

struct P2POffersResponse {
  QList<P2POfferEntity> data;
  P2PPagination pagination;
  bool operator==(const P2POffersResponse&) const = default;
};

struct P2PPaymentMethodEntity {
  QString id;
  QString name;
  QString type;
  QString currency;
  bool isEnabled = false;
  Json config = Json::object();
  std::optional<QStringList> supportedCountries;
  std::optional<Json> limits;
  bool operator==(const P2PPaymentMethodEntity&) const = default;

  // "id", "name", "type", "currency", "isEnabled", "config", "supportedCountries",
  // "limits" in that order, absent values as null.
  Json toJson() const;
};

// The flat form the create-offer wizard shows.
struct PaymentMethodEntity {
  QString id;
  std::optional<QString> userId;  // the owner of a method a user added himself
  QString name;
  QString icon;
  QString description;
  std::optional<QString> processingTime;
  std::optional<QString> fees;
  std::optional<QString> instructions;
  bool available = false;
  std::optional<qint64> popularityRank;
  bool operator==(const PaymentMethodEntity&) const = default;
};

}  // namespace qv::p2p

#pragma once
// The P2P wire records as the backend sends them: offers with their trader,
// payment methods and flag, and trades with their chat messages and timeline.
// An offer may carry trades and a trade embeds its offer, so both live here.
//
// Reading is strict: a required key missing, or any key holding another JSON
// type than its own (a number as text, say), fails the whole record with
// json::TypeError. `toJson` writes every key in its order, absent values as null.
// `text()` is the record's name followed by its fields, for diagnostics.
//
// Chat files ("fileUrl", "fileName", "fileType") and the payment proof are kept
// as data only: nothing here opens, fetches or stores what they name.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/json/json_reader.h"
#include "features/p2p/domain/entities/p2p_offer_entity.h"
#include "features/p2p/domain/entities/p2p_trade_entity.h"

namespace qv::p2p {

struct P2PTradeModel;

struct P2PUserModel {
  QString id;
  std::optional<QString> firstName;
  std::optional<QString> lastName;
  std::optional<QString> email;
  std::optional<QString> avatar;
  std::optional<Json> profile;
  std::optional<bool> emailVerified;
  std::optional<QList<Json>> p2pTrades;        // objects, kept as sent
  std::optional<QList<Json>> receivedReviews;  // objects, kept as sent
  bool operator==(const P2PUserModel&) const = default;

  static P2PUserModel fromJson(const Json& json);
  Json toJson() const;
  QString text() const;
};

struct P2PPaymentMethodModel {
  QString id;
  QString name;
  QString type;
  QString currency;
  bool isEnabled = false;
  std::optional<Json> config;
  std::optional<QStringList> supportedCountries;
  std::optional<Json> limits;
  bool operator==(const P2PPaymentMethodModel&) const = default;

  static P2PPaymentMethodModel fromJson(const Json& json);
  Json toJson() const;
  QString text() const;
};

// A report raised against an offer.
struct P2POfferFlagModel {
  QString id;
  QString offerId;
  QString userId;
  std::optional<QString> reason;
  std::optional<QString> description;
  std::optional<QString> status;
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;
  bool operator==(const P2POfferFlagModel&) const = default;

  static P2POfferFlagModel fromJson(const Json& json);
  Json toJson() const;
  QString text() const;
};

struct P2POfferModel {
  QString id;
  QString userId;
  QString type;  // as sent ("BUY", "SELL")
  QString currency;
  QString walletType;  // as sent ("FIAT", "SPOT", "ECO")
  // The five configuration objects are kept as sent; toEntity reads them.
  Json amountConfig = Json::object();
  Json priceConfig = Json::object();
  Json tradeSettings = Json::object();
  std::optional<Json> locationSettings;
  std::optional<Json> userRequirements;
  QString status;
  qint64 views = 0;  // a real is truncated toward zero
  std::optional<QStringList> systemTags;
  std::optional<QString> adminNotes;
  QString createdAt;  // ISO 8601 text, parsed by toEntity
  QString updatedAt;
  std::optional<QString> deletedAt;
  std::optional<P2PUserModel> user;
  std::optional<QList<P2PPaymentMethodModel>> paymentMethods;
  std::optional<P2POfferFlagModel> flag;
  // A vector: the trade record is not complete yet here.
  std::optional<std::vector<P2PTradeModel>> trades;
  bool operator==(const P2POfferModel&) const;

  static P2POfferModel fromJson(const Json& json);
  Json toJson() const;
  QString text() const;
  // Throws json::TypeError for a configuration member of the wrong JSON type, an
  // integer out of range or a date that is not ISO 8601.
  P2POfferEntity toEntity() const;
};

struct P2PTradeMessageModel {
  QString id;
  QString tradeId;
  QString userId;
  QString message;
  QString type;  // the message kind; a file message also carries the file keys
  QDateTime createdAt;
  std::optional<QString> fileUrl;
  std::optional<QString> fileName;
  std::optional<QString> fileType;
  std::optional<qint64> fileSize;  // a real is truncated toward zero
  std::optional<bool> isSystemMessage;
  bool isRead = false;
  std::optional<Json> metadata;
  bool operator==(const P2PTradeMessageModel&) const = default;

  static P2PTradeMessageModel fromJson(const Json& json);
  Json toJson() const;
  QString text() const;
};

struct P2PTradeTimelineModel {
  QString id;
  QString tradeId;
  QString action;
  QString status;
  QDateTime timestamp;
  std::optional<QString> userId;
  std::optional<QString> note;
  std::optional<Json> metadata;
  bool operator==(const P2PTradeTimelineModel&) const = default;

  static P2PTradeTimelineModel fromJson(const Json& json);
  Json toJson() const;
  QString text() const;
};

struct P2PTradeModel {
  QString id;
  QString offerId;
  QString buyerUserId;
  QString sellerUserId;
  QString currency;
  double amount = 0;
  double price = 0;
  double total = 0;
  QString status;     // as sent
  QString tradeType;  // as sent
  QDateTime createdAt;
  QDateTime updatedAt;
  std::optional<QDateTime> completedAt;
  std::optional<QDateTime> expiresAt;
  std::optional<QDateTime> lastResponseAt;
  std::optional<QString> referenceNumber;
  std::optional<QString> chatRoomId;
  std::optional<QString> escrowId;
  std::optional<QString> disputeId;
  std::optional<QString> paymentProof;
  std::optional<QString> buyerNote;
  std::optional<QString> sellerNote;
  std::optional<QString> adminNote;
  std::optional<Json> metadata;
  std::optional<P2POfferModel> offer;
  std::optional<P2PUserModel> buyer;
  std::optional<P2PUserModel> seller;
  std::optional<P2PPaymentMethodModel> paymentMethod;
  std::optional<QList<P2PTradeMessageModel>> messages;
  std::optional<QList<P2PTradeTimelineModel>> timeline;
  bool operator==(const P2PTradeModel&) const = default;

  static P2PTradeModel fromJson(const Json& json);
  Json toJson() const;
  QString text() const;
  // Never fails.
  P2PTradeEntity toEntity() const;
};

}  // namespace qv::p2p

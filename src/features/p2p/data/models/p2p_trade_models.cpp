/*
 * Reads trades with their messages and timeline entries from JSON, writes them back, and turns a
 * trade into its domain entity. Unlike offers, these records have their dates parsed in fromJson,
 * so a malformed date is refused before an entity is built. Embedded offers, users and payment
 * methods are read by their own models, and a bad one fails the whole trade. In toEntity most
 * embedded records become JSON again, while the payment method is reduced to its name.
 */
#include "features/p2p/data/models/p2p_model_reading.h"
#include "features/p2p/data/models/p2p_models.h"

namespace qv::p2p {

namespace {

using json::nullableIsoDate;
using json::nullableString;
using json::orNull;
using json::requiredIsoDate;
using json::requiredString;

template <class List>
std::optional<QList<Json>> p2pTradeRecordsJson(const std::optional<List>& records) {
  // Absent stays absent: nullopt is passed on, while an empty list gives an empty list, so the
  // entity can tell "not sent" from "none".
  if (!records) return std::nullopt;
  QList<Json> out;
  out.reserve(records->size());
  for (const auto& record : *records) out.append(record.toJson());
  return out;
}

}  // namespace

// --- P2PTradeMessageModel

P2PTradeMessageModel P2PTradeMessageModel::fromJson(const Json& json) {
  json::requireObject(json, "P2PTradeMessageModel");
  // The initialisers follow the struct's declaration order, as C++ requires, so a new field has to
  // be added at the matching place. The message type is kept as free text and is not checked
  // against known values.
  return {.id = requiredString(json, "id"),
          .tradeId = requiredString(json, "tradeId"),
          .userId = requiredString(json, "userId"),
          .message = requiredString(json, "message"),
          .type = requiredString(json, "type"),
          .createdAt = requiredIsoDate(json, "createdAt"),
          .fileUrl = nullableString(json, "fileUrl"),
          .fileName = nullableString(json, "fileName"),
          .fileType = nullableString(json, "fileType"),
          .fileSize = wire::nullableTruncated(json, "fileSize"),
          .isSystemMessage = json::nullableBool(json, "isSystemMessage"),
          .isRead = json::boolOr(json, "isRead"),
          .metadata = wire::nullableObjectCopy(json, "metadata")};
}

Json P2PTradeMessageModel::toJson() const {
  Json out = Json::object();
  out["id"] = json::toStd(id);
  out["tradeId"] = json::toStd(tradeId);
  out["userId"] = json::toStd(userId);
  out["message"] = json::toStd(message);
  out["type"] = json::toStd(type);
  // Written from the parsed date and not from the text received, so the spelling may differ from
  // what the server sent.
  out["createdAt"] = wire::dateJson(createdAt);
  out["fileUrl"] = orNull(fileUrl);
  out["fileName"] = orNull(fileName);
  out["fileType"] = orNull(fileType);
  out["fileSize"] = orNull(fileSize);
  // An absent isSystemMessage goes out as null, since it is optional; isRead got a default while
  // reading and goes out as a plain boolean.
  out["isSystemMessage"] = orNull(isSystemMessage);
  out["isRead"] = isRead;
  out["metadata"] = wire::objectOrNull(metadata);
  return out;
}

QString P2PTradeMessageModel::text() const {
  return wire::recordText("P2PTradeMessageModel", toJson());
}

// --- P2PTradeTimelineModel

P2PTradeTimelineModel P2PTradeTimelineModel::fromJson(const Json& json) {
  json::requireObject(json, "P2PTradeTimelineModel");
  // action and status stay plain text and are not mapped to an enumeration, so a word not seen
  // before does not stop a timeline from being read.
  return {.id = requiredString(json, "id"),
          .tradeId = requiredString(json, "tradeId"),
          .action = requiredString(json, "action"),
          .status = requiredString(json, "status"),
          .timestamp = requiredIsoDate(json, "timestamp"),
          .userId = nullableString(json, "userId"),
          .note = nullableString(json, "note"),
          .metadata = wire::nullableObjectCopy(json, "metadata")};
}

Json P2PTradeTimelineModel::toJson() const {
  Json out = Json::object();
  out["id"] = json::toStd(id);
  out["tradeId"] = json::toStd(tradeId);
  out["action"] = json::toStd(action);
  out["status"] = json::toStd(status);
  out["timestamp"] = wire::dateJson(timestamp);
  out["userId"] = orNull(userId);
  out["note"] = orNull(note);
  // metadata is passed through as a raw object, or null when there was none.
  out["metadata"] = wire::objectOrNull(metadata);
  return out;
}

QString P2PTradeTimelineModel::text() const {
  return wire::recordText("P2PTradeTimelineModel", toJson());
}

// --- P2PTradeModel

P2PTradeModel P2PTradeModel::fromJson(const Json& json) {
  json::requireObject(json, "P2PTradeModel");
  P2PTradeModel trade;
  trade.id = requiredString(json, "id");
  trade.offerId = requiredString(json, "offerId");
  trade.buyerUserId = requiredString(json, "buyerUserId");
  trade.sellerUserId = requiredString(json, "sellerUserId");
  trade.currency = requiredString(json, "currency");
  // The three figures are read independently: total is taken as sent and is not checked against
  // amount times price.
  trade.amount = json::requiredNumber(json, "amount");
  trade.price = json::requiredNumber(json, "price");
  trade.total = json::requiredNumber(json, "total");
  // Status and trade type are only required to be text here; toEntity maps them to enumerations.
  trade.status = requiredString(json, "status");
  trade.tradeType = requiredString(json, "tradeType");
  trade.createdAt = requiredIsoDate(json, "createdAt");
  trade.updatedAt = requiredIsoDate(json, "updatedAt");
  // These three dates may be missing, but one that is present has to parse like the required ones.
  trade.completedAt = nullableIsoDate(json, "completedAt");
  trade.expiresAt = nullableIsoDate(json, "expiresAt");
  trade.lastResponseAt = nullableIsoDate(json, "lastResponseAt");
  trade.referenceNumber = nullableString(json, "referenceNumber");
  trade.chatRoomId = nullableString(json, "chatRoomId");
  trade.escrowId = nullableString(json, "escrowId");
  trade.disputeId = nullableString(json, "disputeId");
  trade.paymentProof = nullableString(json, "paymentProof");
  trade.buyerNote = nullableString(json, "buyerNote");
  trade.sellerNote = nullableString(json, "sellerNote");
  trade.adminNote = nullableString(json, "adminNote");
  trade.metadata = wire::nullableObjectCopy(json, "metadata");
  // The embedded offer may hold trades of its own, so this can lead back into
  // P2PTradeModel::fromJson, one level for each level of nesting in the JSON.
  trade.offer = wire::nullableRecord<P2POfferModel>(json, "offer");
  trade.buyer = wire::nullableRecord<P2PUserModel>(json, "buyer");
  trade.seller = wire::nullableRecord<P2PUserModel>(json, "seller");
  trade.paymentMethod = wire::nullableRecord<P2PPaymentMethodModel>(json, "paymentMethod");
  // Each entry must read: a single bad message or timeline entry throws and takes the whole trade
  // with it.
  trade.messages = wire::nullableRecords<QList<P2PTradeMessageModel>>(json, "messages");
  trade.timeline = wire::nullableRecords<QList<P2PTradeTimelineModel>>(json, "timeline");
  return trade;
}

Json P2PTradeModel::toJson() const {
  Json out = Json::object();
  out["id"] = json::toStd(id);
  out["offerId"] = json::toStd(offerId);
  out["buyerUserId"] = json::toStd(buyerUserId);
  out["sellerUserId"] = json::toStd(sellerUserId);
  out["currency"] = json::toStd(currency);
  out["amount"] = amount;
  out["price"] = price;
  out["total"] = total;
  out["status"] = json::toStd(status);
  out["tradeType"] = json::toStd(tradeType);
  out["createdAt"] = wire::dateJson(createdAt);
  out["updatedAt"] = wire::dateJson(updatedAt);
  // Unset dates take the same call as set ones, so the keys are written whether or not there is a
  // date.
  out["completedAt"] = wire::dateJson(completedAt);
  out["expiresAt"] = wire::dateJson(expiresAt);
  out["lastResponseAt"] = wire::dateJson(lastResponseAt);
  out["referenceNumber"] = orNull(referenceNumber);
  out["chatRoomId"] = orNull(chatRoomId);
  out["escrowId"] = orNull(escrowId);
  out["disputeId"] = orNull(disputeId);
  out["paymentProof"] = orNull(paymentProof);
  out["buyerNote"] = orNull(buyerNote);
  out["sellerNote"] = orNull(sellerNote);
  out["adminNote"] = orNull(adminNote);
  out["metadata"] = wire::objectOrNull(metadata);
  // Writes the embedded offer in full, including trades it holds; toEntity relies on the same
  // toJson when it fills entity.offer.
  out["offer"] = wire::recordOrNull(offer);
  out["buyer"] = wire::recordOrNull(buyer);
  out["seller"] = wire::recordOrNull(seller);
  out["paymentMethod"] = wire::recordOrNull(paymentMethod);
  out["messages"] = wire::recordsOrNull(messages);
  out["timeline"] = wire::recordsOrNull(timeline);
  return out;
}

QString P2PTradeModel::text() const {
  return wire::recordText("P2PTradeModel", toJson());
}

// Reduces the wire record to what the domain keeps. lastResponseAt, chatRoomId, escrowId,
// disputeId, the three notes and metadata are not carried over, so code that needs them has to
// read the model.
P2PTradeEntity P2PTradeModel::toEntity() const {
  P2PTradeEntity entity;
  entity.id = id;
  entity.offerId = offerId;
  entity.buyerUserId = buyerUserId;
  entity.sellerUserId = sellerUserId;
  entity.tradeType = tradeTypeOf(tradeType);
  entity.currency = currency;
  entity.amount = amount;
  entity.price = price;
  entity.total = total;
  // tradesResponseOfReply sorts trades by this mapped status, so a change in the mapping also
  // moves trades between groups.
  entity.status = tradeStatusOf(status);
  // Only the name goes on; without an embedded method the entity keeps its default.
  if (paymentMethod) entity.paymentMethod = paymentMethod->name;
  entity.completedAt = completedAt;
  entity.expiresAt = expiresAt;
  // The parties and the offer go on as JSON written by their models, so only keys those models
  // know are left in it.
  if (buyer) entity.buyer = buyer->toJson();
  if (seller) entity.seller = seller->toJson();
  if (offer) entity.offer = offer->toJson();
  entity.messages = p2pTradeRecordsJson(messages);
  entity.timeline = p2pTradeRecordsJson(timeline);
  entity.referenceNumber = referenceNumber;
  // The wire has one proof and the entity a list: a proof "x" becomes a list holding just "x", and
  // without a proof the member is left alone.
  if (paymentProof) entity.paymentProofs = QStringList{*paymentProof};
  entity.createdAt = createdAt;
  entity.updatedAt = updatedAt;
  return entity;
}

}  // namespace qv::p2p

/*
 * Turns the transaction history's JSON answers into models, and models back into JSON or into
 * domain entities. readTransactionsAnswer and readTransactionAnswer are the entry points: they
 * check the kind of body, find the rows or the record, and leave the fields to
 * TransactionModel::fromJson, which works through readModel. Errors are wrapped on the way out:
 * fromJson turns a field error into a PlainException, and the entry points turn that into a
 * ServerException. Type and status stay as received text in the model and are parsed in toEntity.
 */
#include "features/wallet/data/models/transaction_models.h"

#include "core/error/exceptions.h"
#include "core/errors/exception_text.h"
#include "core/errors/plain_exception.h"

namespace qv::wallet {

namespace {

const QString kUnexpected = QStringLiteral("An unexpected error occurred: ");

// Text metadata is JSON written out; text that does not read is no metadata.
void decodeMetadataText(Json& json) {
  // The key is looked up before operator[] because on a non-const object operator[] would add a
  // missing "metadata" as null.
  Json* metadata = json.is_object() && json.contains("metadata") ? &json["metadata"] : nullptr;
  if (!metadata || !metadata->is_string()) return;
  // json::parse answers malformed text with a discarded value rather than throwing.
  Json decoded = json::parse(metadata->get_ref<const std::string&>());
  *metadata = decoded.is_discarded() ? Json(nullptr) : std::move(decoded);
}

// Copies the object out, since the pointer leads into the JSON being read and readModel's working
// copy ends with the call.
std::optional<Json> objectOrNone(const Json& json, std::string_view key) {
  const Json* value = json::nullableObject(json, key);
  return value ? std::optional<Json>(*value) : std::nullopt;
}

// Works on a copy because decodeMetadataText writes into its argument. Metadata is decoded before
// the fields are read, so objectOrNone sees the decoded value: the text {"a":1} becomes an object,
// and malformed text becomes null. Fields are then read in order, and the first one that fails
// decides the error text.
TransactionModel readModel(const Json& source) {
  Json json = source;
  decodeMetadataText(json);
  json::requireObject(json, "transaction");
  TransactionModel m;
  m.id = json::requiredString(json, "id");
  m.userId = json::requiredString(json, "userId");
  m.walletId = json::requiredString(json, "walletId");
  m.type = json::requiredString(json, "type");
  m.status = json::requiredString(json, "status");
  m.amount = json::requiredNumber(json, "amount");
  m.fee = json::requiredNumber(json, "fee");
  m.description = json::nullableString(json, "description");
  m.metadata = objectOrNone(json, "metadata");
  m.referenceId = json::nullableString(json, "referenceId");
  m.trxId = json::nullableString(json, "trxId");
  m.createdAt = json::requiredIsoDate(json, "createdAt");
  m.updatedAt = json::requiredIsoDate(json, "updatedAt");
  if (const Json* wallet = json::nullableObject(json, "wallet")) m.wallet = TransactionWalletModel::fromJson(*wallet);
  m.user = objectOrNone(json, "user");
  return m;
}

QList<TransactionModel> readRows(const Json& rows) {
  if (!rows.is_array()) throw json::TypeError("the transactions are not a list");
  return json::recordArray(rows, &TransactionModel::fromJson);
}

// A figure of the page: a JSON integer, or the default when missing or null.
qint64 figure(const Json& json, std::string_view key, qint64 fallback) {
  return json::integerOr(json, key, fallback);
}

// The rows are read before the figures because their count stands in for a missing totalItems.
// Three rows without a pagination object, asked for as page 2 with 20 per page, give totalItems 3,
// currentPage 2, perPage 20 and totalPages 1.
TransactionListModel readItemsShape(const Json& body, qint64 page, qint64 perPage) {
  TransactionListModel list;
  list.items = readRows(body.at("items"));
  const Json* pagination = json::nullableObject(body, "pagination");
  // An empty object lets the same figure calls yield their defaults; it is a named local because p
  // refers to it.
  const Json none = Json::object();
  const Json& p = pagination ? *pagination : none;
  list.pagination = {figure(p, "totalItems", list.items.size()), figure(p, "currentPage", page),
                     figure(p, "perPage", perPage), figure(p, "totalPages", 1)};
  return list;
}

// "data" is tried before "transactions". That shape returns early because its figures sit beside
// the rows, two of them under the names totalCount and pageSize; for the other two shapes no
// figures are read, so they share the one-page default at the end.
TransactionListModel readOtherShapes(const Json& body, qint64 page, qint64 perPage) {
  TransactionListModel list;
  if (body.is_array()) {
    list.items = readRows(body);
  } else if (body.contains("data")) {
    list.items = readRows(body.at("data"));
    list.pagination = {figure(body, "totalCount", list.items.size()), figure(body, "currentPage", page),
                       figure(body, "pageSize", perPage), figure(body, "totalPages", 1)};
    return list;
  } else {
    list.items = readRows(json::arrayOrEmpty(body, "transactions"));
  }
  list.pagination = {list.items.size(), page, perPage, 1};
  return list;
}

}  // namespace

TransactionWalletModel TransactionWalletModel::fromJson(const Json& json) {
  json::requireObject(json, "wallet");
  return {json::requiredString(json, "currency"), json::requiredString(json, "type")};
}

Json TransactionWalletModel::toJson() const {
  return Json{{"currency", json::toStd(currency)}, {"type", json::toStd(type)}};
}

WalletEntity TransactionWalletModel::toEntity(const QDateTime& now) const {
  WalletEntity wallet;
  wallet.type = parseWalletType(type);
  wallet.currency = currency;
  wallet.createdAt = now;
  wallet.updatedAt = now;
  return wallet;
}

// Reaching the throw means the catch has run, so cause is set there; success returns from inside
// the try.
TransactionModel TransactionModel::fromJson(const Json& json) {
  std::optional<QString> cause;
  try {
    return readModel(json);
  } catch (const std::exception& e) {
    cause = errorMessageText(e);
  }
  throw PlainException(QStringLiteral("Failed to parse TransactionModel from JSON: ") + *cause +
                       QStringLiteral(". Check logs for null fields."));
}

// Absent optional values are written as null, so the full set of keys is present. Metadata that
// arrived as text goes out as an object.
Json TransactionModel::toJson() const {
  Json j = Json::object();
  j["id"] = json::toStd(id);
  j["userId"] = json::toStd(userId);
  j["walletId"] = json::toStd(walletId);
  j["type"] = json::toStd(type);
  j["status"] = json::toStd(status);
  j["amount"] = amount;
  j["fee"] = fee;
  j["description"] = json::orNull(description);
  j["metadata"] = metadata ? *metadata : Json(nullptr);
  j["referenceId"] = json::orNull(referenceId);
  j["trxId"] = json::orNull(trxId);
  j["createdAt"] = json::isoAsHeld(createdAt);
  j["updatedAt"] = json::isoAsHeld(updatedAt);
  j["wallet"] = wallet ? wallet->toJson() : Json(nullptr);
  j["user"] = user ? *user : Json(nullptr);
  return j;
}

// The initialiser is positional and must follow the field order of TransactionEntity. The wallet
// slot starts empty and is filled afterwards, as its conversion needs now.
TransactionEntity TransactionModel::toEntity(const QDateTime& now) const {
  TransactionEntity e{id,
                      userId,
                      walletId,
                      parseTransactionType(type),
                      parseTransactionStatus(status),
                      amount,
                      fee,
                      description,
                      metadata,
                      referenceId,
                      trxId,
                      createdAt,
                      updatedAt,
                      std::nullopt,
                      user};
  if (wallet) e.wallet = wallet->toEntity(now);
  return e;
}

Json TransactionPaginationModel::toJson() const {
  return Json{
      {"totalItems", totalItems}, {"currentPage", currentPage}, {"perPage", perPage}, {"totalPages", totalPages}};
}

Json TransactionListModel::toJson() const {
  Json rows = Json::array();
  for (const TransactionModel& item : items) rows.push_back(item.toJson());
  return Json{{"items", std::move(rows)}, {"pagination", pagination.toJson()}};
}

TransactionListEntity TransactionListModel::toEntity(const QDateTime& now) const {
  TransactionListEntity list;
  for (const TransactionModel& item : items) list.transactions.append(item.toEntity(now));
  list.totalCount = static_cast<int>(pagination.totalItems);
  list.currentPage = static_cast<int>(pagination.currentPage);
  list.pageSize = static_cast<int>(pagination.perPage);
  // Page 2 of 3 gives true and page 3 of 3 false; with the default of one page, page 1 gives
  // false.
  list.hasMore = pagination.currentPage < pagination.totalPages;
  return list;
}

TransactionListModel readTransactionsAnswer(const Json& body, qint64 page, qint64 perPage) {
  if (body.is_null()) throw core_error::ServerException(QStringLiteral("No data received from server"));
  if (!body.is_object() && !body.is_array())
    throw core_error::ServerException(QStringLiteral("Invalid response format"));
  std::optional<QString> failure;
  // The presence of "items" alone picks the first shape, even when "data" is there too.
  if (body.is_object() && body.contains("items")) {
    try {
      return readItemsShape(body, page, perPage);
    } catch (const std::exception& e) {
      failure = QStringLiteral("Failed to parse transaction data: ") + errorMessageText(e);
    }
  } else {
    try {
      return readOtherShapes(body, page, perPage);
    } catch (const std::exception& e) {
      failure = kUnexpected + errorMessageText(e);
    }
  }
  throw core_error::ServerException(*failure);
}

TransactionModel readTransactionAnswer(const Json& body) {
  if (body.is_null()) throw core_error::ServerException(QStringLiteral("No data received from server"));
  if (!body.is_object()) throw core_error::ServerException(QStringLiteral("Invalid response format"));
  std::optional<QString> failure;
  try {
    // Without an object under "data" the body itself is read as the transaction.
    const Json* data = json::firstObjectOf(body, {"data"});
    return TransactionModel::fromJson(data ? *data : body);
  } catch (const std::exception& e) {
    failure = kUnexpected + errorMessageText(e);
  }
  throw core_error::ServerException(*failure);
}

}  // namespace qv::wallet

#pragma once
// The wire records of the exchange transaction history and the readers of its
// answers ("/api/finance/transaction"). The readers throw only the history's
// own plain ServerException (core/error/exceptions.h).

#include "core/json/json_reader.h"
#include "features/wallet/domain/entities/transaction_entities.h"

namespace qv::wallet {

// The wallet a transaction belongs to, as the transaction names it.
struct TransactionWalletModel {
  QString currency;
  QString type;

  static TransactionWalletModel fromJson(const Json& json);  // both texts required
  Json toJson() const;
  // A wallet without ids, balance 0, active, created and updated at `now`.
  WalletEntity toEntity(const QDateTime& now) const;
  bool operator==(const TransactionWalletModel&) const = default;
};

struct TransactionModel {
  QString id;
  QString userId;
  QString walletId;
  QString type;    // as received
  QString status;  // as received
  double amount = 0;
  double fee = 0;
  std::optional<QString> description;
  std::optional<Json> metadata;
  std::optional<QString> referenceId;
  std::optional<QString> trxId;
  QDateTime createdAt;
  QDateTime updatedAt;
  std::optional<TransactionWalletModel> wallet;
  std::optional<Json> user;

  // Strict. "metadata" may come as JSON text: empty or unreadable text gives none,
  // other text is read; the value must then be an object or none. Any failure
  // throws PlainException "Failed to parse TransactionModel from JSON: <cause>.
  // Check logs for null fields.".
  static TransactionModel fromJson(const Json& json);
  Json toJson() const;
  TransactionEntity toEntity(const QDateTime& now) const;
  bool operator==(const TransactionModel&) const = default;
};

struct TransactionPaginationModel {
  qint64 totalItems = 0;
  qint64 currentPage = 0;
  qint64 perPage = 0;
  qint64 totalPages = 0;
  Json toJson() const;
  bool operator==(const TransactionPaginationModel&) const = default;
};

struct TransactionListModel {
  QList<TransactionModel> items;
  TransactionPaginationModel pagination;
  Json toJson() const;
  // hasMore while the page is before the last one.
  TransactionListEntity toEntity(const QDateTime& now) const;
  bool operator==(const TransactionListModel&) const = default;
};

// A page in any of the answer's shapes: {"items", "pagination"}, {"data", figures
// at the top}, {"transactions"}, or a bare list; `page` and `perPage` are the
// figures asked for. Null gives "No data received from server", another kind
// "Invalid response format"; a failure in the first shape "Failed to parse
// transaction data: <text>", in the others "An unexpected error occurred: <text>".
TransactionListModel readTransactionsAnswer(const Json& body, qint64 page, qint64 perPage);
// One transaction: the body, or the object under its "data"; the same messages.
TransactionModel readTransactionAnswer(const Json& body);

}  // namespace qv::wallet

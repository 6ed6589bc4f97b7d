#pragma once
// The user's exchange transactions (deposits, withdrawals, transfers, orders,
// rewards) and a page of them.

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "features/wallet/domain/entities/wallet_entity.h"

namespace qv::wallet {

enum class TransactionType {
  DEPOSIT,
  WITHDRAW,
  TRANSFER,
  INCOMING_TRANSFER,
  OUTGOING_TRANSFER,
  TRADE,
  BINARY_ORDER,
  EXCHANGE_ORDER,
  FOREX_DEPOSIT,
  FOREX_WITHDRAW,
  ICO_CONTRIBUTION,
  BONUS,
  FEE,
  STAKING_REWARD,
  STAKING_STAKE,
  STAKING_UNSTAKE,
  REFERRAL_REWARD,
  AI_INVESTMENT,
  P2P_TRADE,
  FUTURES_ORDER,
  SPOT_ORDER,
  ECO_TRANSFER,
  OTHER,
};

enum class TransactionStatus { PENDING, COMPLETED, CANCELLED, FAILED, PROCESSING, REJECTED, EXPIRED };

// Upper-cased names; any other text gives OTHER (PENDING for a status).
TransactionType parseTransactionType(const QString& text);
TransactionStatus parseTransactionStatus(const QString& text);
// "DEPOSIT"; the text forms read "TransactionType.DEPOSIT".
QString transactionTypeName(TransactionType type);
QString transactionTypeText(TransactionType type);
QString transactionStatusName(TransactionStatus status);
QString transactionStatusText(TransactionStatus status);

struct TransactionEntity {
  QString id;
  QString userId;
  QString walletId;
  TransactionType type = TransactionType::OTHER;
  TransactionStatus status = TransactionStatus::PENDING;
  double amount = 0;
  double fee = 0;
  std::optional<QString> description;
  std::optional<Json> metadata;  // an object
  std::optional<QString> referenceId;
  std::optional<QString> trxId;
  QDateTime createdAt;
  QDateTime updatedAt;
  std::optional<WalletEntity> wallet;
  std::optional<Json> user;  // as the backend sends it

  bool operator==(const TransactionEntity&) const = default;
};

struct TransactionListEntity {
  QList<TransactionEntity> transactions;
  int totalCount = 0;
  int currentPage = 0;
  int pageSize = 0;
  bool hasMore = false;

  bool operator==(const TransactionListEntity&) const = default;
};

struct GetTransactionsParams {
  int page = 1;
  int pageSize = 20;
  bool operator==(const GetTransactionsParams&) const = default;
};

struct GetTransactionDetailsParams {
  QString id;
  bool operator==(const GetTransactionDetailsParams&) const = default;
};

// The rows of one page whose id, description, currency or type holds the query,
// lower-cased on both sides; an empty query keeps every row.
struct SearchTransactionsParams {
  QString query;
  int page = 1;
  int pageSize = 20;
  bool operator==(const SearchTransactionsParams&) const = default;
};

}  // namespace qv::wallet

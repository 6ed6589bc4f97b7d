/*
 * Converts transaction types and statuses between their enums and text. One constant table per
 * enum pairs each value with its upper-case name, and both parsing and the name and text lookups
 * read that table, so the directions cannot drift apart. Parsing upper-cases its input and
 * supplies a default for text that matches no row.
 */
#include "features/wallet/domain/entities/transaction_entities.h"

namespace qv::wallet {

namespace {

using T = TransactionType;
// A new transaction type needs a row here as well as an enum value; without one its name has
// nothing to match, and parsing falls back to OTHER.
constexpr auto kTypes =
    json::enumTable<TransactionType>("TransactionType", {{T::DEPOSIT, "DEPOSIT"},
                                                         {T::WITHDRAW, "WITHDRAW"},
                                                         {T::TRANSFER, "TRANSFER"},
                                                         {T::INCOMING_TRANSFER, "INCOMING_TRANSFER"},
                                                         {T::OUTGOING_TRANSFER, "OUTGOING_TRANSFER"},
                                                         {T::TRADE, "TRADE"},
                                                         {T::BINARY_ORDER, "BINARY_ORDER"},
                                                         {T::EXCHANGE_ORDER, "EXCHANGE_ORDER"},
                                                         {T::FOREX_DEPOSIT, "FOREX_DEPOSIT"},
                                                         {T::FOREX_WITHDRAW, "FOREX_WITHDRAW"},
                                                         {T::ICO_CONTRIBUTION, "ICO_CONTRIBUTION"},
                                                         {T::BONUS, "BONUS"},
                                                         {T::FEE, "FEE"},
                                                         {T::STAKING_REWARD, "STAKING_REWARD"},
                                                         {T::STAKING_STAKE, "STAKING_STAKE"},
                                                         {T::STAKING_UNSTAKE, "STAKING_UNSTAKE"},
                                                         {T::REFERRAL_REWARD, "REFERRAL_REWARD"},
                                                         {T::AI_INVESTMENT, "AI_INVESTMENT"},
                                                         {T::P2P_TRADE, "P2P_TRADE"},
                                                         {T::FUTURES_ORDER, "FUTURES_ORDER"},
                                                         {T::SPOT_ORDER, "SPOT_ORDER"},
                                                         {T::ECO_TRANSFER, "ECO_TRANSFER"},
                                                         {T::OTHER, "OTHER"}});

using S = TransactionStatus;
// Rows follow the same rule as the types, but here a name without a row is parsed as PENDING.
constexpr auto kStatuses = json::enumTable<TransactionStatus>("TransactionStatus", {{S::PENDING, "PENDING"},
                                                                                    {S::COMPLETED, "COMPLETED"},
                                                                                    {S::CANCELLED, "CANCELLED"},
                                                                                    {S::FAILED, "FAILED"},
                                                                                    {S::PROCESSING, "PROCESSING"},
                                                                                    {S::REJECTED, "REJECTED"},
                                                                                    {S::EXPIRED, "EXPIRED"}});

}  // namespace

// Only case is forgiven: "trade" becomes "TRADE" and gives TRADE, while "TRADES" matches no row
// and gives OTHER. Callers cannot tell such unknown text from a literal "OTHER". QString
// upper-cases without regard to the user's locale, so the match is the same on each system.
TransactionType parseTransactionType(const QString& text) {
  return kTypes.parse(text.toUpper(), json::NameMatch::exact, TransactionType::OTHER);
}

// Unknown or empty text gives PENDING, so a status the table lacks looks like a transaction still
// under way. "completed" is upper-cased and gives COMPLETED. Code that acts on PENDING should
// allow for both meanings.
TransactionStatus parseTransactionStatus(const QString& text) {
  return kStatuses.parse(text.toUpper(), json::NameMatch::exact, TransactionStatus::PENDING);
}

// Depends on the type having a row in the table, as do the other three lookups below for their own
// enum.
QString transactionTypeName(TransactionType type) {
  return kTypes.name(type);
}

QString transactionTypeText(TransactionType type) {
  return kTypes.text(type);
}

QString transactionStatusName(TransactionStatus status) {
  return kStatuses.name(status);
}

QString transactionStatusText(TransactionStatus status) {
  return kStatuses.text(status);
}

}  // namespace qv::wallet

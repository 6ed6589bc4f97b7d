#pragma once
// A P2P trade as the trades repository hands it on: its side and status read
// from the wire texts, the embedded records kept as their JSON objects.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "core/json/json_reader.h"

namespace qv::p2p {

namespace trade {
// The side of a trade (offers have their own enumeration of that name).
enum class P2PTradeType { buy, sell };
QString text(P2PTradeType value);
}  // namespace trade

enum class P2PTradeStatus { pending, inProgress, paymentSent, completed, cancelled, disputed, expired };
// "P2PTradeStatus.paymentSent" and so on.
QString text(P2PTradeStatus value);

// Whole names compared lower-cased; anything else gives buy and pending
// ("IN_PROGRESS" and "payment_sent" are not names).
trade::P2PTradeType tradeTypeOf(const QString& wire);
P2PTradeStatus tradeStatusOf(const QString& wire);

struct P2PTradeEntity {
  QString id;
  QString offerId;
  QString buyerUserId;
  QString sellerUserId;
  trade::P2PTradeType tradeType = trade::P2PTradeType::buy;
  QString currency;
  double amount = 0;
  double price = 0;
  double total = 0;
  P2PTradeStatus status = P2PTradeStatus::pending;
  std::optional<QString> paymentMethod;  // the embedded payment method's name
  std::optional<QDateTime> completedAt;
  std::optional<QDateTime> expiresAt;
  std::optional<Json> buyer;
  std::optional<Json> seller;
  std::optional<Json> offer;
  std::optional<QList<Json>> messages;
  std::optional<QList<Json>> timeline;
  std::optional<QString> referenceNumber;
  // The proof of payment as sent: kept as data, never opened or fetched here.
  std::optional<QStringList> paymentProofs;
  QDateTime createdAt;
  QDateTime updatedAt;
  bool operator==(const P2PTradeEntity&) const = default;
};

// The four groups a page of trades is sorted into, in the order they stand:
// active (pending, in progress, payment sent), completed, disputed and closed
// (cancelled, expired). Every status belongs to exactly one group.
enum class TradeStatusGroup { active, completed, disputed, closed };
inline constexpr int kTradeStatusGroupCount = 4;
TradeStatusGroup statusGroupOf(P2PTradeStatus status);

// The server's figures over all of the user's trades.
struct P2PTradeStats {
  qint64 activeCount = 0;
  qint64 completedCount = 0;
  std::optional<double> totalVolume;
  std::optional<QString> avgCompletionTime;  // the value's text form
  qint64 successRate = 0;
  bool operator==(const P2PTradeStats&) const = default;
};

// An entry of the trade activity log; nothing fills the log yet.
struct P2PActivityLog {
  QString id;
  QString type;
  QString message;
  QDateTime createdAt;
  bool operator==(const P2PActivityLog&) const = default;
};

// One page of the user's trades, sorted into the status groups in page order.
struct P2PTradesResponse {
  P2PTradeStats stats;
  QList<P2PActivityLog> activityLog;
  std::array<QList<P2PTradeEntity>, kTradeStatusGroupCount> groups;
  bool operator==(const P2PTradesResponse&) const = default;

  QList<P2PTradeEntity>& group(TradeStatusGroup g) { return groups[static_cast<size_t>(g)]; }
  const QList<P2PTradeEntity>& group(TradeStatusGroup g) const { return groups[static_cast<size_t>(g)]; }
  // The trades of all four groups together.
  qsizetype tradeCount() const;
};

}  // namespace qv::p2p

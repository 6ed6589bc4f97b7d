#pragma once
// A P2P trade as the trades repository hands it on: its side and status read
// from the wire texts, the embedded records kept as their JSON objects.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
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

}  // namespace qv::p2p

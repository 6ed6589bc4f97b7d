#pragma once
// Wire records of the P2P market overview. Strict: a missing key or one of
// another kind fails fromJson with TypeError; counts are truncated toward zero.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/json/json_reader.h"
#include "features/p2p/domain/entities/p2p_market_entities.h"

namespace qv::p2p {

struct P2PMarketStatsModel {
  qint64 totalTrades = 0;
  double totalVolume = 0;
  double avgTradeSize = 0;
  qint64 activeTrades = 0;
  qint64 last24hTrades = 0;
  double last24hVolume = 0;
  QStringList topCurrencies;

  static P2PMarketStatsModel fromJson(const Json& j);
  Json toJson() const;
  QString text() const;
  P2PMarketStatsEntity toEntity() const;
  bool operator==(const P2PMarketStatsModel&) const = default;
};

struct P2PMarketHighlightModel {
  QString id;
  QString type;
  QString currency;
  double price = 0;
  double amount = 0;
  QString paymentMethod;
  QString country;
  std::optional<QDateTime> createdAt;
  std::optional<qint64> views;
  std::optional<double> matchScore;

  static P2PMarketHighlightModel fromJson(const Json& j);
  Json toJson() const;
  QString text() const;
  P2PMarketHighlightEntity toEntity() const;
  bool operator==(const P2PMarketHighlightModel&) const = default;
};

struct P2PTopCryptoModel {
  QString symbol;
  QString name;
  double volume24h = 0;
  qint64 tradeCount = 0;
  double avgPrice = 0;

  static P2PTopCryptoModel fromJson(const Json& j);
  Json toJson() const;
  QString text() const;
  P2PTopCryptoEntity toEntity() const;
  bool operator==(const P2PTopCryptoModel&) const = default;
};

// The three answers: statistics must be an object, the lists arrays of objects.
P2PMarketStatsModel marketStatsOfAnswer(const Json& body);
QList<P2PMarketHighlightModel> marketHighlightsOfAnswer(const Json& body);
QList<P2PTopCryptoModel> topCryptosOfAnswer(const Json& body);

}  // namespace qv::p2p

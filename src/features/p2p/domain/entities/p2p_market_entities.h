#pragma once
// What the P2P market overview shows: its figures, highlighted offers and the
// most traded currencies, as the backend sent them.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv::p2p {

struct P2PMarketStatsEntity {
  qint64 totalTrades = 0;
  double totalVolume = 0;
  double avgTradeSize = 0;
  qint64 activeTrades = 0;
  qint64 last24hTrades = 0;
  double last24hVolume = 0;
  QStringList topCurrencies;
  bool operator==(const P2PMarketStatsEntity&) const = default;
};

struct P2PMarketHighlightEntity {
  QString id;
  QString type;  // the offer's trade type as sent
  QString currency;
  double price = 0;
  double amount = 0;
  QString paymentMethod;
  QString country;
  std::optional<QDateTime> createdAt;
  std::optional<qint64> views;
  std::optional<double> matchScore;
  bool operator==(const P2PMarketHighlightEntity&) const = default;
};

struct P2PTopCryptoEntity {
  QString symbol;
  QString name;
  double volume24h = 0;
  qint64 tradeCount = 0;
  double avgPrice = 0;
  bool operator==(const P2PTopCryptoEntity&) const = default;
};

}  // namespace qv::p2p

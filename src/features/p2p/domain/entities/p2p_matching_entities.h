#pragma once
// Guided matching: what a trader looks for, the offers the backend found for it,
// and how a P2P price stands against the market.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/json/json_reader.h"

namespace qv::p2p {

struct GuidedMatchingParams {
  QString tradeType;
  QString cryptocurrency;
  double amount = 0;
  QStringList paymentMethods;
  QString pricePreference;
  QString traderPreference;
  QString location;
  int maxResults = 30;
  bool operator==(const GuidedMatchingParams&) const = default;
};

struct ComparePricesParams {
  QString cryptocurrency;
  QString tradeType;
  double amount = 0;
  double p2pPrice = 0;  // the P2P unit price to judge
  bool operator==(const ComparePricesParams&) const = default;
};

struct TraderInfo {
  QString id;
  QString name;
  std::optional<QString> avatar;
  qint64 completedTrades = 0;
  qint64 completionRate = 0;
  qint64 responseTime = 0;
  bool verified = false;
  double avgRating = 0;
  bool operator==(const TraderInfo&) const = default;
};

struct MatchedOffer {
  QString offerId;
  QString type;
  QString cryptocurrency;
  QString walletType;
  double price = 0;
  double minLimit = 0;
  double maxLimit = 0;
  double availableAmount = 0;
  QStringList paymentMethods;
  qint64 matchScore = 0;  // the backend's score
  TraderInfo trader;
  QStringList benefits;
  std::optional<QString> location;
  QDateTime createdAt;
  QDateTime updatedAt;
  bool operator==(const MatchedOffer&) const = default;
};

struct GuidedMatchingResponse {
  QList<MatchedOffer> matches;
  qint64 totalMatches = 0;
  double estimatedSavings = 0;
  double bestPrice = 0;
  double marketPrice = 0;
  Json marketData = Json::object();
  QList<Json> recommendations;
  std::optional<GuidedMatchingParams> searchCriteria;  // the criteria as the backend echoes them
  bool operator==(const GuidedMatchingResponse&) const = default;
};

struct PriceComparisonResponse {
  double marketPrice = 0;
  double p2pPrice = 0;
  double difference = 0;
  double percentageDifference = 0;
  double estimatedSavings = 0;
  bool isPremium = false;
  QString recommendation;
  QStringList priceInsights;
  bool operator==(const PriceComparisonResponse&) const = default;
};

}  // namespace qv::p2p

#pragma once
// Wire records of ICO offerings and of the investor's side (portfolio,
// transactions, statistics, performance points). All read strictly: a missing
// or mistyped required key, a present optional key of the wrong kind or a date
// that is not ISO-8601 fails the whole record with json::TypeError.

#include <QList>
#include <QString>
#include <optional>

#include "core/json/json_reader.h"
#include "features/ico/domain/entities/ico_entities.h"

namespace qv {
class Clock;
}

namespace qv::ico {

struct IcoPhaseModel {
  QString id;
  QString offeringId;
  QString name;
  double tokenPrice = 0;
  double allocation = 0;
  double remaining = 0;
  qint64 duration = 0;
  bool operator==(const IcoPhaseModel&) const = default;

  static IcoPhaseModel fromJson(const Json& j);
  Json toJson() const;
  IcoPhaseEntity toEntity() const;
};

struct IcoTokenDetailModel {
  QString id;
  QString offeringId;
  QString tokenType;
  double totalSupply = 0;
  double tokensForSale = 0;
  double salePercentage = 0;
  QString blockchain;
  QString description;
  Json useOfFunds = Json::object();
  Json links = Json::object();
  bool operator==(const IcoTokenDetailModel&) const = default;

  static IcoTokenDetailModel fromJson(const Json& j);
  Json toJson() const;
  // The six links; a present link that is not text throws json::TypeError.
  IcoLinksEntity linksEntity() const;
};

struct IcoTeamMemberModel {
  QString id;
  QString offeringId;
  QString name;
  QString role;
  QString avatar;
  std::optional<QString> bio;
  std::optional<QString> linkedin;
  std::optional<QString> twitter;
  bool operator==(const IcoTeamMemberModel&) const = default;

  static IcoTeamMemberModel fromJson(const Json& j);
  Json toJson() const;
  IcoTeamMemberEntity toEntity() const;
};

struct IcoRoadmapItemModel {
  QString id;
  QString offeringId;
  QString title;
  QString description;
  QString date;  // kept as text
  bool completed = false;
  bool operator==(const IcoRoadmapItemModel&) const = default;

  static IcoRoadmapItemModel fromJson(const Json& j);
  Json toJson() const;
  IcoRoadmapItemEntity toEntity() const;
};

// One offering. Keys checked and not kept ("userId", "planId", "reviewNotes",
// the review dates and so on) fail the record when mistyped all the same.
struct IcoOfferingModel {
  QString id;
  QString name;
  QString symbol;
  QString icon;
  QString status;
  double tokenPrice = 0;
  double targetAmount = 0;
  QDateTime startDate;
  QDateTime endDate;
  qint64 participants = 0;
  std::optional<double> priceChange;
  std::optional<bool> featured;
  std::optional<QString> website;
  QList<IcoPhaseModel> phases;
  std::optional<IcoTokenDetailModel> tokenDetail;
  QList<IcoTeamMemberModel> teamMembers;
  QList<IcoRoadmapItemModel> roadmapItems;
  std::optional<double> currentRaised;
  std::optional<IcoPhaseModel> currentPhase;
  std::optional<IcoPhaseModel> nextPhase;
  bool operator==(const IcoOfferingModel&) const = default;

  static IcoOfferingModel fromJson(const Json& j);
  // Throws json::TypeError when a link of the token detail is not text.
  IcoOfferingEntity toEntity() const;
};

struct IcoPortfolioModel {
  double totalInvested = 0;
  double pendingInvested = 0;
  double pendingVerificationInvested = 0;
  double receivedInvested = 0;
  double rejectedInvested = 0;
  double currentValue = 0;
  double totalProfitLoss = 0;
  double roi = 0;
  bool operator==(const IcoPortfolioModel&) const = default;

  static IcoPortfolioModel fromJson(const Json& j);
  Json toJson() const;
  IcoPortfolioEntity toEntity() const;
};

struct IcoTransactionModel {
  QString id;
  QString userId;
  QString offeringId;
  double amount = 0;
  double price = 0;
  QString status;
  QString releaseUrl;
  std::optional<QString> walletAddress;
  std::optional<QString> notes;
  std::optional<QDateTime> createdAt;
  std::optional<QDateTime> updatedAt;
  std::optional<Json> offering;
  std::optional<Json> user;
  bool operator==(const IcoTransactionModel&) const = default;

  static IcoTransactionModel fromJson(const Json& j);
  Json toJson() const;
  // A missing "createdAt" is `clock`'s now; an offering name, symbol or icon
  // that is present and not text throws json::TypeError.
  IcoTransactionEntity toEntity(const Clock& clock) const;
};

struct IcoStatsModel {
  double totalRaised = 0;
  double raisedGrowth = 0;
  qint64 successfulOfferings = 0;
  double offeringsGrowth = 0;
  qint64 totalInvestors = 0;
  double investorsGrowth = 0;
  double averageROI = 0;
  double roiGrowth = 0;
  bool operator==(const IcoStatsModel&) const = default;

  // The two counts take any number, cut toward zero.
  static IcoStatsModel fromJson(const Json& j);
  Json toJson() const;
  IcoStatsEntity toEntity() const;
  // "IcoStatsModel(totalRaised: 1.5, raisedGrowth: ..., roiGrowth: 2.0)".
  QString toString() const;
};

size_t qHash(const IcoStatsModel& stats, size_t seed = 0);

struct PortfolioPerformancePointModel {
  QDateTime date;
  double value = 0;
  bool operator==(const PortfolioPerformancePointModel&) const = default;

  static PortfolioPerformancePointModel fromJson(const Json& j);
  Json toJson() const;
  PortfolioPerformancePointEntity toEntity() const;
};

// The answers' readers: each list sits under its key of an object answer.
QList<IcoOfferingModel> icoFeaturedOfAnswer(const Json& body);
QList<PortfolioPerformancePointModel> icoPerformanceOfAnswer(const Json& body);
QList<IcoTransactionModel> icoTransactionsOfAnswer(const Json& body);
// The id of the created transaction: "id" of the answer, or of the object under
// "data" or "transaction"; empty when none is text.
IcoInvestmentEntity icoInvestmentOfAnswer(const Json& body, const QString& offeringId, double amount);

}  // namespace qv::ico

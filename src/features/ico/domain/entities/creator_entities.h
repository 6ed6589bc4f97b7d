#pragma once
// The token creator's records: the creator's own tokens, the launch data of a new
// token, the investors in the creator's offerings, and the plain records of the
// creator's views that have no backend call yet.

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "core/json/json_reader.h"
#include "features/ico/domain/entities/ico_entities.h"

namespace qv::ico {

enum class CreatorTokenStatus { draft, pending, active, completed, rejected };

// The value name ("completed").
QString creatorTokenStatusName(CreatorTokenStatus status);
// Upper-cased: DRAFT, PENDING, ACTIVE, REJECTED by name, COMPLETED and SUCCESS
// give completed; anything else draft.
CreatorTokenStatus creatorTokenStatusFrom(const QString& text);

struct CreatorTokenEntity {
  QString id;
  QString name;
  QString symbol;
  QString icon;  // an image address; may be empty
  CreatorTokenStatus status = CreatorTokenStatus::draft;
  QString blockchain;
  QString tokenType;
  double totalSupply = 0;
  double tokensForSale = 0;
  QDateTime startDate;
  QDateTime endDate;
  double currentRaised = 0;
  double targetAmount = 0;
  bool operator==(const CreatorTokenEntity&) const = default;
};

// What the creator fills in to launch a token: the creation fields of the token record.
struct CreatorLaunchData {
  QString name;
  QString symbol;
  QString icon;
  QString blockchain;
  QString tokenType;
  double totalSupply = 0;
  double tokensForSale = 0;
  std::optional<double> tokenPrice;
  double targetAmount = 0;
  std::optional<QDateTime> startDate;
  std::optional<QDateTime> endDate;
  bool operator==(const CreatorLaunchData&) const = default;
};

struct InvestorUserEntity {
  QString firstName;
  QString lastName;
  std::optional<QString> avatar;
  bool operator==(const InvestorUserEntity&) const = default;
};

struct InvestorOfferingEntity {
  QString name;
  QString symbol;
  std::optional<QString> icon;
  bool operator==(const InvestorOfferingEntity&) const = default;
};

struct CreatorInvestorEntity {
  QString userId;
  QString offeringId;
  double totalCost = 0;
  double rejectedCost = 0;
  double totalTokens = 0;
  QDateTime lastTransactionDate;
  InvestorUserEntity user;
  InvestorOfferingEntity offering;
  bool operator==(const CreatorInvestorEntity&) const = default;
};

// A record of the creator's views whose backend call is not defined (launch
// plans, statistics, performance): kept as the JSON it would come as.
struct CreatorRecord {
  Json fields = Json::object();
  bool operator==(const CreatorRecord&) const = default;
};

// One page of the creator's investors.
struct GetInvestorsParams {
  qint64 page = 1;
  qint64 limit = 10;
  bool operator==(const GetInvestorsParams&) const = default;
};

// A team member of one of the creator's offerings, to add or change.
struct CreatorTeamMemberParams {
  QString offeringId;
  IcoTeamMemberEntity member;
  bool operator==(const CreatorTeamMemberParams&) const = default;
};

}  // namespace qv::ico

#pragma once
// Wire records of the token creator: the creator's tokens (defaulted reading:
// missing or null keys take defaults, a value of the wrong kind fails) and the
// investors of the creator's offerings (strict reading).

#include <QList>
#include <QString>

#include "core/json/json_reader.h"
#include "features/ico/domain/entities/creator_entities.h"

namespace qv {
class Clock;
}

namespace qv::ico {

struct CreatorTokenModel {
  QString id;
  QString name;
  QString symbol;
  QString icon;
  QString status;  // as sent; "PENDING" when missing
  QString blockchain;
  QString tokenType;
  double totalSupply = 0;
  double tokensForSale = 0;
  QDateTime startDate;
  QDateTime endDate;
  double currentRaised = 0;
  double targetAmount = 0;
  bool operator==(const CreatorTokenModel&) const = default;

  // Missing or unreadable dates read as `clock`'s now.
  static CreatorTokenModel fromJson(const Json& j, const Clock& clock);
  CreatorTokenEntity toEntity() const;
};

// The creator's tokens: an object joins its "active", "pending" and "completed"
// lists in that order (missing or null lists are empty); otherwise the answer
// must be a list of tokens.
QList<CreatorTokenModel> creatorTokensOfAnswer(const Json& body, const Clock& clock);

// The created token of a launch answer: the object under "token" or "data", or the answer itself.
CreatorTokenModel launchedTokenOfAnswer(const Json& body, const Clock& clock);

// The launch data a page hands over: "name" and "symbol" are required non-empty
// texts; the other creation fields are optional and typed ("startDate" and
// "endDate" ISO-8601 texts). Throws json::TypeError for anything else.
CreatorLaunchData creatorLaunchDataFromJson(const Json& j);
// The body of a launch request: every field that is set.
Json creatorLaunchBody(const CreatorLaunchData& data);

struct InvestorUserModel {
  QString firstName;
  QString lastName;
  std::optional<QString> avatar;
  bool operator==(const InvestorUserModel&) const = default;

  static InvestorUserModel fromJson(const Json& j);
  Json toJson() const;
  InvestorUserEntity toEntity() const;
  QString toString() const;
};

struct InvestorOfferingModel {
  QString name;
  QString symbol;
  std::optional<QString> icon;
  bool operator==(const InvestorOfferingModel&) const = default;

  static InvestorOfferingModel fromJson(const Json& j);
  Json toJson() const;
  InvestorOfferingEntity toEntity() const;
  QString toString() const;
};

struct CreatorInvestorModel {
  QString userId;
  QString offeringId;
  double totalCost = 0;
  double rejectedCost = 0;
  double totalTokens = 0;
  QDateTime lastTransactionDate;
  InvestorUserModel user;
  InvestorOfferingModel offering;
  bool operator==(const CreatorInvestorModel&) const = default;

  static CreatorInvestorModel fromJson(const Json& j);
  Json toJson() const;
  CreatorInvestorEntity toEntity() const;
  // "CreatorInvestorModel(userId: u1, offeringId: o1, ...)".
  QString toString() const;
};

// One page of investors: the answer must be an object with a list under "items";
// one investor that does not read fails the page.
QList<CreatorInvestorModel> creatorInvestorsOfAnswer(const Json& body);

}  // namespace qv::ico

#pragma once
// Wire records of the affiliate network, its rewards and their conditions.
// Defaulted reading: a missing or null key takes its default, a present key of
// the wrong kind fails the record with json::TypeError (amounts are JSON numbers,
// counts JSON integers). Creation times are kept as text, now when missing, and
// parsed by toEntity, which throws json::TypeError for text that is no date.
// toJson writes every key in table order, absent values as null.

#include <QList>
#include <QString>
#include <optional>

#include "core/json/json_reader.h"
#include "features/mlm/domain/entities/mlm_entities.h"

namespace qv {
class Clock;
}

namespace qv::mlm {

struct MlmUserModel {
  QString id;
  QString firstName;
  QString lastName;
  QString email;
  std::optional<QString> avatar;
  std::optional<QString> phone;
  QString status;
  QString createdAt;
  std::optional<QString> location;
  std::optional<QString> referralCode;
  bool operator==(const MlmUserModel&) const = default;

  static MlmUserModel fromJson(const Json& j, const Clock& clock);
  Json toJson() const;
  MlmUserEntity toEntity() const;
};

struct MlmNetworkNodeModel {
  QString id;
  QString firstName;
  QString lastName;
  std::optional<QString> avatar;
  QString status = QStringLiteral("active");
  std::optional<QString> joinDate;
  double earnings = 0;
  qint64 teamSize = 0;
  double performance = 0;
  std::optional<QString> role;
  qint64 level = 0;
  QList<MlmNetworkNodeModel> downlines;
  bool operator==(const MlmNetworkNodeModel&) const = default;

  static MlmNetworkNodeModel fromJson(const Json& j);
  Json toJson() const;
  MlmNetworkNodeEntity toEntity() const;
};

struct MlmReferralNodeModel {
  QString id;
  MlmNetworkNodeModel referred;
  QString referrerId;
  QString status;
  QString createdAt;
  double earnings = 0;
  qint64 teamSize = 0;
  double performance = 0;
  QList<MlmNetworkNodeModel> downlines;
  bool operator==(const MlmReferralNodeModel&) const = default;

  static MlmReferralNodeModel fromJson(const Json& j, const Clock& clock);
  Json toJson() const;
  MlmReferralNodeEntity toEntity() const;
};

struct MlmBinaryStructureModel {
  std::optional<MlmNetworkNodeModel> left;
  std::optional<MlmNetworkNodeModel> right;
  bool operator==(const MlmBinaryStructureModel&) const = default;

  static MlmBinaryStructureModel fromJson(const Json& j);
  Json toJson() const;
  MlmBinaryStructureEntity toEntity() const;
};

struct MlmNetworkModel {
  MlmUserModel userProfile;
  QString mlmSystem;
  std::optional<MlmUserModel> upline;
  double totalRewards = 0;
  MlmNetworkNodeModel treeData;
  std::optional<QList<MlmReferralNodeModel>> referrals;  // absent stays absent, not empty
  std::optional<MlmBinaryStructureModel> binaryStructure;
  std::optional<QList<QList<MlmNetworkNodeModel>>> levels;
  bool operator==(const MlmNetworkModel&) const = default;

  static MlmNetworkModel fromJson(const Json& j, const Clock& clock);
  Json toJson() const;
  MlmNetworkEntity toEntity() const;
};

struct MlmConditionModel {
  QString id;
  QString title;
  QString description;
  double reward = 0;
  QString rewardType;
  QString rewardCurrency;
  std::optional<QString> rewardWalletType;
  std::optional<QString> rewardChain;
  bool isActive = true;  // from a boolean "status" when missing
  QString createdAt;
  std::optional<QString> updatedAt;
  std::optional<QString> name;
  std::optional<QString> type;
  std::optional<QString> image;
  bool operator==(const MlmConditionModel&) const = default;

  static MlmConditionModel fromJson(const Json& j, const Clock& clock);
  Json toJson() const;
  MlmConditionEntity toEntity() const;
};

struct MlmRewardModel {
  QString id;
  QString referrerId;
  std::optional<QString> conditionId;
  double reward = 0;
  QString currency;
  std::optional<QString> walletType;
  std::optional<QString> chain;
  bool isClaimed = false;
  QString createdAt;
  std::optional<QString> claimedAt;
  std::optional<MlmUserModel> referrer;
  std::optional<MlmConditionModel> condition;
  QString type;
  QString status;     // "CLAIMED" or "PENDING" by "isClaimed" when missing
  double amount = 0;  // "reward" when missing
  std::optional<QString> description;
  bool operator==(const MlmRewardModel&) const = default;

  static MlmRewardModel fromJson(const Json& j, const Clock& clock);
  Json toJson() const;
  MlmRewardEntity toEntity() const;
};

// The network answer: it must be an object.
const Json& mlmNetworkOfAnswer(const Json& body);
// The rewards answer: an object whose "data" is a list, or missing or null ([]).
Json mlmRewardsOfAnswer(const Json& body);
// The rewards of a page that read and convert, in order; the others are skipped.
QList<MlmRewardEntity> mlmRewardsOfPage(const Json& items, const Clock& clock);

}  // namespace qv::mlm

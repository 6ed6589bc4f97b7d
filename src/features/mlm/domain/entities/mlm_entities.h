#pragma once
// The affiliate network: the user's profile and upline, the referral tree, the
// direct referrals, the binary legs and the tree cut into levels; the rewards
// earned in it and the conditions under which they are paid.

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "core/json/json_reader.h"

namespace qv::mlm {

enum class MlmSystem { direct, binary, unilevel };
enum class MlmRewardType { percentage, fixed, tiered, commission, bonus, levelBonus, referral };
enum class MlmRewardStatus { pending, approved, claimed, rejected };
enum class MlmRewardWalletType { spot, eco, futures };

// Upper-cased "BINARY" and "UNILEVEL" by name, anything else direct.
MlmSystem mlmSystemFrom(const QString& text);
// Upper-cased: the five plain names, "LEVEL_BONUS" or "LEVELBONUS" for
// levelBonus, anything else referral.
MlmRewardType mlmRewardTypeFrom(const QString& text);
// Upper-cased "APPROVED", "CLAIMED", "REJECTED"; anything else pending.
MlmRewardStatus mlmRewardStatusFrom(const QString& text);
// Upper-cased "SPOT", "ECO", "FUTURES"; absent or anything else none.
std::optional<MlmRewardWalletType> mlmRewardWalletTypeFrom(const std::optional<QString>& text);
// "MlmSystem.binary", "MlmRewardType.levelBonus", ...
QString mlmSystemText(MlmSystem value);
QString mlmRewardTypeText(MlmRewardType value);
QString mlmRewardStatusText(MlmRewardStatus value);
QString mlmRewardWalletTypeText(MlmRewardWalletType value);

struct MlmUserEntity {
  QString id;
  QString firstName;
  QString lastName;
  QString email;
  std::optional<QString> avatar;
  std::optional<QString> phone;
  QString status;
  QDateTime createdAt;
  std::optional<QString> location;
  std::optional<QString> referralCode;
  bool operator==(const MlmUserEntity&) const = default;
};

struct MlmNetworkNodeEntity {
  QString id;
  QString firstName;
  QString lastName;
  std::optional<QString> avatar;
  QString status;
  std::optional<QString> joinDate;  // as sent
  double earnings = 0;
  qint64 teamSize = 0;
  double performance = 0;
  std::optional<QString> role;
  qint64 level = 0;
  QList<MlmNetworkNodeEntity> downlines;
  bool operator==(const MlmNetworkNodeEntity&) const = default;
};

struct MlmReferralNodeEntity {
  QString id;
  MlmNetworkNodeEntity referred;
  QString referrerId;
  QString status;
  QString createdAt;  // as sent
  double earnings = 0;
  qint64 teamSize = 0;
  double performance = 0;
  QList<MlmNetworkNodeEntity> downlines;
  bool operator==(const MlmReferralNodeEntity&) const = default;
};

// A direct referral as the referrals list shows it: the network's referral node.
using MlmReferralEntity = MlmReferralNodeEntity;

struct MlmBinaryStructureEntity {
  std::optional<MlmNetworkNodeEntity> left;
  std::optional<MlmNetworkNodeEntity> right;
  bool operator==(const MlmBinaryStructureEntity&) const = default;
};

struct MlmNetworkEntity {
  MlmUserEntity userProfile;
  MlmSystem mlmSystem = MlmSystem::direct;
  std::optional<MlmUserEntity> upline;
  double totalRewards = 0;
  MlmNetworkNodeEntity treeData;
  std::optional<QList<MlmReferralNodeEntity>> referrals;
  std::optional<MlmBinaryStructureEntity> binaryStructure;
  std::optional<QList<QList<MlmNetworkNodeEntity>>> levels;
  bool operator==(const MlmNetworkEntity&) const = default;
};

struct MlmConditionEntity {
  QString id;
  QString title;
  QString description;
  double reward = 0;
  MlmRewardType rewardType = MlmRewardType::fixed;
  QString rewardCurrency;
  std::optional<MlmRewardWalletType> rewardWalletType;
  std::optional<QString> rewardChain;
  bool isActive = true;
  QDateTime createdAt;
  std::optional<QDateTime> updatedAt;
  bool operator==(const MlmConditionEntity&) const = default;
};

struct MlmRewardEntity {
  QString id;
  QString referrerId;
  std::optional<QString> conditionId;
  double reward = 0;
  QString currency;
  std::optional<MlmRewardWalletType> walletType;
  std::optional<QString> chain;
  bool isClaimed = false;
  QDateTime createdAt;
  std::optional<QDateTime> claimedAt;
  std::optional<MlmUserEntity> referrer;
  std::optional<MlmConditionEntity> condition;
  MlmRewardType type = MlmRewardType::referral;
  MlmRewardStatus status = MlmRewardStatus::pending;
  double amount = 0;
  std::optional<QString> description;
  bool operator==(const MlmRewardEntity&) const = default;
};

// The affiliate dashboard's summary; no backend call gives it yet.
struct MlmDashboardEntity {
  Json summary = Json::object();
  bool operator==(const MlmDashboardEntity&) const = default;
};

}  // namespace qv::mlm

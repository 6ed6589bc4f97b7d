/*
 * Checks how affiliate JSON becomes models, how models become entities, and how models are written
 * back. Reading happens in two stages: fromJson rejects values of the wrong kind, while toEntity
 * parses date texts and maps reward words to enums, so the tests place each failure at its stage.
 * A ManualClock supplies the time used for absent creation dates, so those defaults can be
 * compared exactly. The round trips require that a written model reads back equal.
 */
#include "features/mlm/mlm_records_test.h"

#include <QTest>

#include "core/time/clock.h"
#include "features/mlm/data/models/mlm_models.h"
#include "features/mlm/mlm_fixtures.h"
#include "support/test_support.h"

using namespace qv;
using namespace qv::mlm;

namespace {

// Only json::TypeError counts as a failed read. Any other exception passes through to the calling
// test instead of being reported as the expected failure.
template <class Read>
bool mlmReadFails(Read&& read) {
  try {
    read();
  } catch (const json::TypeError&) {
    return true;
  }
  return false;
}

// The expected time is built in UTC from epoch milliseconds, so the comparison does not depend on
// the machine's time zone.
QDateTime mlmUtc(const char* iso) {
  return QDateTime::fromMSecsSinceEpoch(test::utcMs(iso), Qt::UTC);
}

}  // namespace

void MlmRecordsTest::anEmptyNetworkTakesItsDefaults() {
  ManualClock clock;
  const MlmNetworkModel model = MlmNetworkModel::fromJson(Json::object(), clock);
  const MlmNetworkEntity e = model.toEntity();
  QCOMPARE(e.mlmSystem, MlmSystem::direct);
  QCOMPARE(e.userProfile.id, QString());
  // An absent creation time is taken from the clock passed to fromJson. The equality holds because
  // the clock does not move between the read and this check.
  QCOMPARE(e.userProfile.createdAt, clock.now());
  QCOMPARE(e.userProfile.avatar, std::nullopt);
  QCOMPARE(e.treeData.status, QStringLiteral("active"));
  QCOMPARE(e.treeData.teamSize, 0);
  QVERIFY(e.treeData.downlines.isEmpty());
  QCOMPARE(e.totalRewards, 0.0);
  QCOMPARE(e.upline, std::nullopt);
  // Absent lists stay nullopt and do not turn into empty lists, so a caller must test the optional
  // before using it. The tree's downlines differ: they default to an empty list.
  QCOMPARE(e.referrals, std::nullopt);
  QCOMPARE(e.binaryStructure, std::nullopt);
  QCOMPARE(e.levels, std::nullopt);

  // Every key is written, absent ones as null, and reads back the same.
  const Json written = model.toJson();
  QCOMPARE(test::jsonKeys(written), (std::vector<std::string>{"userProfile", "mlmSystem", "upline", "totalRewards",
                                                              "treeData", "referrals", "binaryStructure", "levels"}));
  QCOMPARE(test::mlmDumped(written["referrals"]), QStringLiteral("null"));
  QCOMPARE(MlmNetworkModel::fromJson(written, clock), model);
  QCOMPARE(mlmSystemText(MlmSystem::unilevel), QStringLiteral("MlmSystem.unilevel"));
}

void MlmRecordsTest::networksKeepTheirTreeReferralsAndLevels() {
  ManualClock clock;
  Json sent = test::mlmNetwork();
  sent["upline"] = Json{{"id", "u0"}, {"createdAt", "2023-12-01T00:00:00Z"}};
  // One leg is filled and the other is an explicit null, which must read as nullopt and not as a
  // node made of defaults.
  sent["binaryStructure"] = Json{{"left", test::mlmNode("L")}, {"right", nullptr}};
  const MlmNetworkModel model = MlmNetworkModel::fromJson(sent, clock);
  const MlmNetworkEntity e = model.toEntity();
  QCOMPARE(e.mlmSystem, MlmSystem::binary);
  QCOMPARE(e.userProfile.email, QStringLiteral("ada@example.com"));
  QCOMPARE(e.userProfile.createdAt, mlmUtc("2024-01-01T00:00:00Z"));
  QCOMPARE(e.upline->id, QStringLiteral("u0"));
  QCOMPARE(e.totalRewards, 150.5);
  // Three levels of downlines keep their shape.
  QCOMPARE(e.treeData.downlines.size(), 1);
  QCOMPARE(e.treeData.downlines[0].id, QStringLiteral("u2"));
  QCOMPARE(e.treeData.downlines[0].downlines[0].id, QStringLiteral("u3"));
  QVERIFY(e.treeData.downlines[0].downlines[0].downlines.isEmpty());
  QCOMPARE(e.referrals->size(), 2);
  QCOMPARE(e.referrals->at(0).referred.id, QStringLiteral("u2"));
  // The first referral sends neither status nor createdAt, so it becomes active and takes the
  // clock's time. In a referral entity the creation time is still text, hence the comparison with
  // isoAsHeld.
  QCOMPARE(e.referrals->at(0).status, QStringLiteral("active"));
  QCOMPARE(e.referrals->at(0).createdAt, QString::fromStdString(json::isoAsHeld(clock.now())));
  QCOMPARE(e.referrals->at(1).status, QStringLiteral("inactive"));
  QCOMPARE(e.binaryStructure->left->id, QStringLiteral("L"));
  QCOMPARE(e.binaryStructure->right, std::nullopt);
  QCOMPARE(e.levels->size(), 2);
  QCOMPARE(e.levels->at(0).size(), 3);
  QCOMPARE(e.levels->at(1).at(0).id, QStringLiteral("d"));
  QCOMPARE(MlmNetworkModel::fromJson(model.toJson(), clock), model);

  // Both spellings give unilevel. A text that names no known system, such as MATRIX, falls back to
  // direct without failing.
  for (const char* system : {"UNILEVEL", "unilevel"})
    QCOMPARE(MlmNetworkModel::fromJson(Json{{"mlmSystem", system}}, clock).toEntity().mlmSystem, MlmSystem::unilevel);
  QCOMPARE(MlmNetworkModel::fromJson(Json{{"mlmSystem", "MATRIX"}}, clock).toEntity().mlmSystem, MlmSystem::direct);
}

void MlmRecordsTest::networkValuesOfTheWrongKindFail() {
  ManualClock clock;
  Json realTeamSize = test::mlmNetwork();
  // A team size must be a whole number, and the check reaches nodes below the root: 4.5 sits on
  // u2, inside u1.
  realTeamSize["treeData"]["downlines"][0]["teamSize"] = 4.5;
  Json textEarnings = test::mlmNetwork();
  // Text holding digits is not converted to a number.
  textEarnings["treeData"]["earnings"] = "12";
  Json badLevel = test::mlmNetwork();
  // Each entry of levels must itself be a list; here the second one is replaced by a single node.
  badLevel["levels"][1] = test::mlmNode("x");
  // The last case is an array where the network object itself belongs. The dumped JSON is the
  // failure message, so a case that reads without an error can be told from the others.
  for (const Json& bad : {realTeamSize, textEarnings, badLevel, Json{{"referrals", Json::object()}},
                          Json{{"mlmSystem", 2}}, Json{{"userProfile", "u1"}}, Json::array()})
    QVERIFY2(mlmReadFails([&] { MlmNetworkModel::fromJson(bad, clock); }), bad.dump().c_str());
}

void MlmRecordsTest::usersReadTheirCreationTimeInTheirEntity() {
  ManualClock clock;
  const MlmUserModel bare = MlmUserModel::fromJson(Json::object(), clock);
  QCOMPARE(bare.createdAt, QString::fromStdString(json::isoAsHeld(clock.now())));
  QCOMPARE(bare.toEntity().createdAt, clock.now());
  QCOMPARE(test::jsonKeys(bare.toJson()),
           (std::vector<std::string>{"id", "firstName", "lastName", "email", "avatar", "phone", "status", "createdAt",
                                     "location", "referralCode"}));
  // A creation time that is text but no date passes fromJson, because the model keeps it as text.
  // The error comes only from toEntity, so code that turns models into entities must expect it
  // there.
  const MlmUserModel notADate = MlmUserModel::fromJson(Json{{"createdAt", "last week"}}, clock);
  QVERIFY(mlmReadFails([&] { notADate.toEntity(); }));
  QVERIFY(mlmReadFails([&] { MlmUserModel::fromJson(Json{{"email", 5}}, clock); }));
}

void MlmRecordsTest::rewardsTakeTheirFallbacks() {
  ManualClock clock;
  // With only reward sent, amount copies it: both become 25. When both are sent, as 10 and 25
  // below, each keeps its own value.
  const MlmRewardEntity only = MlmRewardModel::fromJson(Json{{"reward", 25}}, clock).toEntity();
  QCOMPARE(only.id, QString());
  QCOMPARE(only.currency, QStringLiteral("USD"));
  QCOMPARE(only.amount, 25.0);
  QCOMPARE(only.reward, 25.0);
  QCOMPARE(only.type, MlmRewardType::referral);
  QCOMPARE(only.status, MlmRewardStatus::pending);
  QVERIFY(!only.isClaimed);
  QCOMPARE(only.walletType, std::nullopt);
  QCOMPARE(only.createdAt, clock.now());

  // Without a status, isClaimed decides it: true gives claimed. A status that is sent wins, so
  // isClaimed true with APPROVED stays approved.
  QCOMPARE(MlmRewardModel::fromJson(Json{{"isClaimed", true}}, clock).toEntity().status, MlmRewardStatus::claimed);
  QCOMPARE(MlmRewardModel::fromJson(Json{{"isClaimed", true}, {"status", "APPROVED"}}, clock).toEntity().status,
           MlmRewardStatus::approved);
  const MlmRewardEntity both = MlmRewardModel::fromJson(Json{{"amount", 10}, {"reward", 25}}, clock).toEntity();
  QCOMPARE(both.reward, 25.0);
  QCOMPARE(both.amount, 10.0);

  Json full = test::mlmReward("r1");
  full["referrer"] = Json{{"id", "u9"}, {"createdAt", "2024-01-01T00:00:00Z"}};
  full["condition"] = Json{{"id", "c1"}, {"rewardType", "percentage"}, {"createdAt", "2024-01-01T00:00:00Z"}};
  full["claimedAt"] = "2024-03-02T00:00:00Z";
  const MlmRewardModel model = MlmRewardModel::fromJson(full, clock);
  const MlmRewardEntity e = model.toEntity();
  QCOMPARE(e.walletType, std::optional<MlmRewardWalletType>(MlmRewardWalletType::spot));
  QCOMPARE(e.referrer->id, QStringLiteral("u9"));
  QCOMPARE(e.condition->rewardType, MlmRewardType::percentage);
  QCOMPARE(e.claimedAt, std::optional<QDateTime>(mlmUtc("2024-03-02T00:00:00Z")));
  // The written keys are compared in sequence. conditionId, chain, amount and description appear
  // even though this reward was sent without them.
  QCOMPARE(test::jsonKeys(model.toJson()),
           (std::vector<std::string>{"id", "referrerId", "conditionId", "reward", "currency", "walletType", "chain",
                                     "isClaimed", "createdAt", "claimedAt", "referrer", "condition", "type", "status",
                                     "amount", "description"}));
  QCOMPARE(MlmRewardModel::fromJson(model.toJson(), clock), model);

  QVERIFY(mlmReadFails([&] { MlmRewardModel::fromJson(Json{{"isClaimed", "yes"}}, clock); }));
  QVERIFY(mlmReadFails([&] { MlmRewardModel::fromJson(Json{{"reward", "25"}}, clock); }));
  // As with users, the bad date is caught in toEntity and not in fromJson.
  const MlmRewardModel badDate = MlmRewardModel::fromJson(Json{{"createdAt", "yesterday"}}, clock);
  QVERIFY(mlmReadFails([&] { badDate.toEntity(); }));
}

void MlmRecordsTest::rewardTypesStatusesAndWallets_data() {
  QTest::addColumn<QString>("type");
  QTest::addColumn<QString>("status");
  QTest::addColumn<QString>("wallet");
  QTest::addColumn<QString>("expected");
  // The rows mix case and underscores: level_bonus and LEVELBONUS must both give levelBonus.
  QTest::newRow("level_bonus") << "level_bonus"
                               << "approved"
                               << "eco"
                               << "MlmRewardType.levelBonus MlmRewardStatus.approved MlmRewardWalletType.eco";
  QTest::newRow("LEVELBONUS") << "LEVELBONUS"
                              << "Claimed"
                              << "FUTURES"
                              << "MlmRewardType.levelBonus MlmRewardStatus.claimed MlmRewardWalletType.futures";
  QTest::newRow("commission") << "Commission"
                              << "REJECTED"
                              << "spot"
                              << "MlmRewardType.commission MlmRewardStatus.rejected MlmRewardWalletType.spot";
  // Unknown words do not fail. The type falls back to referral and the status to pending, while
  // the wallet, having no default, stays empty and prints as none.
  QTest::newRow("unknown") << "CASHBACK"
                           << "PAID"
                           << "FIAT"
                           << "MlmRewardType.referral MlmRewardStatus.pending none";
}

void MlmRecordsTest::rewardTypesStatusesAndWallets() {
  QFETCH(QString, type);
  QFETCH(QString, status);
  QFETCH(QString, wallet);
  QFETCH(QString, expected);
  ManualClock clock;
  const Json sent{{"type", json::toStd(type)}, {"status", json::toStd(status)}, {"walletType", json::toStd(wallet)}};
  const MlmRewardEntity e = MlmRewardModel::fromJson(sent, clock).toEntity();
  // Joining the three results into one text makes a mismatch show all of them together.
  QCOMPARE(mlmRewardTypeText(e.type) + ' ' + mlmRewardStatusText(e.status) + ' ' +
               (e.walletType ? mlmRewardWalletTypeText(*e.walletType) : QStringLiteral("none")),
           expected);
}

void MlmRecordsTest::conditionsTakeTheirFallbacks() {
  ManualClock clock;
  const MlmConditionModel bare = MlmConditionModel::fromJson(Json::object(), clock);
  const MlmConditionEntity e = bare.toEntity();
  QVERIFY(e.isActive);
  // An absent reward type means fixed, but an unknown word such as STAKING, checked further down,
  // means referral. The two fallbacks must not be merged.
  QCOMPARE(e.rewardType, MlmRewardType::fixed);
  QCOMPARE(e.rewardCurrency, QStringLiteral("USD"));
  QCOMPARE(e.rewardWalletType, std::nullopt);
  QCOMPARE(e.createdAt, clock.now());
  QCOMPARE(test::jsonKeys(bare.toJson()),
           (std::vector<std::string>{"id", "title", "description", "reward", "rewardType", "rewardCurrency",
                                     "rewardWalletType", "rewardChain", "isActive", "createdAt", "updatedAt", "name",
                                     "type", "image"}));
  // A boolean status stands in when isActive is absent.
  QVERIFY(!MlmConditionModel::fromJson(Json{{"status", false}}, clock).isActive);
  // Once isActive is sent, it decides, and a text in status does no harm. The same kind of text
  // fails in the next check, where status is the only source.
  QVERIFY(MlmConditionModel::fromJson(Json{{"isActive", true}, {"status", "PAUSED"}}, clock).isActive);
  QVERIFY(mlmReadFails([&] { MlmConditionModel::fromJson(Json{{"status", "ACTIVE"}}, clock); }));
  QCOMPARE(MlmConditionModel::fromJson(Json{{"rewardType", "level_bonus"}}, clock).toEntity().rewardType,
           MlmRewardType::levelBonus);
  QCOMPARE(MlmConditionModel::fromJson(Json{{"rewardType", "STAKING"}}, clock).toEntity().rewardType,
           MlmRewardType::referral);
  // An unreadable update time also passes the model and fails in toEntity.
  const MlmConditionModel badUpdate = MlmConditionModel::fromJson(Json{{"updatedAt", "soon"}}, clock);
  QVERIFY(mlmReadFails([&] { badUpdate.toEntity(); }));
}

/*
 * Declares the Qt Test slots for affiliate records; rewardTypesStatusesAndWallets runs once for
 * each row its _data slot adds.
 */
#pragma once

#include <QObject>

class MlmRecordsTest : public QObject {
  Q_OBJECT
 private slots:
  void anEmptyNetworkTakesItsDefaults();
  void networksKeepTheirTreeReferralsAndLevels();
  void networkValuesOfTheWrongKindFail();
  void usersReadTheirCreationTimeInTheirEntity();
  void rewardsTakeTheirFallbacks();
  void rewardTypesStatusesAndWallets_data();
  void rewardTypesStatusesAndWallets();
  void conditionsTakeTheirFallbacks();
};

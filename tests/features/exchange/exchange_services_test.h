/*
 * Declares the Qt Test slots for the exchange services; marketListFailures runs once for each row
 * that its _data slot adds.
 */
#pragma once

#include <QObject>

class ExchangeServicesTest : public QObject {
  Q_OBJECT
 private slots:
  void marketListIsFetchedOncePerFiveMinutes();
  void marketListFailures_data();
  void marketListFailures();
  void maintenanceServesTheDemonstrationMarkets();
  void failureAfterSuccessKeepsTheOldList();
  void seriesAreSeededAndCapped();
  void seriesFollowOnlyMarketsWithTickers();
  void idleServices();
  void futuresDisconnectUnsubscribesAnAttachedChannel();
};

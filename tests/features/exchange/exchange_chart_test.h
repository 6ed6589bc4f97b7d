/*
 * Declares the Qt Test slots for the chart history; the slot ending in _data supplies the rows,
 * and the slot of the same name without that ending runs once for each row.
 */
#pragma once

#include <QObject>

// The exchange chart history: its vocabulary, source, repository and use cases.
class ExchangeChartTest : public QObject {
  Q_OBJECT
 private slots:
  void timeframesCarryTheirIntervalsAndTexts();
  void requestCarriesTheQueryInOrderWithSessionHeaders();
  void durationFollowsFromAndTo();
  void answersBecomePointsOrFailures_data();
  void answersBecomePointsOrFailures();
  void sourceFailuresCarryTheStatusAsCode();
  void unreachableBackendIsANetworkFailure();
  void offlineGivesNetworkFailureWithoutARequest();
  void volumesStayBesideTheirPoints();
  void candleWritesItsSixValues();
  void realtimeTickerFollowsOnePair();
};

#pragma once

#include <QObject>

// The spot chart, the full chart and its full-screen layout over the start-up
// registry and the loopback backend.
class ExchangeChartHoldersTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void spotChartExpandsFromTheBackendAndStaysLive();
  void spotChartHistoryFailures_data();
  void spotChartHistoryFailures();
  void spotChartHistoryAnsweredAfterACollapseIsDropped_data();
  void spotChartHistoryAnsweredAfterACollapseIsDropped();
  void spotChartLiveCandleOfAnHourHeldUpdatesThatHour();
  void liveCandleMapsAreReadStrictly_data();
  void liveCandleMapsAreReadStrictly();
  void liveCandlesReplaceOrAppend();
  void chartLoadsPointsAndVolumes();
  void chartFailuresEndInChartError();
  void chartFollowsTheSocketWhileLive();
  void fullscreenTogglesItsPanels();
};

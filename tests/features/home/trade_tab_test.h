/*
 * Declares Qt Test slots; init and cleanup run around each test, and _data slots supply rows.
 */
#pragma once
#include <QObject>

class TradeTabTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void tradeTabFollowsTheTerminal();
  void noAccountsLeadToTheProfileTab();
  void screens_data();
  void screens();
  void chartEntryShowsTheChartTab();
  void actionScreens_data();
  void actionScreens();
};

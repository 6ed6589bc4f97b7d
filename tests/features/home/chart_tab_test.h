/*
 * Declares the chart tab tests; init and cleanup run around each test and each data row.
 */
#pragma once
#include <QObject>

class ChartTabTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void chartTabTradesAndFollowsTheSymbol();
  void noAccountsLeadToTheProfileTab();
  void liveProfitAndLegendScreens_data();
  void liveProfitAndLegendScreens();
  void screens_data();
  void screens();
};

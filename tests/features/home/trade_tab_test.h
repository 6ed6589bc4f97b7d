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
};

#pragma once
#include <QObject>

// The profile tab's rules without widgets: the account card's figures, the
// trader's name, initials and badge, the band caption and the login line.
class ProfileTabRulesTest : public QObject {
  Q_OBJECT
 private slots:
  void figures_data();
  void figures();
  void identity_data();
  void identity();
  void accountTexts_data();
  void accountTexts();
};

// The tab's model on a live session: market hours, and the cost of tick bursts.
class ProfileTabModelTest : public QObject {
  Q_OBJECT
 private slots:
  void cleanup();
  void liveTicksFollowMarketHours_data();
  void liveTicksFollowMarketHours();
  // A burst of 1,000 EURUSD ticks, with and without an open EURUSD position.
  void floatingProfitOfTheBookInPlace();
  void accountSwitchShowsNoFiguresOfTheOldAccount();
  void tickBurst_data();
  void tickBurst();
};

// The tab in the signed-in shell against the loopback backend.
class ProfileTabTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void liveAccountCardFollowsTheTerminal();
  void depositReloadsTheAccountsOnceClosed();
  void headerActions();
  void demoAccountOffersHistoryAlone();
  void withoutAccountOrProfile();
  void refreshReloadsProfileAccountsAndTickets();
  void pendingDepositKeepsToThePoll_data();
  void pendingDepositKeepsToThePoll();
  void switcherPlainAfterASubPage_data();
  void switcherPlainAfterASubPage();
  void switcherPlainAfterTabElsewhere_data();
  void switcherPlainAfterTabElsewhere();
  void screens_data();
  void screens();
};

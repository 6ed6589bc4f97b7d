/*
 * Declares the Qt Test slots run against the live chat page; a slot ending in _data fills the rows
 * that its namesake then runs through one by one.
 */
#pragma once

#include <QObject>

class LiveChatPageTest : public QObject {
  Q_OBJECT
 private slots:
  void headerLook_data();
  void headerLook();
  void waitingDots_data();
  void waitingDots();
  void firstMessageInAWaitingSession();
  void blankInputSendsNothing();
  void endButtonClosesAtOnceAndTheEndStillGoesOut();
  void backLeavesTheSessionRunning();
  void failedStartOffersARetryThatGetsOrCreates();
  void closedLiveTicketShowsOfflineWithoutEndButton();
  void failedSendsShowOneSnackBarEach();
  void fabOpensLiveChat();
  void screens_data();
  void screens();
};

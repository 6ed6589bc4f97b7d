/*
 * Declares the Qt Test slots for the trading socket; socketBaseWithOrWithoutSlash runs once per
 * row from its _data slot.
 */
#pragma once

#include <QObject>

class ExchangeSocketTest : public QObject {
  Q_OBJECT
 private slots:
  void startsAfterHalfASecondAndPings();
  void pushedFramesReachTheSignals();
  void serverCloseLeavesItIdle();
  void changeSymbolMovesTheFeeds();
  void oversizedFrameClosesTheConnection();
  void failedStartIsReportedNowhere();
  void socketBaseWithOrWithoutSlash_data();
  void socketBaseWithOrWithoutSlash();
};

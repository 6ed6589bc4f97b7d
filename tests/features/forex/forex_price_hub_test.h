/*
 * Qt Test runs these private slots in turn, checking how price ticks reach subscribers in batches.
 */
#pragma once
#include <QObject>

class ForexPriceHubTest : public QObject {
  Q_OBJECT
 private slots:
  void eachSubscriberGetsOneBatchOfItsSymbols();
  void destroyedSubscriberGetsNothing();
  void changedSetCountsFromTheNextFrame();
  void movesFollowEveryTickOfTheFrame();
  void requestedBatchWithoutTicks();
  void oneHubPerSocket();
};

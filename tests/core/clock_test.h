/*
 * Declares the slots Qt Test runs to check clock timers, delays, debouncing and the sharing of one
 * running task.
 */
#pragma once
#include <QObject>

class ClockTest : public QObject {
  Q_OBJECT
 private slots:
  void timersFireInOrderAtDueTime();
  void periodicTimerRepeats();
  void delayCompletesOnAdvance();
  void debouncerRunsOnlyTheLast();
  void debouncerDisposeCancels();
  void sharedTaskJoinsOneRun();
  void sharedTaskSharesFailure();
  void systemClockTimerFires();
};

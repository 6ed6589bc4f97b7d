/*
 * Declares the deposit status polling tests; only the last takes rows.
 */
#pragma once
#include <QObject>

class DepositStatusPollsTest : public QObject {
  Q_OBJECT
 private slots:
  void cycleReadsOneAtATime();
  void readNowJoinsTheReadUnderWay();
  void noReadAfterAFinalAnswer_data();
  void noReadAfterAFinalAnswer();
};

/*
 * Declares the Qt Test slots for the history policy and timeframes; each slot ending in _data
 * supplies the rows for its namesake.
 */
#pragma once
#include <QObject>

class ChartHistoryPolicyTest : public QObject {
  Q_OBJECT
 private slots:
  void intervalsInWheelOrder();
  void tableValues_data();
  void tableValues();
  void fromMs_data();
  void fromMs();
  void feedPrice_data();
  void feedPrice();
  void matchInterval_data();
  void matchInterval();
  void liveBucketStart_data();
  void liveBucketStart();
  void anchoredLiveBucketStart_data();
  void anchoredLiveBucketStart();
};

/*
 * Declares a Qt Test class whose private slots the framework runs one by one in the order declared
 * here. A slot ending in _data fills a table for the slot of the same name without that ending,
 * which then runs once per row; the remaining slots run once. The class declares no fields, so no
 * slot depends on an earlier one.
 */
#pragma once
#include <QObject>

class ForexRecordsTest : public QObject {
  Q_OBJECT
 private slots:
  void accountNullableNumbers_data();
  void accountNullableNumbers();
  void accountDefaultsAndMt5_data();
  void accountDefaultsAndMt5();
  void accountLeverage_data();
  void accountLeverage();
  void accountTradable_data();
  void accountTradable();
  void accountRoundTrip();
  void balanceUpdateGivesNoneForUnreadable();
  void positionAliasesAndClosedStatus();
  void positionStatusBeforeClosingTime_data();
  void positionStatusBeforeClosingTime();
  void positionProfit_data();
  void positionProfit();
  void positionStopsDoNotFallBack();
  void positionDates();
  void positionRoundTripAndKeyOrder();
  void positionCopyWith();
  void positionsAnswerReadStraightIntoRecords_data();
  void positionsAnswerReadStraightIntoRecords();
  void orderEntryPrice_data();
  void orderEntryPrice();
  void orderDatesFallBack();
  void orderStopsFallBack();
  void tickTime_data();
  void tickTime();
  void tickAliasesAndSource();
  void tickRoundTrip();
  void marketPrecisionAndName_data();
  void marketPrecisionAndName();
  void marketStatusOpen_data();
  void marketStatusOpen();
  void marketStatusDates();
};

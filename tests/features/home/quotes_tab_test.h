/*
 * Declares the quotes tab's tests; init() runs before each one.
 */
#pragma once
#include <QObject>

class QuotesTabTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void watchlistInTheShell();
  void actionsReachTheChartAndTheTicket();
  void screens_data();
  void screens();
};

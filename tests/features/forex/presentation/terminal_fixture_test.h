/*
 * Declares three Qt Test slots that run in declared order.
 */
#pragma once
#include <QObject>

class TerminalFixtureTest : public QObject {
  Q_OBJECT
 private slots:
  void terminalComesUp();
  void weekendClosesTheFxMarkets();
  void testSettingsHold();
};

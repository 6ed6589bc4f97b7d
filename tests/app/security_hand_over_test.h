/*
 * Declares one data-driven test, run once for each logout status.
 */
#pragma once
#include <QObject>

class SecurityHandOverTest : public QObject {
  Q_OBJECT
 private slots:
  void logOutAndResetEndsOnTheResetPageAboveTheStartScreen_data();
  void logOutAndResetEndsOnTheResetPageAboveTheStartScreen();
};

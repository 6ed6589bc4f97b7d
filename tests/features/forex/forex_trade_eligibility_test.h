/*
 * Declares the Qt Test slots for order eligibility and market status text, with their row
 * suppliers.
 */
#pragma once
#include <QObject>

class ForexTradeEligibilityTest : public QObject {
  Q_OBJECT
 private slots:
  void reasons_data();
  void reasons();
  void symbolListComparesWithoutCase();
  void activeAccount();
  void marketStatusText_data();
  void marketStatusText();
  void marketStatusInLocalTime();
};

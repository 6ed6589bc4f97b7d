/*
 * Declares the Qt Test case for margin alerts; zones takes its rows from zones_data.
 */
#pragma once
#include <QObject>

class ForexMarginAlertServiceTest : public QObject {
  Q_OBJECT
 private slots:
  void zones_data();
  void zones();
  void sameZoneRepeatsAfter15Minutes();
  void zoneChangeAndRecoveryAlertAtOnce();
  void accountsAreIndependent();
  void pushedBalanceRaisesOneAlert();
};

/*
 * Declares two Qt Test classes: one drives the two-factor setup bloc, the other the notification
 * settings cubit and the registrations of the profile state holders.
 */
#pragma once
#include <QObject>

class TwoFactorSetupBlocTest : public QObject {
  Q_OBJECT
 private slots:
  void secretWithAndWithoutQrCode_data();
  void secretWithAndWithoutQrCode();
  void verifyAgainAfterAnError();
  void resetAfterVerified();
  void saveReportsItIsUnavailable();
};

class NotificationSettingsCubitTest : public QObject {
  Q_OBJECT
 private slots:
  void withoutProfileAllOff();
  void missingSmsReadsOff();
  void saveRefreshesTheProfileOnce();
  void failedSaveKeepsTheSwitches();
  void stateHoldersAreFactories();
};

/*
 * Declares the Qt Test classes for the security page and the notification settings page. A slot
 * whose name ends in _data fills the table for the test of the same name, which then runs once for
 * each row, so the two names must match.
 */
#pragma once

#include <QObject>

class SecurityPageTest : public QObject {
  Q_OBJECT
 private slots:
  void scoreBands_data();
  void scoreBands();
  void twoFactorRow_data();
  void twoFactorRow();
  void missingEmailAndPhoneGiveTwoItemsAndOneDivider();
  void disablingIsReportedOnlyAfterTheServerAnswered_data();
  void disablingIsReportedOnlyAfterTheServerAnswered();
  void closingTheWizardForcesAReload_data();
  void closingTheWizardForcesAReload();
  void aThemeChangeAsksForTheProfileAgain();
  void dialogsFollowAThemeChange();
  void screens();
};

class NotificationsPageTest : public QObject {
  Q_OBJECT
 private slots:
  void switchesStartFromTheProfile_data();
  void switchesStartFromTheProfile();
  void togglingAndLeavingSendsNothing();
  void savingSendsOnlyTheSettingsAndCloses();
  void aFailedSaveKeepsThePageAndTheChoice_data();
  void aFailedSaveKeepsThePageAndTheChoice();
  void screens();
};

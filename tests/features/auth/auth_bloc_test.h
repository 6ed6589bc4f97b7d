/*
 * Declares the tests of the sign-in state machine. Qt Test calls the slots in declaration order
 * and takes the rows for failureTexts() from failureTexts_data().
 */
#pragma once
#include <QObject>

class AuthBlocTest : public QObject {
  Q_OBJECT
 private slots:
  void startWithStoredSession();
  void startWithoutUserRecord();
  void failedThenGoodSignIn();
  void identicalFailuresShowOnce();
  void twoFactorDemandShownUnchanged();
  void registrationSignsIn();
  void passwordResetSent();
  void signOutWithBackendDown();
  void signOutSurvivesAThrowingStore();
  void unavailableSignInMethods();
  void userUpdatedOnlyWhileSignedIn();
  void failureTexts_data();
  void failureTexts();
  void registeredOnceAndKept();
};

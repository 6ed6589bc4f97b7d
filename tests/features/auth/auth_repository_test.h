/*
 * Declares two Qt Test classes whose private slots the test runner calls in the order written. A
 * slot ending in _data supplies the rows for the slot of the same name.
 */
#pragma once
#include <QObject>

class AuthRepositoryTest : public QObject {
  Q_OBJECT
 private slots:
  void loginAnswers_data();
  void loginAnswers();
  void cookieLoginStoresTheSession();
  void loginGivesUpAfterEightSeconds();
  void drippedLoginAnswerEndsAtEightSeconds();
  void unreachableHost();
  void registrationBody_data();
  void registrationBody();
  void registrationAnswers_data();
  void registrationAnswers();
  void passwordReset();
  void logoutWithBackendDownClearsEverything();
  void userRecordKeepsNoSecretAndSurvivesRestart();
  void signedInCheck();
  void useCasesForward();
};

class AuthRegistrationTest : public QObject {
  Q_OBJECT
 private slots:
  void registersLazySingles();
};

/*
 * Declares the page tests. Qt Test runs init() before and cleanup() after each test, and calls the
 * tests in declaration order.
 */
#pragma once
#include <QObject>

class AuthFlowTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void signInWithBadThenGoodCredentials();
  void secondSubmitWhileSigningInIsIgnored();
  void registrationSendsTheNormalisedForm();
  void registrationErrorShowsOnBothPages();
  void passwordResetShowsTheConfirmation();
  void passwordResetFailureShowsASnackBar();
  void welcomeOpensPagesWithTheSameStateHolder();
  void otherPhasesDoNotBlockTheResetForm();
};

/*
 * Declares the Qt test class for the authentication screens. Qt Test runs the private slots in the
 * order declared; a slot ending in _data is not a test but fills the rows for the slot of the same
 * name.
 */
#pragma once
#include <QObject>

class AuthScreensTest : public QObject {
  Q_OBJECT
 private slots:
  /* Qt Test calls this once before the first test and cleanupTestCase() once after the last, not
     around each test. */
  void initTestCase();
  void cleanupTestCase();
  void shellBreakpoint_data();
  void shellBreakpoint();
  void welcomeBreakpoint_data();
  void welcomeBreakpoint();
  void welcomeSwitchOpensPages();
  void welcomeSwitchIsWhole_data();
  void welcomeSwitchIsWhole();
  void firstEmptyFieldHasFocusOnShow();
  void primaryButtonStates();
  void errorBannerIsPlainText();
  void strengthBarFollowsThePassword();
  void loginButtonFollowsInput();
  void loginSubmitsTrimmedValuesOnce();
  void loginEnterValidatesEvenWhenDisabled();
  void loginErrorShowsInBanner();
  void registerTermsSnackBar();
  void registerValidatesOnSubmit();
  void registerSendsNormalisedValues();
  void registerSendsTheInternationalNumber_data();
  void registerSendsTheInternationalNumber();
  void registerBusyOnlyWhileRegistering();
  void registerValuesShareOneColumn();
  void registerCountryShowsItsArrow_data();
  void registerCountryShowsItsArrow();
  void resetValidatesUntrimmedText();
  void resetConfirmationAndTryAgain();
  void resetErrorSnackBar();
  void screens_data();
  void screens();
  void wrappedLabelHeightsFollowTheirText();
};

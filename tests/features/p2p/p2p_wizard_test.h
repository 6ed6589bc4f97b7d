/*
 * Declares the Qt Test slots of the P2P wizard suite; stepChecks and
 * stepsHoldBackWhatTheOfferRefuses run once for each row that their _data slots supply.
 */
#pragma once
#include <QObject>

class P2PWizardTest : public QObject {
  Q_OBJECT
 private slots:
  void stepChecks_data();
  void stepChecks();
  void stepsAdvanceOnlyWhenChecked();
  void submissionChecksTheWholeForm();
  void fullRunCreatesTheOffer();
  void stepsHoldBackWhatTheOfferRefuses_data();
  void stepsHoldBackWhatTheOfferRefuses();
  void refusedSubmissionKeepsTheForm();
  void failedSubmissionCanBeSentAgain();
  void secondSubmitWhileOneIsOutIsIgnored();
  void fetchesShowTheirErrors();
  void formHandlersSetWhatTheyName();
  void registrationsBuildTheWizard();
};

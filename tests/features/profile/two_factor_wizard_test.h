/*
 * Declares the wizard tests as private slots, which QTest runs in this order. A slot ending in
 * _data is not a test itself: it fills the table for the slot of the same name without the ending,
 * so the two must be renamed together.
 */
#pragma once

#include <QObject>

class TwoFactorWizardTest : public QObject {
  Q_OBJECT
 private slots:
  void continueNeedsAMethodAndThePhoneTextGoesWithEveryMethod();
  void aWholeSetupVerifiesWithTheSecretShown();
  void aLateAnswerAfterSetUpKeepsTheShownSecret();
  void setUpAndVerifyTexts_data();
  void setUpAndVerifyTexts();
  void anAppAnswerWithoutQrShowsOnlyTheInstructions();
  void qrTexts_data();
  void qrTexts();
  void codeBoxesMoveFocus_data();
  void codeBoxesMoveFocus();
  void theCodeStepTakesTheKeyboardAtOnce();
  void filledBoxesTakeBackspaceAndNewCharacters();
  void lettersCountAndOnlySixCharactersAreSent();
  void aVerifyErrorKeepsTheBoxesAndTheSameCodeGoesAgain();
  void twoAnswersToOneContinueLandOnStepTwo();
  void anAnswerWithoutSecretIsShownAsAnError();
  void copySecretPutsItOnTheClipboardOnlyWhenThereIsOne();
  void theSecretLeavesNoTrace();
  void screens();
};

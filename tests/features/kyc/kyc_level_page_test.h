/*
 * Declares Qt Test slots, which run in the order they are declared. A slot whose name ends in
 * _data fills the rows for the slot of the same name without that suffix, which then runs once per
 * row.
 */
#pragma once
#include <QObject>

class KycLevelPageTest : public QObject {
  Q_OBJECT
 private slots:
  /* Qt Test calls this by its reserved name after every test function and data row, so it must
     keep this spelling. */
  void cleanup();
  void rendersEveryControl();
  void labelsKeyboardsAndHeights();
  void emptyRequiredFieldSendsNothing();
  void filledFormSubmitsAndCloses();
  void failedSubmissionKeepsTheEntries();
  void chooseAndUploadShowsTheFileName();
  void identitySlotUploadAndTypeSwitch();
  void oneLabelPerFieldAndFileNamesOnTiles();
  void uploadedFileNames_data();
  void uploadedFileNames();
  void theWheelChangesAFieldOnlyWhileItHasFocus();
  void typedTextSurvivesHiding();
  void closingWhileSubmittingShowsNothing();
  void datePickerShowsWhatIsTyped_data();
  void datePickerShowsWhatIsTyped();
  void datePickerTakesTheTypedYear_data();
  void datePickerTakesTheTypedYear();
  void datePickerOpensOnTheHeldDay_data();
  void datePickerOpensOnTheHeldDay();
  void datePickerTakesTheDayShownOnEnter_data();
  void datePickerTakesTheDayShownOnEnter();
  void dropDownsShowTheirArrow_data();
  void dropDownsShowTheirArrow();
  void controlsStandOut_data();
  void controlsStandOut();
  void screens_data();
  void screens();
};

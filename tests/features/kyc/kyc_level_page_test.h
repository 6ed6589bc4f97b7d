#pragma once
#include <QObject>

class KycLevelPageTest : public QObject {
  Q_OBJECT
 private slots:
  void cleanup();
  void rendersEveryControl();
  void labelsKeyboardsAndHeights();
  void emptyRequiredFieldSendsNothing();
  void filledFormSubmitsAndCloses();
  void failedSubmissionKeepsTheEntries();
  void chooseAndUploadShowsTheUrl();
  void identitySlotUploadAndTypeSwitch();
  void typedTextSurvivesHiding();
  void closingWhileSubmittingShowsNothing();
  void controlsStandOut_data();
  void controlsStandOut();
  void screens_data();
  void screens();
};

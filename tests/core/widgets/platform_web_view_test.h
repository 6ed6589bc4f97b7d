#pragma once
#include <QObject>

class PlatformWebViewTest : public QObject {
  Q_OBJECT
 private slots:
  void cleanup();
  void httpStartShowsErrorPanel();
  void unavailableEngineShowsPanel();
  void navigationIsCheckedThenHooked();
  void missingOrBrokenProgramShowsThePanel_data();
  void missingOrBrokenProgramShowsThePanel();
  void programBesideTheProgram();
  void loadFailureWords_data();
  void loadFailureWords();
  void aFailedLoadSaysWhatFailedAndTriesAgain();
  void aStoppedBrowserCanBeReopened();
  void navigationsAreAnsweredByTheView();
};

#pragma once
#include <QObject>

class PlatformWebViewTest : public QObject {
  Q_OBJECT
 private slots:
  void cleanup();
  void httpStartShowsErrorPanel();
  void unavailableEngineShowsPanel();
  void navigationIsCheckedThenHooked();
  void programThatCannotRunShowsThePanel_data();
  void programThatCannotRunShowsThePanel();
  void programRemovedUnderTheViewIsMissingOnReopen();
  void browserEndingBeforeItIsReadyCanBeReopened_data();
  void browserEndingBeforeItIsReadyCanBeReopened();
  void browserNeverReadyIsEndedAndTriedAgain();
  void panelsFollowTheThemeAndTitleFontGrows();
  void pageShowsOnceItHasDrawn_data();
  void pageShowsOnceItHasDrawn();
  void realBrowserWithoutOpenGLShowsThePage();
  void programBesideTheProgram();
  void loadFailureWords_data();
  void loadFailureWords();
  void aFailedLoadSaysWhatFailedAndTriesAgain();
  void aStoppedBrowserCanBeReopened();
  void navigationsAreAnsweredByTheView();
};

/*
 * Declares a Qt Test class whose init slot runs before each test function, so that tests share
 * neither configuration nor registered services.
 */
#pragma once
#include <QObject>

class AppStartupTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void badConfigurationShowsErrorWindow();
  void missingConfigurationShowsErrorWindow();
  void goodConfigurationOpensTheRootView();
  void forexSessionStartFailureIsSwallowed();
  void exitWithRequestsInFlightIsClean();
  void fontConfigurationReadOnAWorker();
  void windowSystemThatDoesNotOpen_data();
  void windowSystemThatDoesNotOpen();
  void ordinaryStartPrintsNothing();
};

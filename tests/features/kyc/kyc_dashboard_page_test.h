/*
 * Declares the Qt Test classes for the KYC dashboard page and for the application detail. Qt Test
 * runs the private slots as tests, and a slot ending in _data fills the rows for the slot named
 * without that suffix.
 */
#pragma once
#include <QObject>

class KycDashboardPageTest : public QObject {
  Q_OBJECT
 private slots:
  /* Qt Test calls this after every test function and after every row of a data-driven one, even
     when it failed. */
  void cleanup();
  void loadsLevelsThenApplicationsAndShowsTheDashboard();
  void levelsFailureShowsTheErrorWithoutApplications();
  void nothingLoadedShowsTheEmptyDashboard();
  void applicationCount_data();
  void applicationCount();
  void tileOfAnUnknownLevel();
  void levelButtons_data();
  void levelButtons();
  void startLevelOpensTheFormAndTrueReloads();
  void updateOpensTheSameForm();
  void tilesAndViewOpenTheApplication();
  void pullingReloads();
  void contentIsAtMost880Wide();
  void reloadKeepsTheLayout();
  void screens_data();
  void screens();
};

class KycApplicationDetailTest : public QObject {
  Q_OBJECT
 private slots:
  void cleanup();
  void statusPresentation_data();
  void statusPresentation();
  void percentagesRoundHalfAwayFromZero_data();
  void percentagesRoundHalfAwayFromZero();
  void datesUseTheEnglishPattern();
  void rows_data();
  void rows();
  void infoCard_data();
  void infoCard();
  void serverTextIsPlain();
  void contentIsAtMost760Wide();
  void screens_data();
  void screens();
};

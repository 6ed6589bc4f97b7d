/*
 * Declares a Qt Test class: initTestCase runs once before the tests, and screens_data feeds
 * screens.
 */
#pragma once
#include <QObject>

class ForexModifyPositionSheetTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void stepsClearsAndConfirms();
  void typoKeepsTheSheetOpen();
  void dismissedGivesNone();
  void sheetsFollowAThemeChange();
  void screens_data();
  void screens();
};

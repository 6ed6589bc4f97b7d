/*
 * Declares the Qt Test case for the modify form; slots ending in _data supply the rows for the
 * test named before the suffix.
 */
#pragma once
#include <QObject>

class ForexModifyPositionFormTest : public QObject {
  Q_OBJECT
 private slots:
  void pipFollowsTheDigits_data();
  void pipFollowsTheDigits();
  void stepping_data();
  void stepping();
  void startingTexts();
  void readLevel_data();
  void readLevel();
  void submitKeepsTyposAsErrors();
  void confirmChecksTheSideOfThePrice_data();
  void confirmChecksTheSideOfThePrice();
  void headerTexts();
};

#pragma once
#include <QObject>

class Mt5TradeRowsTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void leaderDots_data();
  void leaderDots();
  void summaryValueColour();
  void positionSides_data();
  void positionSides();
  void positionTexts();
  void openPositionWithoutProfitShowsZero();
  void closedPositionShowsTheHistorysFigure();
  void closingDisablesEverything();
  void expandedButtonRow();
  void labelOnlyCellIsCut();
  void tapAndLongPress();
  void orderTexts_data();
  void orderTexts();
  void sectionBandAction();
};

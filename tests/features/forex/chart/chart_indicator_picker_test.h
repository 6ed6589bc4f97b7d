/*
 * Declares the Qt Test slots for the picker's model and for its sheet shown in a real window.
 */
#pragma once

#include <QObject>

class ChartIndicatorPickerTest : public QObject {
  Q_OBJECT
 private slots:
  void queryMatchesTitleLabelOrCategory_data();
  void queryMatchesTitleLabelOrCategory();
  void categoryTabs();
  void toggleMovesAnIdToTheEnd();
  void addedText_data();
  void addedText();
  void sheetExits_data();
  void sheetExits();
  void sheetControls();
};

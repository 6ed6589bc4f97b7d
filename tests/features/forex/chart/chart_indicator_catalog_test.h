/*
 * Declares the Qt Test slots for the indicator catalogue and for loading and saving the active
 * set.
 */
#pragma once

#include <QObject>

class ChartIndicatorCatalogTest : public QObject {
  Q_OBJECT
 private slots:
  void holdsSixtyEightEntriesInOrder();
  void categoryCounts();
  void entryDetails();
  void byIdFindsEveryEntry();
  void activeSet_data();
  void activeSet();
  void activeSetSurvivesANewStoreReader();
  void savingEmptySetStoresEmptyList();
  void failedSaveIsSwallowed();
};

/*
 * Declares the Qt Test cases for JSON storage entries, two of them fed rows by their _data slots.
 */
#pragma once
#include <QObject>

class JsonEntriesTest : public QObject {
  Q_OBJECT
 private slots:
  void readsTheKindAsked_data();
  void readsTheKindAsked();
  void prefixRemovalKeepsOtherKeys_data();
  void prefixRemovalKeepsOtherKeys();
  void writesCompactTextAndStamps();
  void cleanerRemovesNamedEntriesAndRunsActions();
  void cleanerGoesOnPastFailures();
};

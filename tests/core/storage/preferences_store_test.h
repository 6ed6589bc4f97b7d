/*
 * Declares the Qt Test cases for a file-backed preferences store: typed values, damaged files,
 * owner-only permissions and background writes. Slots ending in _data supply the rows for the test
 * they are named after.
 */
#pragma once
#include <QObject>

class PreferencesStoreTest : public QObject {
  Q_OBJECT
 private slots:
  void typedValuesSurviveRestart();
  void otherTypeOrMissingAnswersNone();
  void removeAndKeys();
  void unreadableFileStartsEmptyAndIsReplaced_data();
  void unreadableFileStartsEmptyAndIsReplaced();
  void failedWriteKeepsPreviousValue();
  void fileAndFolderAreOwnerOnly();
  void hostileFileStartsEmpty_data();
  void hostileFileStartsEmpty();
  void backgroundWriteNeverPutsBackAnOlderState();
  void backgroundValuesAreOnDiskBeforeTheFileIsNeeded_data();
  void backgroundValuesAreOnDiskBeforeTheFileIsNeeded();
  void failedBackgroundWriteIsCarriedByTheNext();
};

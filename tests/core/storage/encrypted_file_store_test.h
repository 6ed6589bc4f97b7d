/*
 * Declares the Qt Test slots for the encrypted store; slots ending in _data supply the rows for
 * the test of the same name.
 */
#pragma once
#include <QObject>

class EncryptedFileStoreTest : public QObject {
  Q_OBJECT
 private slots:
  void valuesSurviveRestartAndAreNotInClear();
  void removeAndDeleteAll();
  void corruptFileReadsEmptyAndIsReplaced_data();
  void corruptFileReadsEmptyAndIsReplaced();
  void lostKeyReadsEmpty();
  void noKeyringKeepsValuesForTheRunOnly_data();
  void noKeyringKeepsValuesForTheRunOnly();
  void keyFetchedOncePerStore();
  void failedWriteThrowsAndKeepsPreviousValue();
};

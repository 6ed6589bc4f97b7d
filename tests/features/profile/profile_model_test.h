/*
 * Declares Qt Test slots that check reading and writing profile records; each _data slot feeds the
 * slot it names.
 */
#pragma once
#include <QObject>

class ProfileModelTest : public QObject {
  Q_OBJECT
 private slots:
  void readsFullRecord();
  void roles_data();
  void roles();
  void failsWholeRecord_data();
  void failsWholeRecord();
  void dropsMalformedParts_data();
  void dropsMalformedParts();
  void defaults();
  void dates();
  void writesKeysInOrderAndReadsBackEqual();
  void convertsPlainEntity();
};

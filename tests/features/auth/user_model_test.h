/*
 * Declares two Qt test classes, one for user and author records and one for token claims; both are
 * implemented in one source file.
 */
#pragma once
#include <QObject>

class UserModelTest : public QObject {
  Q_OBJECT
 private slots:
  void readsFullRecord();
  void writesKeysInOrderAndReadsBackEqual();
  void refusesBrokenRecords_data();
  void refusesBrokenRecords();
  void authorStanding_data();
  void authorStanding();
};

class TokenClaimsTest : public QObject {
  Q_OBJECT
 private slots:
  void claims_data();
  void claims();
};

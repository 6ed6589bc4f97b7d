/*
 * Declares the test slots for P2P data; Qt Test runs a slot once per row that its namesake ending
 * in _data adds.
 */
#pragma once
#include <QObject>

class P2PDataTest : public QObject {
  Q_OBJECT
 private slots:
  void remoteSendsEachRequest();
  void listAnswers_data();
  void listAnswers();
  void failuresReachTheCallerAsServerExceptions_data();
  void failuresReachTheCallerAsServerExceptions();
  void cacheKeepsEntriesWithStamps();
  void cacheReadsGiveNoneOrTheirPrefix_data();
  void cacheReadsGiveNoneOrTheirPrefix();
  void cacheWriteFailuresNest();
  void registrationsBuildAnewAtEveryLookup();
};

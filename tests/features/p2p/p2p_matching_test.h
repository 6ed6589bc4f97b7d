/*
 * Declares Qt Test slots for matching; QTest runs a slot ending in _data first, to fill the rows
 * of its namesake.
 */
#pragma once
#include <QObject>

class P2PMatchingTest : public QObject {
  Q_OBJECT
 private slots:
  void matchingChecks_data();
  void matchingChecks();
  void comparisonChecks_data();
  void comparisonChecks();
  void matchingAnswers_data();
  void matchingAnswers();
  void requestsCarryTheCriteriaAsGiven();
  void guidedMatchingHolderChecksAndRuns();
  void guidedMatchingHolderComparesTheFirstMatch();
  void registrationsBuildMatchingAnew();
};

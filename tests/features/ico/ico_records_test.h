/*
 * Declares the Qt Test slots for the ICO records. QTest runs the private slots in declaration
 * order, and a slot whose name ends in _data is not a test itself: it fills the rows over which
 * its namesake then runs.
 */
#pragma once

#include <QObject>

class IcoRecordsTest : public QObject {
  Q_OBJECT
 private slots:
  void creatorTokensTakeTheirDefaults();
  void creatorTokenStatusesFollowTheRule_data();
  void creatorTokenStatusesFollowTheRule();
  void creatorTokenValuesOfTheWrongKindFail_data();
  void creatorTokenValuesOfTheWrongKindFail();
  void creatorTokenAnswersJoinTheirLists();
  void launchDataIsReadAndPosted();
  void investorsReadStrictlyAndWriteBack();
  void investorPagesNeedTheirItems();
  void offeringsReadTheirTokenDetailAndLists();
  void offeringsWithoutOptionalKeysTakeDefaults();
  void offeringStatusesAndTokenTypes_data();
  void offeringStatusesAndTokenTypes();
  void offeringsFailAsAWhole_data();
  void offeringsFailAsAWhole();
  void transactionsCarryTheirOfferingAndTokens();
  void transactionsFailWithoutTheirRequiredKeys();
  void portfolioStatsAndPerformancePoints();
};

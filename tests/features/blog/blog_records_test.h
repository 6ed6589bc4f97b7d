/*
 * Declares the Qt Test slots for reading and writing blog records; each _data slot fills its
 * namesake's table.
 */
#pragma once
#include <QObject>

class BlogRecordsTest : public QObject {
  Q_OBJECT
 private slots:
  void postReading_data();
  void postReading();
  void countsReadOnlyWholeNumbers_data();
  void countsReadOnlyWholeNumbers();
  void pageReading_data();
  void pageReading();
  void commentDates_data();
  void commentDates();
  void writesEveryFieldInOrderAndReadsBack();
};

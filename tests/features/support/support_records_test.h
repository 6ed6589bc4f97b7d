/*
 * Declares the Qt Test cases for reading and writing support records; each slot ending in _data
 * fills the table its namesake runs over.
 */
#pragma once
#include <QObject>

class SupportRecordsTest : public QObject {
  Q_OBJECT
 private slots:
  void enumerationsReadCaseInsensitively_data();
  void enumerationsReadCaseInsensitively();
  void wholeTicketReadsEveryField();
  void ticketReading_data();
  void ticketReading();
  void messageWithoutIdWritesNull();
  void ticketWritesKeysInFieldOrderAndReadsBack();
  void copyWithReplacesOnlyMessages();
  void frames_data();
  void frames();
};

/*
 * Declares the Qt Test slots for the live chat state holder. The three slots ending in _data
 * supply the rows for the slot of the same name.
 */
#pragma once

#include <QObject>

class LiveChatBlocTest : public QObject {
  Q_OBJECT
 private slots:
  void cannedReply_data();
  void cannedReply();
  void waitingSessionGetsTheCannedReplyAfterTheMessage();
  void cannedReplyOnlyWhileWaiting_data();
  void cannedReplyOnlyWhileWaiting();
  void resumeReadsTheTicketAndDatesIdlessMessages();
  void failedSendKeepsMessageUntilNextGoodSend();
  void overlappingSendsKeepBothMessagesInOrder();
  void sendAndEndDoNothingOutsideASession_data();
  void sendAndEndDoNothingOutsideASession();
  void endReachesTheBackend();
};

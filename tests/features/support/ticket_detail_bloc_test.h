/*
 * Declares the Qt Test class for the ticket detail bloc; a slot ending in _data supplies the rows
 * for the slot named without that suffix.
 */
#pragma once

#include <QObject>

class TicketDetailBlocTest : public QObject {
  Q_OBJECT
 private slots:
  void replyShowsOptimisticMessageThenFetchedThread();
  void replySendsNothingOutsideAnOpenLoadedThread_data();
  void replySendsNothingOutsideAnOpenLoadedThread();
  void failedReplyOrRefetchKeepsOptimisticMessage_data();
  void failedReplyOrRefetchKeepsOptimisticMessage();
  void failedLoadShowsTheMessage();
  void incomingRecordKeepsSendingAndClearsError();
  void pushesReplaceOrMergeTheThread();
  void secondLoadListensOnce();
  void closingLeavesNoSubscription();
};

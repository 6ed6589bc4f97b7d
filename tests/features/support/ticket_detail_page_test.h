/*
 * Declares the Qt Test class for the ticket detail page and its widgets; slots ending in _data
 * supply the rows for their namesakes.
 */
#pragma once

#include <QObject>

class TicketDetailPageTest : public QObject {
  Q_OBJECT
 private slots:
  void bubbleLooks();
  void headerShowsSubjectBadgesAndShortId();
  void headerSubjectTooltipIsPlain_data();
  void headerSubjectTooltipIsPlain();
  void replyShowsAtOnceThenTheFetchedThread();
  void blankReplySendsNothing();
  void closedTicketShowsNoticeInsteadOfReplyBox();
  void failedRepliesShowRedSnackBars();
  void loadFailureShowsOnlyTheMessage();
  void pushesReplaceOrExtendTheThread();
  void screens_data();
  void screens();
};

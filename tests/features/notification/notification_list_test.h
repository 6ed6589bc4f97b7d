/*
 * Declares the list tests as Qt Test slots: a slot whose name ends in _data fills the table for
 * the slot of the same name without that ending, which then runs once for each row.
 */
#pragma once
#include <QObject>

class NotificationListTest : public QObject {
  Q_OBJECT
 private slots:
  void listAnswers_data();
  void listAnswers();
  void markAllReadAnswers_data();
  void markAllReadAnswers();
  void loadShowsListOrError();
  void refreshKeepsListWhileLoading();
  void pushedBatchesMergeNewFirst_data();
  void pushedBatchesMergeNewFirst();
  void pushedAnnouncementsReplaceTheHeldOnes();
  void markAllReadMarksOnlyAfterTheServerDid();
  void deleteAllEmptiesLocallyUntilTheNextLoad();
  void statusChangeDuringErrorShowsInTheNextState();
  void singleNotificationEventsEndInTheList_data();
  void singleNotificationEventsEndInTheList();
  void stopListeningAndClosingDisconnect();
  void registrationsBuildAnewAtEveryLookup();
};

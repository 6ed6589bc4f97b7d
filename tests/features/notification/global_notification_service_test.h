/*
 * Declares a Qt Test class whose private slots run in declaration order, with init called again
 * before each of the test slots.
 */
#pragma once
#include <QObject>

class GlobalNotificationServiceTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void publishedProfileOpensUserSocket();
  void currentProfileConnectsAtConstruction();
  void feedKeepsNewestHundred();
  void batchWithNothingReadablePublishesNothing();
  void announcementBatchReplacesList();
  void signOutClosesSocketAndEmptiesFeed();
  void disposeStopsFollowing();
  void registryReplacesAndDisposesFeed();
};

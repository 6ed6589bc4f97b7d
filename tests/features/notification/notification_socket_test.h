/*
 * Declares the socket tests. Qt Test runs init before each of the other slots, so none depends on
 * the configuration an earlier one left behind.
 */
#pragma once
#include <QObject>

class NotificationSocketTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void handshakeCarriesUserAndSessionHeaders();
  void sameUserKeepsSocketOtherUserReopens();
  void pushedBatchesArePublished();
  void malformedFramesAreIgnored();
  void desktopNotificationsOncePerKey();
  void seenKeysAreLimited();
  void droppedSocketReconnectsAfterThreeSeconds();
  void unreachableBackendGivesUpAfterFiveAttempts();
  void disconnectClosesAndStopsReconnecting();
  void notConfiguredFails();
  void registryBuildsOnePerLookup();
};

/*
 * Declares the Qt Test slots for the notification model; each _data slot fills the table of its
 * namesake.
 */
#pragma once
#include <QObject>

class NotificationModelTest : public QObject {
  Q_OBJECT
 private slots:
  void minimalPushedNotification();
  void notificationKind_data();
  void notificationKind();
  void actions_data();
  void actions();
  void dates();
  void announcement();
  void stats();
  void roundTrip();
};

/*
 * Declares two table-driven tests, each with its data slot.
 */
#pragma once
#include <QObject>

class NotificationPushFilterTest : public QObject {
  Q_OBJECT
 private slots:
  void filter_data();
  void filter();
  void key_data();
  void key();
};

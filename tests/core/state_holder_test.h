/*
 * Declares the Qt Test slots for the state holder tests.
 */
#pragma once
#include <QObject>

class StateHolderTest : public QObject {
  Q_OBJECT
 private slots:
  void equalStateIsDropped();
  void handlersRunConcurrently();
  void nothingEmittedAfterClose();
  void destroyWhenIdleWaitsForHandlers();
};

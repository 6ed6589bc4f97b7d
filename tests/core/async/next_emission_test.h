/*
 * Declares three tests of awaiting a signal, run in declaration order.
 */
#pragma once

#include <QObject>

class NextEmissionTest : public QObject {
  Q_OBJECT
 private slots:
  void burstResumesOnce();
  void goneSenderDoesNotSuspend();
  void senderDyingEndsTheWait();
};

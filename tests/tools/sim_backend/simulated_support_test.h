/*
 * Declares the support desk tests; the two slots ending in _data supply rows to the slots they are
 * named after.
 */
#pragma once

#include <QObject>

class SimulatedSupportTest : public QObject {
  Q_OBJECT
 private slots:
  void liveChatSessionLifecycle();
  void sendAndEndRefuse_data();
  void sendAndEndRefuse();
  void ticketsArePagedSearchedAndFiltered();
  void ticketsAreTheirOwnersOnly();
  void createRefusesBadBodies_data();
  void createRefusesBadBodies();
  void replyThenAgentAnswer();
};

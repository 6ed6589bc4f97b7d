/*
 * Declares the Qt Test slots for the start-up socket and registry checks.
 */
#pragma once

#include <QObject>

class ExchangeStartUpTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void startUpConnectsTheMarketSocket();
  void registryServicesShareTheMarketList();
};

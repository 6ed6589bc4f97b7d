/*
 * Declares the test that takes repository calls through the API client.
 */
#pragma once
#include <QObject>

class RepoCallTest : public QObject {
  Q_OBJECT
 private slots:
  void mapsApiClientFailures();
};

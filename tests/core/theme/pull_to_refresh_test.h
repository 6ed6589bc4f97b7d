/*
 * Declares Qt Test cases for refreshing by F5 and by pulling.
 */
#pragma once
#include <QObject>

class PullToRefreshTest : public QObject {
  Q_OBJECT
 private slots:
  void f5RunsOneRefreshAtATime();
  void pullingPastTheTopRefreshes();
  void aFailedRefreshStopsTheSpinner();
};

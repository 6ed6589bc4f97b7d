/*
 * Declares the KYC backend tests; uploads runs once per uploads_data row.
 */
#pragma once
#include <QObject>

class SimulatedKycTest : public QObject {
  Q_OBJECT
 private slots:
  void levelsReadAsTheClientReadsThem();
  void submissionsCreatePendingApplications();
  void uploads_data();
  void uploads();
};

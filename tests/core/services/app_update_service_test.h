/*
 * Declares a Qt Test class that works with a loopback server, a hand-driven clock and a list of
 * URLs. Qt Test calls init before and cleanup after each test function run, and runs a slot once
 * for each row its _data partner adds.
 */
#pragma once
#include <QObject>
#include <QUrl>
#include <memory>

#include "backend/loopback_backend.h"
#include "core/time/clock.h"

class AppUpdateServiceTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void comparesBuilds_data();
  void comparesBuilds();
  void downloadAddress_data();
  void downloadAddress();
  void readsVersionNotesAndForce_data();
  void readsVersionNotesAndForce();
  void unusableAnswersGiveNothing_data();
  void unusableAnswersGiveNothing();
  void asksWithoutCachesOrSession();
  void givesUpAfterEightSeconds();
  void browsableAddresses_data();
  void browsableAddresses();
  void promptsOncePerRun();
  void laterAndOutsideTapClose();
  void forcedUpdateCannotBeDismissed();
  void defaultNotesAndPlainText();
  void goneContextIsNotChecked();

 private:
  void serve(const QByteArray& manifest, int status = 200);
  void configure(const QString& base);

  std::unique_ptr<qv::backend::LoopbackBackend> server_;
  std::unique_ptr<qv::ManualClock> clock_;
  /* Kept per test object, so entries last from one test function to the next unless cleared. */
  QList<QUrl> opened_;
};

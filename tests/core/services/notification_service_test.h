/*
 * Declares two Qt Test classes: one tests the service over a platform held in memory, the other
 * over a real bus.
 */
#pragma once
#include <QDBusConnection>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

class NotificationServiceTest : public QObject {
  Q_OBJECT
 private slots:
  void idsStartAt1000();
  void failedShowUsesUpItsId();
  void failedInitializeIsRetried();
  void initializesOnce();
  void details_data();
  void details();
  void unavailablePlatformFails();
  void processWideInstance();
  void markupIsEscapedOnlyForMarkupServers();
};

// Talks to a private session bus with a stand-in notification server.
class DbusNotificationTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void notifyReachesServer_data();
  void notifyReachesServer();
  void bodyStaysPlainOnMarkupServer();
  void noServerFailsInitialize();
  void sessionBusJoinedAtFirstUse();

 private:
  // Returns an empty string once address_ is set, otherwise the reason for skipping.
  QString startBus();
  // Declared before daemon_ and so destroyed after it.
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<QProcess> daemon_;
  QString address_;
  QString skipReason_;
};

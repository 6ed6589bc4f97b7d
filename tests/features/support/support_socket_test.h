/*
 * Declares the Qt Test cases for the ticket socket; init() runs before each of the others, which
 * run in the order declared here.
 */
#pragma once
#include <QObject>

class SupportSocketTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void watchingTwiceOpensOneConnectionWithOneSubscription();
  void handshakeWithoutSessionCarriesNoHeaders();
  void subscriptionsBeforeTheHandshakeAreSentOnceItCompletes();
  void pushesReachTheRightStream();
  void afterTheServerClosesOnlyANewIdConnectsAgain();
  void destroyingTheRepositoryClosesTheConnection();
  void withoutConfigurationNothingOpensUntilANewId();
};

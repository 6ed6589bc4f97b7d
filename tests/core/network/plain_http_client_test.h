/*
 * The class has no members: each slot builds its own servers and connections, so the order is
 * free.
 */
#pragma once
#include <QObject>

class PlainHttpClientTest : public QObject {
  Q_OBJECT
 private slots:
  void answersEveryStatusWithCallerHeaders();
  void wholeAnswerTimeLimit();
  void noAnswerIsANetworkFailure();
  void credentialsStayOnTheirOrigin();
  void oversizedAnswerIsRefused();
  void connectionDestroyedMidExchangeEndsIt();
  void dotSegmentAddressesAreNotSent();
};

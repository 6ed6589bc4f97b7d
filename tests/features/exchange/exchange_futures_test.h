#pragma once

#include <QObject>

// The futures markets, the futures order, position and chart layers, and the
// futures state holders, over the start-up registry and the loopback backend.
class ExchangeFuturesTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void marketRows_data();
  void marketRows();
  void answerShapes_data();
  void answerShapes();
  void marketsComeFromTheBackendThroughTheRegistry();
  void marketFailuresMapToServerOrUnknown();
  void orderPositionAndChartCallsAreNotAvailable();
};

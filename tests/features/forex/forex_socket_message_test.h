/*
 * Declares the Qt Test slots for decoding socket frames and encoding commands; a slot ending in
 * _data supplies the rows for the slot named without that ending.
 */
#pragma once
#include <QObject>

class ForexSocketMessageTest : public QObject {
  Q_OBJECT
 private slots:
  void decodesPrice();
  void decodesPositionUpdate();
  void decodesAccountBalanceUpdate();
  void decodesOrderEvents();
  void decodesForceLogout_data();
  void decodesForceLogout();
  void dropsMalformedFrames_data();
  void dropsMalformedFrames();
  void binaryFramesNeedStrictUtf8();
  void encodesCommands();
  void commandItemsAreJsonTexts_data();
  void commandItemsAreJsonTexts();
  void fastPriceReaderMatchesLenient_data();
  void fastPriceReaderMatchesLenient();
  void refusesFramesOverTheLimits();
};

/*
 * Declares the tests of the tick rules; a slot with a _data partner runs once per row that the
 * partner adds.
 */
#pragma once
#include <QObject>

class TickSanityRulesTest : public QObject {
  Q_OBJECT
 private slots:
  void coercesBidAskMid_data();
  void coercesBidAskMid();
  void jumpRatioPerSymbolClass_data();
  void jumpRatioPerSymbolClass();
  void refusesJumpsInsideTheWindow_data();
  void refusesJumpsInsideTheWindow();
  void dropsRedundantQuotesFor650Ms();
  void acceptStepOrdersBidAndAsk();
  void acceptStepKeepsLastQuoteOnRefusal();
  void priceOnlyTickHasNoSpread();
};

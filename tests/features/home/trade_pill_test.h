/*
 * Declares the tests of the Trade item's profit pill, from account filtering and zero or NaN
 * totals to frame timing, clicks and missing services.
 */
#pragma once
#include <QObject>

class TradePillTest : public QObject {
  Q_OBJECT
 private slots:
  void noPositionsShowsTheLabel();
  void otherAccountsPositionsGiveNoPill();
  void switchWithFailingReadsDropsThePill();
  void totalIsEachOwnPositionsProfit();
  void zeroIsProfit();
  void notANumberIsLoss();
  void fxOnSaturdayUsesStoredFigures();
  void burstOfTicksRebuildsOncePerFrame();
  void clickOnTheSelectedItemDoesNothing();
  void worksWithoutForexServices();
};

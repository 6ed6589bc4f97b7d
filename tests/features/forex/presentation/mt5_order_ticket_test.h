#pragma once
#include <QObject>

class Mt5OrderTicketTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void opensOnTheSymbolWithItsMinimumLots();
  void lotSteps_data();
  void lotSteps();
  void priceSteps_data();
  void priceSteps();
  void fieldsReadLeniently();
  void liveTicksRecolourBidAndAsk();
  void modeChangeFillsAnEmptyPrice();
  void noAccountSendsNothing();
  void refusalsSendNothing_data();
  void refusalsSendNothing();
  void accountTheServerCannotFindSendsNothing();
  void accountNoLongerAvailableOffersTheAccountChoice();
  void firstAccountNotFoundAnswerOffersTryAgain();
  void blockedAccountOffersTheChoiceAndTryAgain();
  void buyByMarketSendsOneOrderAndCloses();
  void buyLimitSendsPriceAndTakeProfit();
  void levelsNotAboveZeroAreAbsent();
  void failureKeepsTheSheetAndFreesTheGate();
  void noAnswerSaysTheOrderIsBeingChecked();
  void lateRefusalIsSaidOnThePressAfter();
  void answersAfterClosingAreIgnored();
  void marginLineUsesAskSellChecksBid();
  void cryptoMarginCountsCoins();
  void marginIsInTheAccountsCurrency_data();
  void marginIsInTheAccountsCurrency();
  void pickerClearsFieldsAndSelectsTheSymbol();
  void orderTypesShowWhole_data();
  void orderTypesShowWhole();
  void orderTypesOpenWholeOnScreen_data();
  void orderTypesOpenWholeOnScreen();
  void screens_data();
  void screens();
};

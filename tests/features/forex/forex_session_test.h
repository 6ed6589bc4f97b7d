/*
 * Declares a Qt Test case whose private slots QTest finds by name through the meta-object moc
 * generates, and runs in the order they are declared. A slot ending in _data is not a test itself:
 * it fills the table of rows for the test it is named after. No init or cleanup slot is declared,
 * so a test gets no common set-up from this class.
 */
#pragma once
#include <QObject>

// The forex session: start-up, accounts and balances, markets, statuses and the
// watchlist, live profit and market hours.
class ForexSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initialisesWithStoredPreferredAccount();
  // Paired with the next slot by name alone: it runs first, then defaultSymbolAndInterval() is
  // called once for each row added. Renaming only one of the two leaves the test without its rows.
  void defaultSymbolAndInterval_data();
  void defaultSymbolAndInterval();
  void preferredAccount_data();
  void preferredAccount();
  void emptyAccountListClearsMarketsAndTickets();
  void failedAccountFetchReachesCallerAndKeepsState();
  void signOutDropsTheUsersData();
  void refusedLoadShowsItsErrorUntilOneLoads_data();
  void refusedLoadShowsItsErrorUntilOneLoads();
  void failedLoadIsTriedAgainWithGrowingPauses();
  void notFoundAccountStaysChosen_data();
  void notFoundAccountStaysChosen();
  void accountNoLongerListedWaitsForTheTrader();
  void choiceOfAnAccountNoLongerListedPicksNothing_data();
  void choiceOfAnAccountNoLongerListedPicksNothing();
  void savedBlockedChoiceStaysActive();
  void savedChoiceNotListedAtStartLeavesNoAccount_data();
  void savedChoiceNotListedAtStartLeavesNoAccount();
  void choiceBeforeTheFirstAnswerIsTheSavedChoice_data();
  void choiceBeforeTheFirstAnswerIsTheSavedChoice();
  void emptyAnswerDoesNotArmAnotherPick_data();
  void emptyAnswerDoesNotArmAnotherPick();
  void orderAnswerWithNoAccountActiveIsNotHeld_data();
  void orderAnswerWithNoAccountActiveIsNotHeld();
  void unnamedPushedRowsWaitForTheAccountsOwnRead_data();
  void unnamedPushedRowsWaitForTheAccountsOwnRead();
  void firstPickUnknownGivesWayToSameKind_data();
  void firstPickUnknownGivesWayToSameKind();
  void unknownAccountsReloadWithGrowingPauses();
  // With no _data partner, this slot is called just once.
  void bareNotFoundKeepsTheAccount();
  void selectAccountByIdMakesDemoPlaceholder();
  void balancePushStoredUnderLoginAndId();
  void balanceSnapshotsStartNothing();
  void staleMarketAnswerIsDropped();
  void statusKeys_data();
  void statusKeys();
  void statusFreshnessAndSharedRequests();
  void manyStatusesAskAFewAtATime();
  void activeSymbolMovesToFirstAllowed();
  void conversionPairsOnlyFromListedMarkets_data();
  void conversionPairsOnlyFromListedMarkets();
  void watchlistNormalisation();
  void watchlistEditsKeepKnownSymbols();
  void removingFromEmptyWatchlistListsEveryOther();
  void displayFollowsServerOrder();
  void chartIntervalWritesOnlyChanges();
  void profit_data();
  void profit();
  void fallbackMarketHours_data();
  void fallbackMarketHours();
  void fetchedStatusDecidesMarketOpen();
  void registeredLazilyOnTheForexServices();
  // The code moc generates calls each slot listed, so a declaration without a definition fails to
  // link.
  void signOutWithoutASessionRemovesThePositionsFile();
};

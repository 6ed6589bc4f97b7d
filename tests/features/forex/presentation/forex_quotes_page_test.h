/*
 * Declares a Qt Test case whose private slots the runner finds through the meta-object and calls
 * in declaration order, so a new slot needs no registration. A slot ending in _data is not a test
 * but fills the table for its namesake.
 */
#pragma once
#include <QObject>

class ForexQuotesPageTest : public QObject {
  Q_OBJECT
 private slots:
  /* Qt Test calls this once before the first test; a failure here keeps the tests from running. */
  void initTestCase();
  void rowsFollowTheWatchlist();
  void pushedTickMovesPrices();
  void ticksOfHiddenSymbolsAreRecorded();
  void burstRebuildsOncePerFrame();
  void tickRepaintsOnlyItsRows();
  void tickRepaintsOnlyThePricesItMoved();
  void referenceAndChange();
  void rangeFromTicksAndRunningExtremes();
  void closedStatusGreysSymbolAndPrices();
  /* Runs before rowLook, which then repeats once per table row; the two names must match up to the
     suffix, or the rows never reach the test. */
  void rowLook_data();
  void rowLook();
  void priceTextIsNotGrouped();
  void resubscribesShownAndHeldSymbols();
  void disposalEndsListeningButKeepsSubscriptions();
  void emptyWatchlistAndAddSymbol();
  void properties_data();
  void properties();
  void titlesNameTheMarketOnce_data();
  void titlesNameTheMarketOnce();
  void priceColumnsNarrowBelow380();
  void withoutServicesShowsTheTitle();
  void withoutAccountsAsksForOne();
  void savedChoiceGoneOffersTheChoice_data();
  void savedChoiceGoneOffersTheChoice();
  void editModeRemovesAtOnce();
  void removingNeverAddsQuotes_data();
  void removingNeverAddsQuotes();
  void addSymbolSheetFiltersAndAdds();
  void symbolActions();
  void doubleClickOpensOneSheet();
  void failedLoadShowsItsErrorAndRetries_data();
  void failedLoadShowsItsErrorAndRetries();
  void screens_data();
  void screens();
};

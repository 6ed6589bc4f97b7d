/*
 * Declares the Qt Test slots for ticket handling in the forex session. Qt Test finds private slots
 * through the meta-object that Q_OBJECT generates and runs them in the order declared. The class
 * has no fields, and it declares none of the setup or cleanup slots Qt Test knows by name, so
 * nothing passes from one test to the next through the object.
 */
#pragma once
#include <QObject>

// The forex session's tickets: refreshes, pushed updates, optimistic updates, the
// ticket timer and the preference cache.
class ForexSessionTicketsTest : public QObject {
  Q_OBJECT
 private slots:
  void concurrentRefreshesShareOneRequestPair();
  void accountSwitchRefreshesTheNewAccount();
  // Qt Test calls this first and then runs the slot of the same name without the suffix once for
  // each row added here. The two names must change together: a renamed pair half leaves the test
  // without the columns it fetches.
  void accountSwitchDropsTheOldAccountsTickets_data();
  void accountSwitchDropsTheOldAccountsTickets();
  void failedRequestsAndPendingTypes();
  void pushDuringAReadIsNotUndoneByIt_data();
  void pushDuringAReadIsNotUndoneByIt();
  void failedOrdersReadKeepsTheOrders_data();
  void failedOrdersReadKeepsTheOrders();
  void noActiveAccountPublishesEmptyLists();
  void largeRefreshesAndRefusedOnes();
  void largePushesReadAsSmallOnes_data();
  void largePushesReadAsSmallOnes();
  void pushesAndRefreshesApplyInArrivalOrder();
  void frameStillBeingReadWhenTheSocketGoes();
  void largePushMergedWhereItIsRead();
  void mergeOfPushedPositions();
  void largeSubscriptionsGoOutAsTheIdsStand();
  void mergeFollowsTheActiveAccount();
  void orderEventBurstGivesOneRefresh();
  void ticketTimerStaysQuietAfterPushes();
  void snapshotPushesOnSubscribeSettle();
  void socketFollowsEveryHeldPosition_data();
  void socketFollowsEveryHeldPosition();
  void priceSymbolsForPositions_data();
  void priceSymbolsForPositions();
  void placeholderReplacedByServerRecord();
  void optimisticEntryRules();
  void optimisticModifyAndClose();
  void pricesCacheWrittenAtMostEveryFourSeconds();
  void pricesCacheKeepsTheOldestSixty();
  void cacheKeepsTheConfirmedLevels_data();
  void cacheKeepsTheConfirmedLevels();
  void restartShowsCachedStateBeforeTheBackendAnswers();
  void hydrationFilters();
  void positionChangesWriteTheCacheOncePerWindow();
  void quitRightAfterAPushKeepsIt();
  void signOutRightAfterAChangeLeavesNoCache();
  void positionsCacheFileIsWrittenOnAWorker();
  void positionsCacheFromThePreferencesStillLoads();
  void signOutWhileTheCacheIsWrittenLeavesNoFile();
  void signOutKeepsThePricesWrite();
  void accountsAndPricesCachesReachTheFileOnAWorker_data();
  void accountsAndPricesCachesReachTheFileOnAWorker();
  void pushesMergeIntoTheHeldBook_data();
  void pushesMergeIntoTheHeldBook();
  void cacheTextSerialisesOnlyChangedPositions();
};

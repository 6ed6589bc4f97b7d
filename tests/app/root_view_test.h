/*
 * Declares a Qt Test class whose private slots the runner calls one by one in declaration order. A
 * slot ending in _data fills the table for its namesake, which then runs once per row.
 */
#pragma once
#include <QObject>

class RootViewTest : public QObject {
  Q_OBJECT
 private slots:
  /* Qt Test calls this by name after each test function and each data row, even when a check in it
     has failed. */
  void cleanup();
  void startWithoutSessionWaitsThenWelcomes();
  void storedSessionGoesStraightToTheSignedInTree();
  void themeFollowsTheSavedChoice_data();
  void themeFollowsTheSavedChoice();
  void signingInLeavesOnlyTheSignedInTree();
  void signingOutClearsTheWindowAndTheProfile();
  void signingOutRemovesTheUsersCaches();
  void signingOutDropsTheStoresCartAndWishlist();
  void forcedSignOutReasonShowsOnTheWelcomeScreen();
  void profileResetWhileSignedInFetchesAgain();
  void failedProfileAndSettingsAreTriedAgain();
  void slowSettingsFallBackAfter22s();
  void settingsFailingAfterTheFallbackAreTriedAgain();
  void settingsRefreshRunsOnlyWhileSignedIn();
  void maintenanceBannerAboveBothTrees();
  void profileMenuRowsOpenTheirPages_data();
  void profileMenuRowsOpenTheirPages();
  void profileTwoFactorRowFollowsASetUp();
  void profileThemeRowSwitchesTheWindowTheme();
  void profileSignOutEndsTheSessionAtOnce();
  void forexSessionStartsWithTheFirstSignIn_data();
  void forexSessionStartsWithTheFirstSignIn();
  void teardownWithRequestsInFlightLetsTheConnectionGo();
};

/*
 * Declares the tests of the home shell as private slots, which Qt Test finds by name through the
 * meta-object and runs in this order.
 */
#pragma once
#include <QObject>

class HomePageTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  /* A slot ending in _data fills the table whose rows the slot without that ending then runs
     through. */
  void navigationFollowsWidth_data();
  void navigationFollowsWidth();
  void resizingSwitchesNavigation();
  void preparingUntilTheFirstSettingsAnswer_data();
  void preparingUntilTheFirstSettingsAnswer();
  void ctrlDigitsSelectTabs_data();
  void ctrlDigitsSelectTabs();
  void navigateToTabById();
  void chartPageIsBuiltOnFirstVisitAndKept();
  void forcedLogoutSignsOut_data();
  void forcedLogoutSignsOut();
  void forcedLogoutAfterTheShellWentIsIgnored();
  void navProfileFollowsProfileAndUser();
  void railAvatarTooltipIsPlain();
  void resumeRefreshesTickets();
  void updateCheckRunsOnceAfterTheFirstFrame();
  void registryConstructorUsesTheRegistry();
  void shellHandsItsServicesToTheQuotesPage();
  void noTabWaitsWhenTheSavedChoiceIsGone();
  void signOutLeavesNothingOfThePreviousUser();
};

/*
 * Declares a Qt Test class whose private slots the test runner finds through the meta-object and
 * calls in declared order, with initTestCase before them and cleanupTestCase after.
 */
#pragma once
#include <QObject>

class PaymentWebViewTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  /* A slot ending in _data fills the rows for its namesake without the suffix, which then runs
     once per row. */
  void markers_data();
  void markers();
  void pollAnswers_data();
  void pollAnswers();
  void markedNavigationEndsThePageOnce();
  void markedSuccessAsksTheBackend_data();
  void markedSuccessAsksTheBackend();
  void pollRunsEvery4sChained();
  void markerAndPollTogetherEndOnceWithTheFirst();
  void leaving_data();
  void leaving();
  void windowCloseAndEscapeAsk();
  void refreshActionWaitsForTheController();
  void addressRules();
  void invalidAddressShowsTheNoticeAndStillPolls();
  void plainHttpAddressShowsTheNoticeAndConnectsNowhere_data();
  void plainHttpAddressShowsTheNoticeAndConnectsNowhere();
  void loadErrorSaysWhatFailedAndPollGoesOn();
  void endedBrowserIsReopenedAndPollGoesOn();
  void browserThatDoesNotStartIsTriedAgainAndPollGoesOn_data();
  void browserThatDoesNotStartIsTriedAgainAndPollGoesOn();
  void screens_data();
  void screens();
  void browserStartScreens_data();
  void browserStartScreens();
};

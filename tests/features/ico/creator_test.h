/*
 * Declares the creator tests as private slots, which Qt Test finds through the meta-object. There
 * is no init or cleanup slot, so each test builds its own fixture.
 */
#pragma once

#include <QObject>

class CreatorTest : public QObject {
  Q_OBJECT
 private slots:
  void dashboardJoinsTheTokenLists();
  void tokenFailuresAreMappedByKind();
  void launchPostsTheTokenThenReloadsTheDashboard();
  void launchFailuresSayTheLaunchDataFailed();
  void viewCubitsLoadThroughTheirUseCases();
  void investorPagesAreFetchedAndMapped();
  void investorsBlocShowsThePage();
  void aLoadDuringALoadEmitsNothing();
  void searchRunsOnceAfterTheTypingStops();
  void closingDropsAWaitingSearch();
  void registrationsBuildAnewOnEveryLookup();
};

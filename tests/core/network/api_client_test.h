/*
 * Declares the fixture and the list of checks for ApiClient, run against loopback servers, a
 * manual clock and an in-memory token store held as members. Qt Test calls the private slots by
 * itself: init() before and cleanup() after each test function, and again around each data row. A
 * slot ending in _data fills the table for the slot of the same name without that ending, so the
 * two must be renamed together.
 */
#pragma once
#include <QNetworkAccessManager>
#include <QObject>
#include <memory>

#include "backend/loopback_backend.h"
#include "core/network/api_client.h"
#include "core/storage/in_memory_secure_store.h"
#include "core/time/clock.h"

class ApiClientTest : public QObject {
  Q_OBJECT
 private slots:
  /* Must keep this exact name and stay a private slot, or Qt Test no longer calls it around the
     tests; the same goes for cleanup(). */
  void init();
  void cleanup();

  void sendsJsonAndReadsAnswers();
  void wholeAddressesPassThrough();
  void sessionHeadersOnlyToTheBaseOrigin();
  void noStoredTokenNoSessionHeaders();
  void redirectsKeepHeadersOnlyOnTheBaseOrigin();
  void redirectLimitAndPostRedirects();
  void statusTable_data();
  void statusTable();
  void validationCarriesErrors();
  void transportFailures_data();
  void transportFailures();
  void badCertificateIsAnOrdinaryFailure();
  void unreadableStoreFailsTheRequest();
  void perRequestTimeoutOverridesDefault();
  void timeoutSwitchesOnceToFallback();
  void secondFailureGetsNoSecondSwitch();
  void noFallbackOrSameFallbackDoesNotSwitch_data();
  void noFallbackOrSameFallbackDoesNotSwitch();
  void resendOnlyWhatIsSafe_data();
  void resendOnlyWhatIsSafe();
  void refusedResendLeavesTheFirstSendOpen_data();
  void refusedResendLeavesTheFirstSendOpen();
  void sentOnceRequestsArriveOnce_data();
  void sentOnceRequestsArriveOnce();
  void concurrentFailuresSwitchOnce();
  void outsideFailuresNeverSwitch_data();
  void outsideFailuresNeverSwitch();
  void wholeAddressOfTheBackendStillSwitches();
  void multipartUpload();
  void multipartNamesCannotBendTheHeader();
  void hostileAnswersAreRefused_data();
  void hostileAnswersAreRefused();
  void largeAnswersReadAsSmallOnes_data();
  void largeAnswersReadAsSmallOnes();
  void connectionGoneWhileALargeAnswerIsTaken();
  void drippedAnswerEndsAtTheOverallDeadline_data();
  void drippedAnswerEndsAtTheOverallDeadline();
  void errorAnswersHandedBackOnRequest_data();
  void errorAnswersHandedBackOnRequest();
  void errorAnswersOptionKeepsFailuresAndFailover();
  void dotIdsNeverLeaveTheirPath_data();
  void dotIdsNeverLeaveTheirPath();
  void exitEndsEveryRequestInFlight();

 private:
  void configure(const QString& base, const QString& fallback);
  void makeClient();

  /* Members are destroyed in reverse order of declaration, so client_ goes first and clock_ last.
     Keep the client below what it is built on. */
  std::unique_ptr<qv::ManualClock> clock_;
  std::unique_ptr<qv::backend::LoopbackBackend> primary_;
  std::unique_ptr<qv::backend::LoopbackBackend> fallback_;
  std::unique_ptr<qv::backend::LoopbackBackend> outside_;
  std::shared_ptr<QNetworkAccessManager> connection_;
  std::shared_ptr<qv::InMemorySecureStore> store_;
  std::unique_ptr<qv::ApiClient> client_;
};

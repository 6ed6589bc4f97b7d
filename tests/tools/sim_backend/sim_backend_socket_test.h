/*
 * Drives a simulated trading backend through a client, with one private slot per test. Qt Test
 * runs init() before and cleanup() after every test function and data row.
 */
#pragma once
#include <QObject>
#include <memory>

#include "sim_backend.h"

namespace qv {
class ApiClient;
class ForexService;
class InMemorySecureStore;
class ManualClock;
}  // namespace qv

class SimBackendSocketTest : public QObject {
  Q_OBJECT
 public:
  SimBackendSocketTest();
  // Must be defined where ManualClock and ForexService are complete types, because unique_ptr
  // needs the full type to delete its object.
  ~SimBackendSocketTest() override;

 private slots:
  void init();
  void cleanup();
  void signInProfileAndSettings();
  void readsThroughTheClient();
  void tradesArePushedOnTheSocket();
  void repeatedIdempotencyKeyOpensOnce();
  void signedOutCallsAreRefused();
  void clientRecordsReadTheAnswers();
  void subscriberGetsCurrentQuotesAtOnce();
  void defaultSymbolsWalk();
  void childProcessOnEphemeralPort();
  // Qt Test calls a _data slot to fill the rows of its namesake, not as a test.
  void unreadableBodiesAreRefused_data();
  void unreadableBodiesAreRefused();
  void incompleteRequestTimesOut();
  void candleRangeOutOfBoundsIsRefused();
  void malformedLevelsOpenNothing_data();
  void malformedLevelsOpenNothing();
  void idempotencyKeysAreScopedToTheAction();
  void gatewayDepositsSettleThroughTheRoutes();
  void notificationsListAndPushTradeOpenings();
  void positionSnapshotsOnSubscribeWhenAsked();
  void balanceSnapshotsOnSubscribeWhenAsked();
  void accountReadsAnswerNotFoundForAWhile();
  void clientKeepsTheChosenAccountThroughAnOutage();

 private:
  void signIn();
  void startSim(const qv::backend::SimBackend::Options& options);

  // Members are destroyed in reverse order, so service_ goes first and clock_ last.
  std::unique_ptr<qv::ManualClock> clock_;
  std::unique_ptr<qv::backend::SimBackend> sim_;
  std::shared_ptr<qv::InMemorySecureStore> store_;
  std::shared_ptr<qv::ApiClient> client_;
  std::unique_ptr<qv::ForexService> service_;
};

/*
 * Declares a Qt Test fixture whose private slots exercise a ForexService, with a client, a manual
 * clock and a loopback backend held as members. Qt Test finds the slots by name through the
 * meta-object, and a slot ending in _data supplies the rows for the test that shares its stem.
 */
#pragma once
#include <QObject>
#include <memory>

namespace qv {
class ApiClient;
class ForexService;
class ManualClock;
namespace backend {
class LoopbackBackend;
}
}  // namespace qv

class ForexServiceTest : public QObject {
  Q_OBJECT
 public:
  ForexServiceTest();
  // Must be defined where the forward-declared types are complete, since the unique_ptr members
  // delete them.
  ~ForexServiceTest() override;

 private slots:
  // Runs before each test function, and again for each data row, with cleanup() after it.
  void init();
  void cleanup();

  void listsAccountsMarketsStatusesPositionsOrders();
  // Called once before init() for the first row, so its rows cannot rely on what init() sets up.
  void accountRows_data();
  void accountRows();
  void ledgerRows_data();
  void ledgerRows();
  void haltStatusFallsBack();
  void deeplyNestedAnswersFailClearly();
  void largePositionAndOrderAnswersReadAsSmallOnes_data();
  void largePositionAndOrderAnswersReadAsSmallOnes();
  void createAccountDefaults();

  void overlappingClosesShareOneRequest();
  void joinedCallersShareTheFailure();
  void bulkCloseKeySortsIdsBodyKeepsOrder();
  void differentActionWordsDoNotBlock();
  void cancelSendsIdempotencyHeader();
  void orderKeyHoldsLotsPriceAndLevels();
  void unansweredOrderKeepsItsKey_data();
  void unansweredOrderKeepsItsKey();
  void changedLevelsAfterNoAnswerGetANewKey_data();
  void changedLevelsAfterNoAnswerGetANewKey();
  void refusedResendsDoNotHoldTheKeyForEver();
  void modifyAlwaysSendsBothLevels();
  void dataPathSegmentsArePercentEncoded_data();
  void dataPathSegmentsArePercentEncoded();
  void queryValuesReachTheServerUnchanged_data();
  void queryValuesReachTheServerUnchanged();

  void candleAttempts_data();
  void candleAttempts();
  void candleRangeOnlyForHistory_data();
  void candleRangeOnlyForHistory();

  void allowedAmounts_data();
  void allowedAmounts();
  void depositCallsAndStatus();
  void unknownGatewaySendsNothing();
  void withdrawMethodsFilter();
  void withdrawBody();

  void bulkCloseReportsCounts();
  void registersLazilyOnlyWhenAbsent();

 private:
  // Members are destroyed in reverse order, so service_ goes first and the server last; reordering
  // them changes what is still alive during teardown.
  std::unique_ptr<qv::backend::LoopbackBackend> server_;
  std::shared_ptr<qv::ApiClient> client_;
  std::unique_ptr<qv::ManualClock> clock_;
  std::unique_ptr<qv::ForexService> service_;
};

/*
 * Sends events to CreateOfferBloc against a scripted server and compares the outcome as text.
 * WizardStack joins the data sources, repositories and use cases to the backend fixture;
 * describeWizard turns recorded states into short strings, while the form and the posted body are
 * read apart as JSON dumps. Several tests fill the form, walk to a step, then check states, form
 * and request counts. Within a test the bloc, its form and the server's request log carry over
 * from one run to the next, so the order of the runs matters.
 */
#include "features/p2p/p2p_wizard_test.h"

#include <QTest>

#include "core/storage/in_memory_preferences_store.h"
#include "features/auth/backend_fixture.h"
#include "features/p2p/data/datasources/p2p_local_data_source.h"
#include "features/p2p/data/datasources/p2p_remote_data_source.h"
#include "features/p2p/data/repositories/p2p_offers_repository_impl.h"
#include "features/p2p/data/repositories/p2p_payment_methods_repository_impl.h"
#include "features/p2p/domain/usecases/p2p_offer_usecases.h"
#include "features/p2p/domain/usecases/p2p_payment_method_usecases.h"
#include "features/p2p/p2p_fixtures.h"
#include "features/p2p/p2p_registry_fixture.h"
#include "features/p2p/presentation/bloc/create_offer_bloc.h"
#include "features/wallet/data/datasources/fiat_deposit_sources.h"
#include "features/wallet/data/datasources/wallet_remote_data_source.h"
#include "features/wallet/data/repositories/fiat_deposit_repositories_impl.h"
#include "features/wallet/domain/usecases/fiat_deposit_usecases.h"
#include "features/wallet/wallet_fixtures.h"
#include "support/failure_text.h"
#include "support/state_recorder.h"
#include "support/switchable_network_info.h"

using namespace qv;
using namespace qv::p2p;
using backend::Reply;
using Step = CreateOfferStep;

namespace {

const QString kWizardMethodsPath = QStringLiteral("/api/p2p/payment-method");
const QString kWizardLocationsPath = QStringLiteral("/api/p2p/location");
const QString kWizardOffersPath = QStringLiteral("/api/p2p/offer");

// The enum value is used directly as the index, so the names must stand in the order of
// CreateOfferStep. A step added there needs its name here at the same place, or the lookup gives a
// wrong name or reads past the array.
const char* stepName(Step step) {
  static const char* const names[] = {"tradeType",        "walletType",       "selectCrypto",
                                      "amountPrice",      "paymentMethods",   "tradeSettings",
                                      "locationSettings", "userRequirements", "review"};
  return names[static_cast<int>(step)];
}

// "Editing(step [completed] loading {errors})" and so on; the form is read apart.
QString describeWizard(const CreateOfferState& state) {
  return std::visit(
      [](const auto& s) -> QString {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, CreateOfferInitial>) return "Initial";
        if constexpr (std::is_same_v<S, CreateOfferSubmitting>) return "Submitting";
        if constexpr (std::is_same_v<S, CreateOfferSuccess>) return "Success(" + s.offer.id + ")";
        if constexpr (std::is_same_v<S, CreateOfferFailure>) return "Failure(" + test::failureText(s.failure) + ")";
        if constexpr (std::is_same_v<S, CreateOfferEditing>) {
          QStringList completed;
          for (Step step : s.completedSteps) completed << stepName(step);
          QString text = QStringLiteral("Editing(%1 [%2]").arg(stepName(s.step), completed.join(','));
          if (s.isLoading) text += " loading";
          // Errors are dumped as one JSON object, so an expected string has to match the order of
          // the keys as well as the messages.
          if (!s.validationErrors.empty()) text += " " + json::toQString(s.validationErrors.dump());
          return text + ")";
        }
      },
      state);
}

// Members are initialised in the order they are declared, and each one uses those above it: the
// data sources need the backend, the repositories need the data sources, and the bloc needs the
// repositories. Moving one above something it uses would hand over an unset member. The recorder
// comes last, so it is also destroyed before the bloc it watches.
struct WizardStack {
  test::BackendFixture backend;
  std::shared_ptr<test::SwitchableNetworkInfo> network = std::make_shared<test::SwitchableNetworkInfo>();
  std::shared_ptr<P2PRemoteDataSourceImpl> remote = std::make_shared<P2PRemoteDataSourceImpl>(backend.api);
  std::shared_ptr<P2PLocalDataSourceImpl> local =
      std::make_shared<P2PLocalDataSourceImpl>(std::make_shared<InMemoryPreferencesStore>());
  std::shared_ptr<P2POffersRepositoryImpl> offers =
      std::make_shared<P2POffersRepositoryImpl>(remote, local, network, backend.clock);
  std::shared_ptr<P2PPaymentMethodsRepositoryImpl> methods =
      std::make_shared<P2PPaymentMethodsRepositoryImpl>(remote, local, network);
  std::shared_ptr<CreateOfferBloc> bloc = makeStateHolder<CreateOfferBloc>(
      std::make_shared<CreateOfferUseCase>(offers), std::make_shared<GetPaymentMethodsUseCase>(methods),
      std::make_shared<create_offer::CreatePaymentMethodUseCase>(methods),
      std::make_shared<wallet::GetCurrencyWalletBalanceUseCase>(std::make_shared<wallet::CurrencyPriceRepositoryImpl>(
          std::make_shared<wallet::CurrencyPriceRemoteDataSourceImpl>(backend.api))),
      backend.api);
  test::StateRecorder<CreateOfferBloc> recorder{*bloc, describeWizard};

  WizardStack() {
    // The two methods differ on purpose in shape: one has a numeric id and a numeric available
    // flag, the other a text id, an owner and no flag. fullRunCreatesTheOffer checks what parsing
    // makes of both.
    backend.server.on("GET", kWizardMethodsPath,
                      Reply::json(Json::array({Json{{"id", 7}, {"name", "Card"}, {"available", 1}},
                                               Json{{"id", "m2"}, {"name", "Bank"}, {"userId", "u1"}}})));
    // The SPOT wallet in BTC with 2.25 is the balance the tests look up; the FIAT wallet is there
    // so that the right entry has to be picked.
    backend.server.on("GET", wallet::WalletRemoteDataSource::kPath,
                      Reply::json(test::walletsBody(Json::array(
                          {test::walletJson("s1", "SPOT", "BTC", 2.25), test::walletJson("f1", "FIAT", "USD", 50)}))));
  }
  // The body of a destructor runs before the members are destroyed, so replies still on their way
  // get time to arrive while the bloc and the client exist.
  ~WizardStack() {
    test::waitUntil([this] { return backend.api->requestsInFlight() == 0; });
  }
  // The states the events lead to, once the holder is idle.
  QStringList run(std::initializer_list<CreateOfferEvent> events) {
    // All events are queued before the wait, so events given in one call can meet a state in which
    // an earlier one is still being worked on. Events in separate calls cannot, because each call
    // waits for idle first.
    for (const CreateOfferEvent& event : events) bloc->add(event);
    // On a timeout a marker is returned that matches no expected list, so the comparison fails
    // with a readable reason instead of showing a partial list.
    if (!recorder.waitIdle()) return {"<still running>"};
    // Taking the states also empties the recorder, so the next call returns just what its own
    // events caused.
    return recorder.take();
  }
  // Answers every step; `tradeSettings` is the trade settings section as given.
  void fill(const Json& tradeSettings) {
    // The trade settings go in as a whole field, which replaces the section, while the section
    // updates merge into what is there. No user requirements are set, since that step passes
    // without an answer. The step does not move: the wizard is still where it was, ready for
    // walk().
    run({CreateOfferFieldUpdated{"type", "BUY"}, CreateOfferWalletTypeSelected{"SPOT"},
         CreateOfferCurrencySelected{"BTC"}, CreateOfferSectionUpdated{"amountConfig", {{"total", 1.5}}},
         CreateOfferSectionUpdated{"priceConfig", {{"finalPrice", 101.5}}}, CreateOfferUpdatePaymentMethods{{"7"}},
         CreateOfferFieldUpdated{"tradeSettings", tradeSettings},
         CreateOfferSectionUpdated{"locationSettings", {{"country", "DE"}}}});
  }
  // Steps on as far as the checks let the trader; the last state.
  QString walk() {
    // Eight moves lead from the first of the nine steps to the review. A move from a step that
    // fails its check, or from the review, emits nothing, so surplus moves do no harm and the last
    // state shows where the trader was held.
    for (int i = 0; i < 8; ++i) bloc->add(CreateOfferNextStep{});
    if (!recorder.waitIdle()) return "<still running>";
    const QStringList states = recorder.take();
    return states.isEmpty() ? QStringLiteral("<none>") : states.constLast();
  }
  // Returns an empty string when nothing reached the path. The dump keeps key order and number
  // form, so a comparison covers the body exactly as it was sent.
  QString lastPosted() const {
    const auto posted = backend.server.requestsTo(kWizardOffersPath);
    return posted.isEmpty() ? QString() : json::toQString(posted.constLast().json().dump());
  }
  // The form is readable just while the state is CreateOfferEditing; in the initial, submitting,
  // success and failure states this gives a null Json.
  Json form() const {
    const auto* editing = std::get_if<CreateOfferEditing>(&bloc->state());
    return editing ? editing->formData : Json();
  }
  // Call this in the Editing state, because value() throws on the null Json that form() returns
  // otherwise. A key the form lacks gives the text "null".
  QString formText(const char* key) const { return json::toQString(form().value(key, Json()).dump()); }
  int requestsTo(const QString& path) { return backend.server.requestsTo(path).size(); }
};

const Json kWizardTerms = Json{{"termsOfTrade", "Bank transfer only"}, {"autoCancel", 30}};
// The completed steps as shown on the review, which does not list itself: eight names for nine
// steps.
const QString kAllStepsDone = QStringLiteral(
    "tradeType,walletType,selectCrypto,amountPrice,paymentMethods,tradeSettings,locationSettings,userRequirements");
// The body expected after fill(kWizardTerms). Its keys follow the order of the request, not that
// of the events: currency stands before walletType although fill() sets the wallet type first.
// User requirements were not answered and do not appear.
const QString kWizardOfferSent =
    QStringLiteral(R"({"type":"BUY","currency":"BTC","walletType":"SPOT","amountConfig":{"total":1.5},)"
                   R"("priceConfig":{"finalPrice":101.5},"tradeSettings":{"termsOfTrade":"Bank transfer only",)"
                   R"("autoCancel":30},"locationSettings":{"country":"DE"},"paymentMethodIds":["7"]})");

// The offer in the answer is a fixture and not an echo of the request, so its amounts differ from
// those the tests send.
Reply offerCreatedReply() {
  return Reply::json(Json{{"message", "Offer created successfully"}, {"offer", test::p2pOfferJson("o1")}}, 201);
}

}  // namespace

// These rows test the check function alone, without a bloc. The step travels as an int and is cast
// back in the test.
void P2PWizardTest::stepChecks_data() {
  QTest::addColumn<int>("step");
  QTest::addColumn<Json>("form");
  QTest::addColumn<bool>("complete");
  const int tradeType = int(Step::tradeType);
  QTest::newRow("BUY") << tradeType << Json{{"type", "BUY"}} << true;
  // The trade type is compared with its case, so lower-case text does not count as an answer.
  QTest::newRow("buy") << tradeType << Json{{"type", "buy"}} << false;
  QTest::newRow("ECO") << int(Step::walletType) << Json{{"walletType", "ECO"}} << true;
  // The step refuses FUTURES, but the form check made on submission lets it through;
  // submissionChecksTheWholeForm relies on that difference to reach the use case.
  QTest::newRow("FUTURES") << int(Step::walletType) << Json{{"walletType", "FUTURES"}} << false;
  QTest::newRow("empty currency") << int(Step::selectCrypto) << Json{{"currency", ""}} << false;
  QTest::newRow("amount and price") << int(Step::amountPrice)
                                    << Json{{"amountConfig", {{"total", 1}}}, {"priceConfig", {{"finalPrice", 2}}}}
                                    << true;
  // Numbers given as text are not converted: a total of "1" fails where the number 1 in the row
  // above passes.
  QTest::newRow("total as text") << int(Step::amountPrice)
                                 << Json{{"amountConfig", {{"total", "1"}}}, {"priceConfig", {{"finalPrice", 2}}}}
                                 << false;
  QTest::newRow("no methods") << int(Step::paymentMethods) << Json{{"paymentMethodIds", Json::array()}} << false;
  QTest::newRow("blank terms") << int(Step::tradeSettings) << Json{{"tradeSettings", {{"termsOfTrade", "   "}}}}
                               << false;
  QTest::newRow("country") << int(Step::locationSettings) << Json{{"locationSettings", {{"country", "DE"}}}} << true;
  // An empty form is enough here because the requirements are optional, whereas the review in the
  // next row is not complete without the answers.
  QTest::newRow("requirements, empty form") << int(Step::userRequirements) << Json::object() << true;
  QTest::newRow("review, empty form") << int(Step::review) << Json::object() << false;
}

void P2PWizardTest::stepChecks() {
  QFETCH(int, step);
  QFETCH(Json, form);
  QFETCH(bool, complete);
  QCOMPARE(createOfferStepComplete(static_cast<Step>(step), form), complete);
}

void P2PWizardTest::stepsAdvanceOnlyWhenChecked() {
  WizardStack s;
  // From the initial state the empty form fails the first step: nothing is emitted.
  QCOMPARE(s.run({CreateOfferNextStep{}}), QStringList());
  // The single state comes from the field update. The step forward adds none, because "buy" fails
  // the check.
  QCOMPARE(s.run({CreateOfferFieldUpdated{"type", "buy"}, CreateOfferNextStep{}}),
           QStringList({"Editing(tradeType [])"}));
  QCOMPARE(s.run({CreateOfferFieldUpdated{"type", "BUY"}, CreateOfferNextStep{}}),
           QStringList({"Editing(tradeType [])", "Editing(walletType [tradeType])"}));
  // Only completed steps and the current one can be reached directly.
  QCOMPARE(s.run({CreateOfferGoToStep{Step::review}, CreateOfferPreviousStep{}, CreateOfferGoToStep{Step::review},
                  CreateOfferStepCompleted{}, CreateOfferPreviousStep{}}),
           QStringList({"Editing(tradeType [tradeType])"}));
  // Of the five events above just the first step back gave a state. The review was not yet
  // reachable, tradeType was already marked as completed, and there is no step before the first.
  // Moving on again does not list tradeType a second time.
  QCOMPARE(s.run({CreateOfferNextStep{}}), QStringList({"Editing(walletType [tradeType])"}));
  QCOMPARE(s.run({CreateOfferGoToStep{Step::tradeType}}), QStringList({"Editing(tradeType [tradeType])"}));
  // Validating a step shows what it misses, without moving.
  QCOMPARE(s.run({CreateOfferValidateStep{Step::amountPrice}}),
           QStringList({R"(Editing(tradeType [tradeType] {"amount":"Total amount must be greater than 0",)"
                        R"("price":"Final price must be greater than 0"}))"}));
  // Validating a step that is complete clears the errors the previous validation left on show.
  QCOMPARE(s.run({CreateOfferValidateStep{Step::tradeType}}), QStringList({"Editing(tradeType [tradeType])"}));
}

void P2PWizardTest::submissionChecksTheWholeForm() {
  WizardStack s;
  // Submitting gathers the errors of all sections at once and stays in Editing, without passing
  // through Submitting. The amount message differs from the one seen when validating the step,
  // because here the whole section is absent and not just its total.
  QCOMPARE(s.run({CreateOfferSubmitted{}}),
           QStringList({R"(Editing(tradeType [] {"type":"Trade type is required","currency":"Currency is required",)"
                        R"("walletType":"Wallet type is required","amount":"Amount configuration is required",)"
                        R"("price":"Price configuration is required","terms":"Terms of trade are required",)"
                        R"("location":"Country is required",)"
                        R"("paymentMethods":"At least one payment method is required"}))"}));
  // Terms of blanks fail the step and the submission; the other rules pass.
  s.run({CreateOfferFieldUpdated{"type", "SELL"}, CreateOfferFieldUpdated{"currency", "BTC"},
         CreateOfferWalletTypeSelected{"FUTURES"}, CreateOfferSectionUpdated{"amountConfig", {{"total", 1}}},
         CreateOfferSectionUpdated{"priceConfig", {{"finalPrice", 100}}},
         CreateOfferSectionUpdated{"tradeSettings", {{"termsOfTrade", "   "}, {"autoCancel", 30}}},
         CreateOfferSectionUpdated{"locationSettings", {{"country", "DE"}}}, CreateOfferUpdatePaymentMethods{{"7"}}});
  QVERIFY(!createOfferStepComplete(Step::tradeSettings, s.form()));
  QCOMPARE(s.run({CreateOfferSubmitted{}}),
           QStringList({R"(Editing(tradeType [] {"terms":"Terms of trade are required"}))"}));
  // FUTURES passes the form and fails in the use case, without a request.
  QCOMPARE(s.run({CreateOfferSectionUpdated{"tradeSettings", {{"termsOfTrade", "Bank only"}}}, CreateOfferSubmitted{}}),
           QStringList({R"(Editing(tradeType [] {"terms":"Terms of trade are required"}))", "Submitting",
                        "Failure(Validation: Wallet type must be FIAT, SPOT, or ECO)"}));
  // The first state above still shows the terms error although the terms had just been corrected:
  // a section update leaves old errors in place until the next check. The submission then cleared
  // the form check and got as far as Submitting.
  QCOMPARE(s.requestsTo(kWizardOffersPath), 0);
  // The refusal keeps the form where it was, at the first step: choosing the
  // wallet type again is all the offer needs.
  QCOMPARE(s.run({CreateOfferPreviousStep{}}), QStringList());
  // The first edit after a failure brings the Editing state back with the form it had, and without
  // errors.
  QCOMPARE(s.run({CreateOfferWalletTypeSelected{"ECO"}}), QStringList({"Editing(tradeType [])"}));
  s.backend.server.on("POST", kWizardOffersPath, offerCreatedReply());
  QCOMPARE(s.run({CreateOfferSubmitted{}}), QStringList({"Submitting", "Success(o1)"}));
  // The body shows that the sections were merged: autoCancel 30 came with the blank terms, and
  // survived when a later update carried only "Bank only". The total stays the integer 1 it was
  // given as.
  QCOMPARE(s.lastPosted(),
           QStringLiteral(R"({"type":"SELL","currency":"BTC","walletType":"ECO","amountConfig":{"total":1},)"
                          R"("priceConfig":{"finalPrice":100},"tradeSettings":{"termsOfTrade":"Bank only",)"
                          R"("autoCancel":30},"locationSettings":{"country":"DE"},"paymentMethodIds":["7"]})"));
}

void P2PWizardTest::fullRunCreatesTheOffer() {
  WizardStack s;
  s.backend.server.on("GET", kWizardLocationsPath, Reply::json(Json::array({Json{{"country", "DE"}}})));
  s.backend.server.on(
      "POST", kWizardOffersPath,
      Reply::json(Json{{"message", "Offer created successfully"}, {"offer", test::p2pOfferJson("o1")}}, 201));
  // Each answer has to come before the step forward that checks it. Three answers and three moves
  // lead from tradeType to amountPrice; the states between are left to the other tests, so just
  // the last one is compared.
  QCOMPARE(s.run({CreateOfferStarted{}, CreateOfferFieldUpdated{"type", "BUY"}, CreateOfferNextStep{},
                  CreateOfferWalletTypeSelected{"SPOT"}, CreateOfferNextStep{}, CreateOfferCurrencySelected{"BTC"},
                  CreateOfferNextStep{}})
               .constLast(),
           QStringLiteral("Editing(amountPrice [tradeType,walletType,selectCrypto])"));
  // The balance comes from the wallets answer; the same wallet again is not asked for.
  QCOMPARE(s.run({CreateOfferFetchWalletBalance{"BTC", "SPOT"}}),
           QStringList({"Editing(amountPrice [tradeType,walletType,selectCrypto] loading)",
                        "Editing(amountPrice [tradeType,walletType,selectCrypto])"}));
  QCOMPARE(s.formText("walletBalance"), QStringLiteral("2.25"));
  // Setting the balance to 0 first proves that the second fetch writes it again. Without that, the
  // 2.25 left in the form would pass even if the fetch did nothing.
  s.run({CreateOfferFieldUpdated{"walletBalance", 0}, CreateOfferFetchWalletBalance{"BTC", "SPOT"}});
  QCOMPARE(s.formText("walletBalance"), QStringLiteral("2.25"));
  QCOMPARE(s.requestsTo(wallet::WalletRemoteDataSource::kPath), 1);

  // The price has to be calculated before moving on, because the step needs a numeric finalPrice.
  // With FIXED the given value becomes the final price as it is, here 101.5.
  s.run({CreateOfferSectionUpdated{"amountConfig", {{"total", 1.5}}}, CreateOfferCalculatePrice{"FIXED", 101.5},
         CreateOfferNextStep{}});
  QCOMPARE(s.formText("priceConfig"), QStringLiteral(R"({"model":"FIXED","value":101.5,"finalPrice":101.5})"));
  // Payment methods are asked for once and kept.
  s.run({CreateOfferFetchPaymentMethods{}});
  s.run({CreateOfferFetchPaymentMethods{}});
  QCOMPARE(s.requestsTo(kWizardMethodsPath), 1);
  // Parsing evens out the two entries: id 7 becomes the text "7", available 1 becomes true and a
  // missing flag false, and the method with a userId counts as custom. Fields the server left out
  // get defaults, such as the rank 999.
  QCOMPARE(s.formText("availablePaymentMethods"),
           QStringLiteral(R"([{"id":"7","name":"Card","icon":"credit_card","description":"","available":true,)"
                          R"("isCustom":false,"userId":null,"instructions":null,"processingTime":null,"fees":null,)"
                          R"("popularityRank":999},{"id":"m2","name":"Bank","icon":"credit_card","description":"",)"
                          R"("available":false,"isCustom":true,"userId":"u1","instructions":null,)"
                          R"("processingTime":null,"fees":null,"popularityRank":999}])"));
  // Toggling an id that is not yet chosen adds it, which is what lets the payment step pass. The
  // locations are fetched from the step that uses them, after the two moves.
  s.run({CreateOfferTogglePaymentMethod{"7"}, CreateOfferNextStep{},
         CreateOfferSectionUpdated{"tradeSettings", {{"termsOfTrade", "Bank transfer only"}, {"autoCancel", 30}}},
         CreateOfferNextStep{}, CreateOfferFetchLocationData{}});
  QCOMPARE(s.formText("availableLocations"), QStringLiteral(R"([{"country":"DE"}])"));
  // The first move leaves the location step, the second passes the requirements with no answer
  // given.
  QCOMPARE(s.run({CreateOfferSectionUpdated{"locationSettings", {{"country", "DE"}}}, CreateOfferNextStep{},
                  CreateOfferNextStep{}})
               .constLast(),
           QStringLiteral("Editing(review [tradeType,walletType,selectCrypto,amountPrice,paymentMethods,"
                          "tradeSettings,locationSettings,userRequirements])"));
  // The review is the last step, so moving on from it does nothing; the offer leaves by submission
  // alone.
  QCOMPARE(s.run({CreateOfferNextStep{}}), QStringList());
  QCOMPARE(s.run({CreateOfferSubmitted{}}), QStringList({"Submitting", "Success(o1)"}));
  const auto posted = s.backend.server.requestsTo(kWizardOffersPath);
  QCOMPARE(posted.size(), 1);
  // The form also holds walletBalance, availablePaymentMethods and availableLocations by now. None
  // of them is in the body: they help the trader choose and are no part of the offer.
  QCOMPARE(json::toQString(posted[0].json().dump()),
           QStringLiteral(R"({"type":"BUY","currency":"BTC","walletType":"SPOT","amountConfig":{"total":1.5},)"
                          R"("priceConfig":{"model":"FIXED","value":101.5,"finalPrice":101.5},)"
                          R"("tradeSettings":{"termsOfTrade":"Bank transfer only","autoCancel":30},)"
                          R"("locationSettings":{"country":"DE"},"paymentMethodIds":["7"]})"));
  const auto* success = std::get_if<CreateOfferSuccess>(&s.bloc->state());
  QVERIFY(success);
  QCOMPARE(success->offer.currency, QStringLiteral("BTC"));
  // The offer in the success state is read from the reply: its total is 2.5, while the request
  // carried 1.5.
  QCOMPARE(success->offer.amountConfig.total, 2.5);
}

void P2PWizardTest::stepsHoldBackWhatTheOfferRefuses_data() {
  QTest::addColumn<int>("step");
  QTest::addColumn<QString>("section");
  QTest::addColumn<Json>("answer");
  QTest::addColumn<QString>("missing");  // what the step shows, empty when it lets the trader on
  const int settings = int(Step::tradeSettings);
  const int requirements = int(Step::userRequirements);
  // The first three rows are refused alike: a time that is absent, one that is 0 and one given as
  // text all count as not greater than 0.
  QTest::newRow("no auto-cancel") << settings << "tradeSettings" << Json{{"termsOfTrade", "Bank"}}
                                  << R"({"autoCancel":"Auto cancel time must be greater than 0"})";
  QTest::newRow("auto-cancel 0") << settings << "tradeSettings" << Json{{"termsOfTrade", "Bank"}, {"autoCancel", 0}}
                                 << R"({"autoCancel":"Auto cancel time must be greater than 0"})";
  QTest::newRow("auto-cancel as text") << settings << "tradeSettings"
                                       << Json{{"termsOfTrade", "Bank"}, {"autoCancel", "30"}}
                                       << R"({"autoCancel":"Auto cancel time must be greater than 0"})";
  QTest::newRow("auto-cancel 15") << settings << "tradeSettings" << Json{{"termsOfTrade", "Bank"}, {"autoCancel", 15}}
                                  << "";
  // The rate is refused just above its upper limit; the last row shows that 100 itself and 0
  // completed trades are still accepted, so both limits are inclusive.
  QTest::newRow("success rate 100.5") << requirements << "userRequirements" << Json{{"minSuccessRate", 100.5}}
                                      << R"({"userRequirements":"Minimum success rate must be between 0 and 100"})";
  QTest::newRow("trades -1") << requirements << "userRequirements" << Json{{"minCompletedTrades", -1}}
                             << R"({"userRequirements":"Minimum completed trades cannot be negative"})";
  QTest::newRow("account age -1") << requirements << "userRequirements" << Json{{"minAccountAge", -1}}
                                  << R"({"userRequirements":"Minimum account age cannot be negative"})";
  QTest::newRow("success rate 100, no trades")
      << requirements << "userRequirements" << Json{{"minSuccessRate", 100}, {"minCompletedTrades", 0}} << "";
}

void P2PWizardTest::stepsHoldBackWhatTheOfferRefuses() {
  QFETCH(int, step);
  QFETCH(QString, section);
  QFETCH(Json, answer);
  QFETCH(QString, missing);
  WizardStack s;
  s.fill(kWizardTerms);
  // Reaching the review first marks the steps as completed, which is what allows the direct jump
  // to the step under test below.
  QCOMPARE(s.walk(), "Editing(review [" + kAllStepsDone + "])");
  const QString name = stepName(Step(step));
  // The field update replaces the whole section. A merge would keep autoCancel 30 from fill(), and
  // the row without an auto-cancel time would wrongly pass.
  s.run({CreateOfferGoToStep{Step(step)}, CreateOfferFieldUpdated{section, answer}});
  const QStringList next = s.run({CreateOfferNextStep{}});
  // A row with no message expects exactly one state, on another step: from the trade settings on
  // to the location, from the requirements on to the review.
  if (missing.isEmpty()) {
    QCOMPARE(next.size(), 1);
    QVERIFY2(!next[0].startsWith("Editing(" + name), qPrintable(next[0]));
    return;
  }
  // Held on the step, which says what the offer would be refused for.
  QCOMPARE(next, QStringList());
  // The step is still listed as completed although its new answer fails: the list records what was
  // passed before and is not taken back by an edit.
  QCOMPARE(s.run({CreateOfferValidateStep{Step(step)}}),
           QStringList({"Editing(" + name + " [" + kAllStepsDone + "] " + missing + ")"}));
}

void P2PWizardTest::refusedSubmissionKeepsTheForm() {
  WizardStack s;
  s.backend.server.on("POST", kWizardOffersPath, offerCreatedReply());
  // Without an auto-cancel time the walk makes five moves and stops at the trade settings; its
  // other three moves have no effect.
  s.fill(Json{{"termsOfTrade", "Bank transfer only"}});
  s.walk();
  const QString before = describeWizard(s.bloc->state());
  const Json answered = s.form();
  // The submission does not need the review step. Its form check has no rule for the auto-cancel
  // time, so the refusal comes from the use case, after Submitting and before a request.
  QCOMPARE(s.run({CreateOfferSubmitted{}}),
           QStringList({"Submitting", "Failure(Validation: Auto cancel time must be greater than 0)"}));
  QCOMPARE(s.requestsTo(kWizardOffersPath), 0);
  // Adding what was refused keeps the step, the steps done and every other answer.
  QCOMPARE(s.run({CreateOfferSectionUpdated{"tradeSettings", {{"autoCancel", 30}}}}), QStringList({before}));
  // The expected form is the earlier one plus a single value, so an answer lost or changed by the
  // refusal would show in the dump.
  Json expected = answered;
  expected["tradeSettings"]["autoCancel"] = 30;
  QCOMPARE(json::toQString(s.form().dump()), json::toQString(expected.dump()));
  // Three more moves, from the trade settings to the review, show that the wizard can go on from
  // where it was held.
  QCOMPARE(s.walk(), "Editing(review [" + kAllStepsDone + "])");
  QCOMPARE(s.run({CreateOfferSubmitted{}}), QStringList({"Submitting", "Success(o1)"}));
  QCOMPARE(s.lastPosted(), kWizardOfferSent);
}

void P2PWizardTest::failedSubmissionCanBeSentAgain() {
  WizardStack s;
  // The queued reply answers the first request; once it is used up, the standing reply set below
  // answers the retry.
  s.backend.server.enqueue("POST", kWizardOffersPath, Reply::json(Json{{"message", "Offers are paused"}}, 503));
  s.backend.server.on("POST", kWizardOffersPath, offerCreatedReply());
  s.fill(kWizardTerms);
  QCOMPARE(s.walk(), "Editing(review [" + kAllStepsDone + "])");
  QCOMPARE(s.run({CreateOfferSubmitted{}}), QStringList({"Submitting", "Failure(Server: Offers are paused)"}));
  QCOMPARE(s.lastPosted(), kWizardOfferSent);
  // The trader is still on the review, every step done: back and on again, then the same offer is sent.
  QCOMPARE(s.run({CreateOfferPreviousStep{}}), QStringList({"Editing(userRequirements [" + kAllStepsDone + "])"}));
  QCOMPARE(s.run({CreateOfferNextStep{}}), QStringList({"Editing(review [" + kAllStepsDone + "])"}));
  QCOMPARE(s.run({CreateOfferSubmitted{}}), QStringList({"Submitting", "Success(o1)"}));
  QCOMPARE(s.requestsTo(kWizardOffersPath), 2);
  // The same body as in the first attempt: neither the server's refusal nor the steps back and on
  // changed the form.
  QCOMPARE(s.lastPosted(), kWizardOfferSent);
}

void P2PWizardTest::secondSubmitWhileOneIsOutIsIgnored() {
  WizardStack s;
  s.backend.server.on("POST", kWizardOffersPath, offerCreatedReply());
  s.fill(kWizardTerms);
  s.walk();
  // Both events go into one run, so the second is handled while the first is out. Given in two
  // runs, the second would come after the success and test something else.
  QCOMPARE(s.run({CreateOfferSubmitted{}, CreateOfferSubmitted{}}), QStringList({"Submitting", "Success(o1)"}));
  QCOMPARE(s.requestsTo(kWizardOffersPath), 1);
}

void P2PWizardTest::fetchesShowTheirErrors() {
  WizardStack s;
  auto& server = s.backend.server;
  // An answer without a body counts as a failure too and gets the general message, as there is no
  // server text to add. The 500 after it does carry one, which is appended.
  server.enqueue("GET", kWizardLocationsPath, Reply::empty(204));
  server.enqueue("GET", kWizardLocationsPath, Reply::json(Json{{"message", "Locations down"}}, 500));
  QCOMPARE(s.run({CreateOfferFetchLocationData{}}),
           QStringList({"Editing(tradeType [] loading)",
                        R"(Editing(tradeType [] {"locations":"Failed to fetch location data"}))"}));
  QCOMPARE(s.run({CreateOfferFetchLocationData{}}).constLast(),
           QStringLiteral(R"(Editing(tradeType [] {"locations":"Failed to fetch locations: Locations down"}))"));

  // Queued for one request, so the standing list from WizardStack answers the later ones. The
  // state below shows just this error: the location error from before is gone.
  server.enqueue("GET", kWizardMethodsPath, Reply::json(Json{{"message", "Methods down"}}, 503));
  QCOMPARE(s.run({CreateOfferFetchPaymentMethods{}}).constLast(),
           QStringLiteral(R"(Editing(tradeType [] {"paymentMethods":"Methods down"}))"));
  // After a reset the kept methods are gone and are asked for again.
  s.run({CreateOfferFetchPaymentMethods{}, CreateOfferReset{}, CreateOfferFetchPaymentMethods{}});
  // Three requests: the failed one, which left nothing to keep, the one before the reset and the
  // one after it.
  QCOMPARE(s.requestsTo(kWizardMethodsPath), 3);

  QCOMPARE(
      s.run({CreateOfferFetchWalletBalance{"BTC", "SAVINGS"}}).constLast(),
      QStringLiteral(R"(Editing(tradeType [] {"balance":"Failed to load balance: Invalid wallet type: SAVINGS"}))"));
  // Both fetches below end with this same text and differ in the key and in what is named before
  // it. They show up as form errors like a failed request does.
  const QString notDefined = " is not available: the backend call is not defined";
  QCOMPARE(s.run({CreateOfferFetchCurrencies{"SPOT"}}).constLast(),
           R"(Editing(tradeType [] {"currencies":"P2P currency list)" + notDefined + R"("}))");
  QCOMPARE(s.run({CreateOfferFetchMarketPrice{"BTC"}}).constLast(),
           R"(Editing(tradeType [] {"marketPrice":"P2P market price)" + notDefined + R"("}))");

  // A new method is kept and chosen; a refused one shows why.
  server.on("POST", kWizardMethodsPath, Reply::json(Json{{"id", 12}, {"name", "Cash"}, {"userId", "u1"}}, 201));
  s.run({CreateOfferCreatePaymentMethod{{"Cash"}}});
  QCOMPARE(s.formText("paymentMethodIds"), QStringLiteral(R"(["12"])"));
  const Json methods = s.form().value("availablePaymentMethods", Json());
  // The two fetched methods plus the new one, which is added at the end. Its numeric id 12 is kept
  // as text, the form in which it was also chosen above.
  QCOMPARE(methods.size(), size_t(3));
  QCOMPARE(json::toQString(methods.back().dump()),
           QStringLiteral(R"({"id":"12","name":"Cash","icon":"credit_card","description":"","available":false,)"
                          R"("isCustom":true,"userId":"u1","instructions":null,"processingTime":null,"fees":null,)"
                          R"("popularityRank":999})"));
  // The path is shared by the list request and the creation, so the last request is the one to
  // read. Just the name given is sent, without empty optional fields.
  QCOMPARE(json::toQString(server.requestsTo(kWizardMethodsPath).constLast().json().dump()),
           QStringLiteral(R"({"name":"Cash"})"));
  // Setting a standing reply again replaces the one before it.
  server.on("POST", kWizardMethodsPath, Reply::json(Json{{"message", "Name taken"}}, 422));
  QCOMPARE(
      s.run({CreateOfferCreatePaymentMethod{{"Cash"}}}).constLast(),
      QStringLiteral(R"(Editing(tradeType [] {"createPaymentMethod":"Failed to create payment method: Name taken"}))"));
}

void P2PWizardTest::formHandlersSetWhatTheyName() {
  WizardStack s;
  // The first event sets the whole list; toggling "c" twice adds and then removes it, leaving "a"
  // and "b" in their order.
  s.run({CreateOfferUpdatePaymentMethods{{"a", "b"}}, CreateOfferTogglePaymentMethod{"c"},
         CreateOfferTogglePaymentMethod{"c"}});
  QCOMPARE(s.formText("paymentMethodIds"), QStringLiteral(R"(["a","b"])"));
  s.run({CreateOfferTogglePaymentMethod{"a"}});
  QCOMPARE(s.formText("paymentMethodIds"), QStringLiteral(R"(["b"])"));
  // A section keeps what it held; a margin price needs a market price, which nothing provides yet.
  s.run({CreateOfferSectionUpdated{"priceConfig", {{"finalPrice", 5}}}, CreateOfferCalculatePrice{"MARGIN", 2}});
  // Calculating builds the section anew: the final price 5 set before is gone, so a price from
  // another model cannot linger. The value is stored as a floating-point number, so 2 reads 2.0.
  QCOMPARE(s.formText("priceConfig"), QStringLiteral(R"({"model":"MARGIN","value":2.0})"));
  s.run({CreateOfferCalculatePrice{"FIXED", 101.5}});
  QCOMPARE(s.formText("priceConfig"), QStringLiteral(R"({"model":"FIXED","value":101.5,"finalPrice":101.5})"));
  // A section update only merges: the market price is added at the end, and the final price is not
  // worked out again from it.
  s.run({CreateOfferSectionUpdated{"priceConfig", {{"marketPrice", 3}}}});
  QCOMPARE(s.formText("priceConfig"),
           QStringLiteral(R"({"model":"FIXED","value":101.5,"finalPrice":101.5,"marketPrice":3})"));
}

void P2PWizardTest::registrationsBuildTheWizard() {
  test::P2PRegistryFixture fixture;
  auto& registry = fixture.registry;
  // The wizard needs the balance use case, so it is registered here before the bloc is asked for.
  // The factory holds the fixture by reference, which works because the fixture lives until the
  // end of the test.
  registry.registerFactory<wallet::GetCurrencyWalletBalanceUseCase>([&fixture] {
    return std::make_shared<wallet::GetCurrencyWalletBalanceUseCase>(
        std::make_shared<wallet::CurrencyPriceRepositoryImpl>(
            std::make_shared<wallet::CurrencyPriceRemoteDataSourceImpl>(fixture.backend.api)));
  });
  const auto bloc = registry.get<CreateOfferBloc>();
  // Each request to the registry must build a new wizard, or a form begun in one place would turn
  // up in another.
  QVERIFY(bloc && bloc != registry.get<CreateOfferBloc>());
  QVERIFY(std::holds_alternative<CreateOfferInitial>(bloc->state()));
  fixture.backend.server.on("GET", wallet::WalletRemoteDataSource::kPath,
                            Reply::json(test::walletsBody(Json::array({test::walletJson("s1", "SPOT", "USDT", 7)}))));
  test::StateRecorder recorder(*bloc, describeWizard);
  bloc->add(CreateOfferFetchWalletBalance{"USDT", "SPOT"});
  QVERIFY(recorder.waitIdle());
  const auto* editing = std::get_if<CreateOfferEditing>(&bloc->state());
  QVERIFY(editing);
  // The fetch started from the initial state, so the form holds nothing but the balance. The 7
  // from the wallet is read as a floating-point number, hence 7.0.
  QCOMPARE(json::toQString(editing->formData.dump()), QStringLiteral(R"({"walletBalance":7.0})"));
}

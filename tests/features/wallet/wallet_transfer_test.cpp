/*
 * Drives transfers and withdrawals from the use cases and state holders down to HTTP requests
 * against the loopback backend. Each test builds a TransferStack, whose two repositories share one
 * API client and one network switch, and scripts the server's answers before asking. The holder
 * tests turn states into short texts: drive sends one event, waits until the holder is idle and
 * returns what was recorded since the last take. A holder keeps its state between events, so the
 * lines of those tests depend on their order.
 */
#include "features/wallet/wallet_transfer_test.h"

#include <QTest>

#include "core/errors/repo_call.h"
#include "features/wallet/data/datasources/transfer_sources.h"
#include "features/wallet/data/repositories/transfer_repositories_impl.h"
#include "features/wallet/presentation/bloc/transfer_bloc.h"
#include "features/wallet/presentation/bloc/withdraw_bloc.h"
#include "features/wallet/wallet_fixtures.h"
#include "support/failure_text.h"
#include "support/state_recorder.h"

using namespace qv;
using namespace qv::wallet;
using backend::Reply;

namespace {

const QString kOptionsPath = TransferRemoteDataSourceImpl::kOptionsPath;
const QString kWithdrawPath = WithdrawRemoteDataSourceImpl::kCurrenciesPath;

// Member order matters: the repositories are initialised from backend.api and network, so those
// two must be declared before them, and they are then destroyed after them.
struct TransferStack {
  test::BackendFixture backend;
  std::shared_ptr<test::SwitchableNetworkInfo> network = std::make_shared<test::SwitchableNetworkInfo>();
  std::shared_ptr<TransferRepositoryImpl> transfers =
      std::make_shared<TransferRepositoryImpl>(std::make_shared<TransferRemoteDataSourceImpl>(backend.api), network);
  std::shared_ptr<WithdrawRepositoryImpl> withdrawals =
      std::make_shared<WithdrawRepositoryImpl>(std::make_shared<WithdrawRemoteDataSourceImpl>(backend.api), network);

  // The destructor body runs before any member is destroyed, so the backend can still finish open
  // requests here. Without the wait, an answer could arrive while the stack is being torn down.
  ~TransferStack() {
    test::waitUntil([this] { return backend.api->requestsInFlight() == 0; });
  }

  std::shared_ptr<TransferBloc> transferBloc() {
    return makeStateHolder<TransferBloc>(TransferUseCases{std::make_shared<GetTransferOptionsUseCase>(transfers),
                                                          std::make_shared<GetTransferCurrenciesUseCase>(transfers),
                                                          std::make_shared<GetWalletBalanceUseCase>(transfers),
                                                          std::make_shared<CreateTransferUseCase>(transfers)});
  }
  std::shared_ptr<WithdrawBloc> withdrawBloc() {
    return makeStateHolder<WithdrawBloc>(WithdrawUseCases{std::make_shared<GetWithdrawCurrenciesUseCase>(withdrawals),
                                                          std::make_shared<GetWithdrawMethodsUseCase>(withdrawals),
                                                          std::make_shared<SubmitWithdrawUseCase>(withdrawals)});
  }
  // USDT is held under both SPOT and FUTURES with different balances, 12.5 and 99, so a lookup
  // that mixed up the types would show the wrong number. The BTC wallet covers a balance of 0.
  void answerWallets() {
    backend.server.on("GET", WalletRemoteDataSource::kPath,
                      Reply::json(test::walletsBody(Json::array({test::walletJson("s1", "SPOT", "USDT", 12.5),
                                                                 test::walletJson("s2", "SPOT", "BTC", 0),
                                                                 test::walletJson("f1", "FUTURES", "USDT", 99)}))));
  }
  // The withdraw currency answers, one per wallet type of the query.
  void answerWithdrawCurrencies(QHash<QString, Reply> byType) {
    // The handler is called long after this function returns, so it keeps its own copy of the
    // table. A wallet type without an entry gets an empty 404.
    backend.server.on("GET", kWithdrawPath, [byType](const backend::RecordedRequest& request) {
      return byType.value(request.query.queryItemValue("walletType"), Reply::empty(404));
    });
  }
};

Json types(const Json& list) {
  return Json{{"types", list}};
}

// Gives texts such as "USDT=12.5,BTC=0". An option without a balance shows "-", which keeps an
// unknown balance apart from 0.
QString optionsText(const QList<CurrencyOptionEntity>& options) {
  QStringList texts;
  for (const CurrencyOptionEntity& option : options)
    texts << option.value + "=" + (option.balance ? QString::number(*option.balance) : "-");
  return texts.join(',');
}

// One line per state lets a whole run be compared as a list of texts. A draft is shown in full, so
// a step that loses or changes an earlier choice fails the comparison. "Completed" is what remains
// when no other alternative matched, so a new state needs its own branch above it.
QString describeTransfer(const TransferState& state) {
  const auto draftText = [](const QString& step, const TransferDraft& d) {
    // The first arg call fills %1 to %10 with texts; the amount is a number and goes into a second
    // call, which fills the one marker left, %11.
    return QString("%1(%2 %3:%4[%5] bal=%6 -> %7:%8[%9] to=%10 amount=%11)")
        .arg(step, d.transferType, d.sourceWallet, d.sourceCurrency, optionsText(d.sourceCurrencies),
             d.balance ? QString::number(*d.balance) : "-", d.destinationWallet, d.destinationCurrency,
             optionsText(d.destinationCurrencies), d.recipient)
        .arg(d.amount);
  };
  if (std::holds_alternative<TransferInitial>(state)) return "Initial";
  if (std::holds_alternative<TransferLoading>(state)) return "Loading";
  if (std::holds_alternative<TransferSubmitting>(state)) return "Submitting";
  if (const auto* e = std::get_if<TransferError>(&state)) return "Error(" + test::failureText(e->failure) + ")";
  if (const auto* o = std::get_if<TransferOptionsLoaded>(&state)) {
    QStringList ids;
    for (const TransferOptionEntity& option : o->options) ids << option.id;
    return QString("Options(%1; step %2)").arg(ids.join(',')).arg(o->step);
  }
  if (const auto* s = std::get_if<TransferSourceWalletStep>(&state)) return draftText("SourceWallet", s->draft);
  if (const auto* s = std::get_if<TransferSourceCurrencyStep>(&state)) return draftText("SourceCurrency", s->draft);
  if (const auto* s = std::get_if<TransferDestinationStep>(&state)) return draftText("Destination", s->draft);
  if (const auto* s = std::get_if<TransferDestinationCurrencyStep>(&state))
    return draftText("DestinationCurrency", s->draft);
  if (const auto* s = std::get_if<TransferDestinationReady>(&state)) return draftText("Ready", s->draft);
  if (const auto* s = std::get_if<TransferAmountStep>(&state)) return draftText("Amount", s->draft);
  return "Completed";
}

// Works like describeTransfer, with "Succeeded" as the remaining case.
QString describeWithdraw(const WithdrawState& state) {
  if (std::holds_alternative<WithdrawInitial>(state)) return "Initial";
  if (std::holds_alternative<WithdrawLoading>(state)) return "Loading";
  if (std::holds_alternative<WithdrawSubmitting>(state)) return "Submitting";
  if (const auto* e = std::get_if<WithdrawError>(&state)) return "Error(" + test::failureText(e->failure) + ")";
  if (const auto* t = std::get_if<WalletTypesLoaded>(&state))
    return QString("Types(%1; step %2)").arg(t->walletTypes.join(',')).arg(t->currentStep);
  if (const auto* c = std::get_if<WithdrawCurrencyStep>(&state))
    return QString("Currencies(%1: %2; step %3)").arg(c->walletType, optionsText(c->currencies)).arg(c->currentStep);
  if (const auto* m = std::get_if<WithdrawMethodStep>(&state))
    return QString("Methods(%1 %2; step %3)").arg(m->walletType, m->currency).arg(m->currentStep);
  if (const auto* d = std::get_if<WithdrawDetailsStep>(&state))
    return QString("Details(%1 %2 complete=%3)").arg(d->method.id).arg(d->amount).arg(d->isComplete);
  return "Succeeded";
}

// Since take empties the recorder, the result holds only the states that followed this event, and
// an empty list means that the holder ignored it.
template <class Holder, class Event>
QStringList drive(Holder& holder, test::StateRecorder<Holder>& states, Event event) {
  holder.add(std::move(event));
  states.waitIdle();
  return states.take();
}

}  // namespace

void WalletTransferTest::transferOptionsAndWallets() {
  // The transfer types: "types" must be a list of options with text ids and names.
  const QList<std::pair<Json, QString>> answers = {
      {types(Json::array()), "ok 0"},
      {types(Json::array({Json{{"id", "wallet"}, {"name", "Wallet"}}, Json{{"id", "client"}, {"name", "Client"}}})),
       "ok 2"},
      {Json{{"options", Json::array()}}, "Server: "},
      {Json::array(), "Server: "},
      {types(Json::array({Json{{"id", 7}, {"name", "Wallet"}}})), "Server: "},
      {types(Json{{"id", "wallet"}}), "Server: "}};
  // A fresh stack for each answer keeps the requests and answers of one case out of the next.
  for (const auto& [body, expected] : answers) {
    TransferStack s;
    s.backend.server.on("GET", kOptionsPath, Reply::json(body));
    const auto options = test::await(GetTransferOptionsUseCase(s.transfers).call(NoParams{}));
    const QString outcome = options ? QString("ok %1").arg(options->size()) : test::failureText(options);
    // Comparing the start is enough: "Server: " accepts that kind of failure with whatever message
    // follows.
    QVERIFY2(outcome.startsWith(expected), qPrintable(QString::fromStdString(body.dump()) + ": " + outcome));
  }
  {
    TransferStack s;
    s.backend.server.on("GET", kOptionsPath, Reply::json(types(Json::array({Json{{"id", 7}, {"name", "W"}}}))));
    const auto options = test::await(s.transfers->getTransferOptions());
    QVERIFY(!options && options.error().message().contains("id"));  // the parse error's text
  }
  // An unknown balance is not the same as a balance of 0.
  QVERIFY(!(CurrencyOptionEntity{"BTC", "BTC", std::nullopt, std::nullopt} ==
            CurrencyOptionEntity{"BTC", "BTC", std::nullopt, 0.0}));
  QCOMPARE(TransferOptionModel::fromJson(Json{{"id", "wallet"}, {"name", "Wallet"}}).toString(),
           QString("TransferOptionModel(id: wallet, name: Wallet)"));

  // Currencies and balances come from the user's wallets.
  TransferStack s;
  s.answerWallets();
  // The type is accepted in lower case. The result leaves out the FUTURES wallet but keeps BTC
  // with its balance of 0, which the withdrawal list would drop.
  const auto spot = test::await(GetTransferCurrenciesUseCase(s.transfers).call({"spot"}));
  QVERIFY(spot.has_value());
  QCOMPARE(optionsText(*spot), QString("USDT=12.5,BTC=0"));
  QCOMPARE(spot->first().label, QString("USDT"));
  // A valid type without wallets gives an empty list, not a failure.
  QCOMPARE(optionsText(*test::await(GetTransferCurrenciesUseCase(s.transfers).call({"ECO"}))), QString());
  // The currency is matched without regard to case, so "usdt" finds the FUTURES wallet's 99. A
  // currency the user does not hold, such as ETH below, has a balance of 0.
  QCOMPARE(*test::await(GetWalletBalanceUseCase(s.transfers).call({"FUTURES", "usdt"})), 99.0);
  QCOMPARE(*test::await(GetWalletBalanceUseCase(s.transfers).call({"SPOT", "ETH"})), 0.0);
  // Counted before the refused calls, so that the comparison at the end proves that none of them
  // asked for the wallets.
  const int walletRequests = s.backend.server.countTo(WalletRemoteDataSource::kPath);
  QCOMPARE(test::failureText(test::await(GetTransferCurrenciesUseCase(s.transfers).call({"SAVINGS"}))),
           QString("Validation: Invalid wallet type: SAVINGS"));
  QCOMPARE(test::failureText(test::await(GetWalletBalanceUseCase(s.transfers).call({"margin", "USDT"}))),
           QString("Validation: Invalid wallet type: margin"));
  QCOMPARE(test::failureText(test::await(CreateTransferUseCase(s.transfers).call({}))),
           test::failureText(notAvailableFailure("Transfer")));
  QCOMPARE(s.backend.server.countTo(WalletRemoteDataSource::kPath), walletRequests);
}

void WalletTransferTest::transferHolderSteps() {
  TransferStack s;
  s.answerWallets();
  s.backend.server.on("GET", kOptionsPath,
                      Reply::json(types(Json::array(
                          {Json{{"id", "wallet"}, {"name", "Wallet"}}, Json{{"id", "client"}, {"name", "Client"}}}))));
  auto bloc = s.transferBloc();
  test::StateRecorder<TransferBloc> states(*bloc, describeTransfer);

  // Steps out of turn are ignored.
  QCOMPARE(drive(*bloc, states, TransferTypeSelected{"wallet"}), QStringList());
  QCOMPARE(drive(*bloc, states, TransferInitialized{}), QStringList({"Loading", "Options(wallet,client; step 1)"}));
  QCOMPARE(drive(*bloc, states, SourceWalletSelected{"SPOT"}), QStringList());
  QCOMPARE(drive(*bloc, states, TransferSubmitted{}), QStringList());
  QCOMPARE(drive(*bloc, states, FetchBalanceRequested{}), QStringList());

  // Choosing a type needs no request, so no Loading appears; the draft starts with no wallets,
  // currencies or balance.
  QCOMPARE(drive(*bloc, states, TransferTypeSelected{"client"}),
           QStringList({"SourceWallet(client :[] bal=- -> :[] to= amount=0)"}));
  QCOMPARE(drive(*bloc, states, SourceWalletSelected{"SPOT"}),
           QStringList({"Loading", "SourceCurrency(client SPOT:[USDT=12.5,BTC=0] bal=- -> :[] to= amount=0)"}));
  // Choosing the currency does not fill in the balance: it stays "-" until FetchBalanceRequested
  // asks for it.
  QCOMPARE(drive(*bloc, states, SourceCurrencySelected{"USDT"}),
           QStringList({"Loading", "Destination(client SPOT:USDT[USDT=12.5,BTC=0] bal=- -> :[] to= amount=0)"}));
  // The balance arrives without a Loading state, and the step stays where it was; only bal
  // changes, from "-" to 12.5.
  QCOMPARE(drive(*bloc, states, FetchBalanceRequested{}),
           QStringList({"Destination(client SPOT:USDT[USDT=12.5,BTC=0] bal=12.5 -> :[] to= amount=0)"}));
  // The spaces around the recipient are trimmed before it enters the draft.
  QCOMPARE(drive(*bloc, states, RecipientChanged{" user@example.com "}).last(),
           QString("Destination(client SPOT:USDT[USDT=12.5,BTC=0] bal=12.5 -> :[] to=user@example.com amount=0)"));
  // A recipient alone is not enough to go on: no destination wallet or currency has been chosen
  // yet.
  QCOMPARE(drive(*bloc, states, ContinueToAmountRequested{}), QStringList());
  // The destination wallet brings its own currency list, here USDT=99 from FUTURES, while bal
  // remains the 12.5 of the source wallet.
  QCOMPARE(drive(*bloc, states, DestinationWalletSelected{"FUTURES"}).last(),
           QString("DestinationCurrency(client SPOT:USDT[USDT=12.5,BTC=0] bal=12.5 -> FUTURES:[USDT=99] "
                   "to=user@example.com amount=0)"));
  QCOMPARE(drive(*bloc, states, DestinationCurrencySelected{"USDT"}).last().left(6), QString("Ready("));
  // In the Ready state an amount is still ignored; the same event counts only after
  // ContinueToAmountRequested.
  QCOMPARE(drive(*bloc, states, TransferAmountChanged{5}), QStringList());
  QCOMPARE(drive(*bloc, states, ContinueToAmountRequested{}).last().left(7), QString("Amount("));
  QVERIFY(drive(*bloc, states, TransferAmountChanged{5}).last().endsWith("amount=5)"));
  // The count before and after submitting shows that the failure comes without any request to the
  // server.
  const int requests = s.backend.server.requests().size();
  QCOMPARE(drive(*bloc, states, TransferSubmitted{}),
           QStringList({"Submitting", "Error(" + test::failureText(notAvailableFailure("Transfer")) + ")"}));
  QCOMPARE(s.backend.server.requests().size(), requests);

  // A failed step shows its failure; initialising again from an error loads the types.
  QCOMPARE(drive(*bloc, states, TransferInitialized{}), QStringList({"Loading", "Options(wallet,client; step 1)"}));
  drive(*bloc, states, TransferTypeSelected{"wallet"});
  // This replaces the wallets answer set at the start, so the source currencies can no longer be
  // loaded.
  s.backend.server.on("GET", WalletRemoteDataSource::kPath, Reply::empty(500));
  QVERIFY(drive(*bloc, states, SourceWalletSelected{"SPOT"}).last().startsWith("Error(Server: "));

  // A recipient is only for transfers to another user.
  s.answerWallets();
  // A reset loads the transfer types again by itself, so the next selection needs no
  // TransferInitialized first.
  drive(*bloc, states, TransferReset{});
  drive(*bloc, states, TransferTypeSelected{"wallet"});
  drive(*bloc, states, SourceWalletSelected{"SPOT"});
  drive(*bloc, states, SourceCurrencySelected{"BTC"});
  // The holder is at the destination step, where the "client" transfer above accepted a recipient;
  // with "wallet" the event changes nothing.
  QCOMPARE(drive(*bloc, states, RecipientChanged{"someone"}), QStringList());
}

void WalletTransferTest::transferHolderLoadsOnce() {
  TransferStack s;
  s.backend.server.on("GET", kOptionsPath, Reply::json(types(Json::array({Json{{"id", "wallet"}, {"name", "W"}}}))));
  auto bloc = s.transferBloc();
  test::StateRecorder<TransferBloc> states(*bloc, describeTransfer);

  // The flag is set only by a load that succeeded: a second request during the first load starts another.
  bloc->add(TransferInitialized{});
  bloc->add(TransferInitialized{});
  states.waitIdle();
  // Two requests were sent, yet each state is recorded once: the second load adds nothing to the
  // list.
  QCOMPARE(states.take(), QStringList({"Loading", "Options(wallet; step 1)"}));
  QCOMPARE(s.backend.server.countTo(kOptionsPath), 2);
  // After a successful load a further initialisation is ignored, and the request count below stays
  // at 2.
  QCOMPARE(drive(*bloc, states, TransferInitialized{}), QStringList());
  QCOMPARE(s.backend.server.countTo(kOptionsPath), 2);

  // A reset clears the flag, which is why a third request goes out.
  QCOMPARE(drive(*bloc, states, TransferReset{}), QStringList({"Initial", "Loading", "Options(wallet; step 1)"}));
  QCOMPARE(s.backend.server.countTo(kOptionsPath), 3);

  // A failed load leaves the types to load again.
  s.backend.server.on("GET", kOptionsPath, Reply::json(Json::object()));
  drive(*bloc, states, TransferReset{});
  QVERIFY(states.states.isEmpty());
  s.backend.server.on("GET", kOptionsPath, Reply::json(types(Json::array())));
  // An empty list is still a successful load, shown with no ids.
  QCOMPARE(drive(*bloc, states, TransferInitialized{}), QStringList({"Loading", "Options(; step 1)"}));
}

void WalletTransferTest::withdrawCurrencies() {
  // The extra keys replace those of the base row: a label of "BTC - 12" overwrites "BTC", and a
  // balance key is added beside it.
  const auto option = [](const Json& extra) {
    Json row = Json{{"value", "BTC"}, {"label", "BTC"}};
    row.update(extra);
    return row;
  };
  // Balances of 0 or none are left out; a label piece that is no number fails the call.
  const QList<std::pair<Json, QString>> answers = {
      {Json{{"value", "BTC"}, {"label", "BTC - 0.5"}}, "BTC=0.5"},
      {Json{{"data", Json::array({option({{"label", "BTC - 12"}})})}}, "BTC=12"},
      {Json{{"data", "x"}, {"currencies", Json::array({option({{"balance", 2}})})}}, "BTC=2"},
      {Json::array({option(Json::object()), option({{"balance", 0}}), option({{"value", "ETH"}, {"balance", 0.0001}})}),
       "ETH=0.0001"},
      {Json::object(), ""},
      {Json(nullptr), ""},
      {Json::array({option({{"label", "BTC - abc"}})}), "Server: "},
      {Json::array({option({{"balance", "2"}})}), "Server: "}};
  // The rows above show where options are found: in a plain list, in "data" if that is a list,
  // else in "currencies", or as a single object. A balance comes from its own key as a number, so
  // the text "2" fails, or from the label: "BTC - 0.5" gives 0.5.
  for (const auto& [body, expected] : answers) {
    TransferStack s;
    s.backend.server.on("GET", kWithdrawPath, Reply::json(body));
    const auto currencies = test::await(GetWithdrawCurrenciesUseCase(s.withdrawals).call({"SPOT"}));
    const QString outcome = currencies ? optionsText(*currencies) : test::failureText(currencies);
    // Every text starts with an empty one, so the cases that expect nothing need the isEmpty
    // check; otherwise a failure text would pass for them.
    QVERIFY2(expected.isEmpty() ? outcome.isEmpty() : outcome.startsWith(expected),
             qPrintable(QString::fromStdString(body.dump()) + ": " + outcome));
    QCOMPARE(s.backend.server.requestsTo(kWithdrawPath).last().query.toString(),
             QString("action=withdraw&walletType=SPOT"));
  }
  TransferStack s;
  // Withdrawals are stricter than transfers, which accept "spot": here "spot" and "Futures" are
  // refused for their case alone, and before any request is sent.
  for (const QString type : {"spot", "Futures", "", "MARGIN"})
    QCOMPARE(test::failureText(test::await(GetWithdrawCurrenciesUseCase(s.withdrawals).call({type}))),
             "Validation: Invalid wallet type: " + type);
  QCOMPARE(s.backend.server.countTo(kWithdrawPath), 0);
  QCOMPARE(test::failureText(test::await(GetWithdrawMethodsUseCase(s.withdrawals).call({"SPOT", "BTC"}))),
           test::failureText(notAvailableFailure("Withdrawal methods")));
  QCOMPARE(test::failureText(test::await(SubmitWithdrawUseCase(s.withdrawals).call({}))),
           test::failureText(notAvailableFailure("Withdrawal")));
  // The offline check comes before sending: the call fails with a network failure, and the server
  // has still seen no request from this stack.
  s.network->connected = false;
  QCOMPARE(test::failureText(test::await(s.withdrawals->getWithdrawCurrencies("SPOT"))),
           QString("Network: No internet connection"));
  QCOMPARE(s.backend.server.requests().size(), 0);
}

void WalletTransferTest::withdrawHolderInitializes() {
  TransferStack s;
  const Json positive = Json::array({Json{{"value", "USDT"}, {"label", "USDT - 3"}}});
  QList<int> inFlight;
  s.backend.server.on("GET", kWithdrawPath, [&](const backend::RecordedRequest& request) {
    // Noted while the server handles the request, which is itself still open. A 1 therefore means
    // that no other was under way; types asked in parallel would give higher numbers.
    inFlight << s.backend.api->requestsInFlight();
    const QString type = request.query.queryItemValue("walletType");
    if (type == "FIAT") return Reply::empty(500);
    if (type == "ECO") return Reply::json(Json::array({Json{{"value", "ECO"}, {"label", "ECO - 0"}}}));
    return Reply::json(positive);
  });
  auto bloc = s.withdrawBloc();
  test::StateRecorder<WithdrawBloc> states(*bloc, describeWithdraw);
  // SPOT and FUTURES remain: FIAT failed with a 500 and ECO has a balance of 0. One failing type
  // does not spoil the load as long as another has something to withdraw.
  QCOMPARE(drive(*bloc, states, WithdrawInitialized{}), QStringList({"Loading", "Types(SPOT,FUTURES; step 1)"}));
  QStringList order;
  for (const backend::RecordedRequest& request : s.backend.server.requestsTo(kWithdrawPath))
    order << request.query.queryItemValue("walletType");
  QCOMPARE(order, QStringList({"FIAT", "SPOT", "ECO", "FUTURES"}));
  QCOMPARE(inFlight, QList<int>({1, 1, 1, 1}));  // each asked once the previous one answered

  // Nothing to withdraw anywhere: every type answered with no currency.
  s.backend.server.on("GET", kWithdrawPath, Reply::json(Json::array()));
  QCOMPARE(drive(*bloc, states, WithdrawReset{}),
           QStringList({"Initial", "Loading", "Error(Validation: No wallets with balance available for withdrawal)"}));
  // Four types for the first load and four more for the reset: a reset asks for all of them again.
  QCOMPARE(s.backend.server.countTo(kWithdrawPath), 8);

  // A server that cannot answer says nothing about the trader's balances: its
  // failure is shown, not "no balance".
  for (const QString& answered : {QString(), QString("FIAT")}) {
    s.backend.server.on("GET", kWithdrawPath, [answered](const backend::RecordedRequest& request) {
      if (request.query.queryItemValue("walletType") == answered) return Reply::json(Json::array());
      // The message in the body must reach the trader as the text of the server failure.
      return Reply::json(Json{{"message", "Service unavailable"}}, 500);
    });
    QCOMPARE(drive(*bloc, states, WithdrawReset{}),
             QStringList({"Initial", "Loading", "Error(Server: Service unavailable)"}));
  }
}

void WalletTransferTest::withdrawHolderSteps() {
  TransferStack s;
  // Only SPOT is scripted, so the other types get a 404 and drop out of the list of wallet types.
  s.answerWithdrawCurrencies({{"SPOT", Reply::json(Json::array({Json{{"value", "BTC"}, {"label", "BTC - 0.5"}}}))}});
  auto bloc = s.withdrawBloc();
  test::StateRecorder<WithdrawBloc> states(*bloc, describeWithdraw);
  QCOMPARE(drive(*bloc, states, WithdrawInitialized{}), QStringList({"Loading", "Types(SPOT; step 1)"}));
  // Out of turn: nothing happens.
  for (const WithdrawEvent& event : QList<WithdrawEvent>{
           WithdrawSubmitted{}, PreviousStepRequested{}, NextStepRequested{}, CurrencySelected{"BTC"},
           WithdrawAmountChanged{1}, CustomFieldChanged{"address", "x"}, WithdrawMethodSelected{{"m", "M", {}}}})
    QCOMPARE(drive(*bloc, states, event), QStringList());

  QCOMPARE(drive(*bloc, states, WalletTypeSelected{"SPOT"}),
           QStringList({"Loading", "Currencies(SPOT: BTC=0.5; step 2)"}));
  // Going back from the currencies returns to the wallet types, so the type has to be selected
  // again below.
  QCOMPARE(drive(*bloc, states, PreviousStepRequested{}), QStringList({"Loading", "Types(SPOT; step 1)"}));
  drive(*bloc, states, WalletTypeSelected{"SPOT"});
  // Choosing a currency leads straight to loading its methods, which fails as not available
  // without a request; the unchanged count shows this.
  const int requests = s.backend.server.requests().size();
  QCOMPARE(drive(*bloc, states, CurrencySelected{"BTC"}),
           QStringList({"Loading", "Error(" + test::failureText(notAvailableFailure("Withdrawal methods")) + ")"}));
  QCOMPARE(s.backend.server.requests().size(), requests);
  // A wallet type can still be chosen from the error state. ECO has no scripted answer, so its 404
  // becomes "Resource not found".
  QCOMPARE(drive(*bloc, states, WalletTypeSelected{"ECO"}).last(), QString("Error(Server: Resource not found)"));
  // A reset leaves the error behind and loads the wallet types from the start.
  QCOMPARE(drive(*bloc, states, WithdrawReset{}), QStringList({"Initial", "Loading", "Types(SPOT; step 1)"}));
}

/*
 * Drives the deposit side of the wallet from the HTTP answer up to the states a screen would see.
 * Each test builds its own DepositStack, scripts answers on its loopback server, and then either
 * awaits a repository or use case directly or sends events to a state holder. Holder tests turn
 * every recorded state into a short text through a describe function, so one list comparison
 * checks the states, their order and their content. ECO monitoring has no backend answer here, so
 * a source subclass opens a fake connection and the test publishes the verifications itself.
 */
#include "features/wallet/wallet_deposit_test.h"

#include <QTest>

#include "core/errors/repo_call.h"
#include "core/network/running_task.h"
#include "features/wallet/data/datasources/ai_investment_remote_data_source.h"
#include "features/wallet/data/datasources/deposit_currency_sources.h"
#include "features/wallet/data/datasources/fiat_deposit_sources.h"
#include "features/wallet/data/repositories/ai_investment_repository_impl.h"
#include "features/wallet/data/repositories/deposit_repositories_impl.h"
#include "features/wallet/data/repositories/fiat_deposit_repositories_impl.h"
#include "features/wallet/presentation/bloc/ai_investment_bloc.h"
#include "features/wallet/presentation/bloc/currency_price_bloc.h"
#include "features/wallet/presentation/bloc/deposit_bloc.h"
#include "features/wallet/presentation/bloc/eco_deposit_bloc.h"
#include "features/wallet/presentation/bloc/futures_deposit_bloc.h"
#include "features/wallet/presentation/bloc/spot_deposit_bloc.h"
#include "features/wallet/wallet_fixtures.h"
#include "support/failure_text.h"
#include "support/state_recorder.h"

using namespace qv;
using namespace qv::wallet;
using backend::Reply;

namespace {

const QString kCurrencyPath = QStringLiteral("/api/finance/currency");
const QString kPlansPath = AiInvestmentRemoteDataSourceImpl::kPlansPath;
// The same path serves the list of investments by GET and the creation of one by POST, so handlers
// and recorded requests for it have to be told apart by method.
const QString kLogPath = AiInvestmentRemoteDataSourceImpl::kInvestmentsPath;

// Gives the "Kind: message" form that the expected texts are written in, such as "Server: Internal
// server error". The kind is part of the text, so a failure of the wrong kind fails the comparison
// even when its message is right.
QString failureOf(const Failure& f) {
  return test::failureKindName(f.kind()) + ": " + f.message();
}

// Leaves out status, description, trending and durations on purpose of the defaults check:
// aiAnswersAndConversions reads a plan built here to see what the entity holds when those keys are
// absent. Adding one of them here would empty that check.
Json planJson(const std::string& id) {
  return Json{{"id", id},         {"title", "Plan " + id}, {"minAmount", 10},
              {"maxAmount", 100}, {"profitPercentage", 5}, {"invested", 0}};
}

// The fixed durationText "wire text" marks the fallback: it shows up in an entity only when no
// text could be made from the duration object. The plan defaults to null, which gives the title
// "Unknown Plan".
Json investmentJson(const Json& duration, const Json& plan = nullptr) {
  return Json{{"id", "i1"},
              {"userId", "u1"},
              {"planId", "p1"},
              {"durationId", "d1"},
              {"symbol", "USDT"},
              {"amount", 50},
              {"profit", 2.5},
              {"result", "WIN"},
              {"status", "ACTIVE"},
              {"type", "SPOT"},
              {"createdAt", "2024-01-02T03:04:05Z"},
              {"durationText", "wire text"},
              {"plan", plan},
              {"duration", duration}};
}

// The deposit currency answers, one handler per wallet type of the query.
void answerCurrencies(backend::LoopbackBackend& server, QHash<QString, Reply> byType) {
  // The handler outlives this call, so it captures the map by value; a reference to the parameter
  // would dangle by the time a request arrives. A wallet type without an entry gets an empty 404.
  // Tests call this function again to change the answers, and each call brings a whole new map, so
  // types left out of it no longer have an answer.
  server.on("GET", kCurrencyPath, [byType](const backend::RecordedRequest& request) {
    return byType.value(request.query.queryItemValue("walletType"), Reply::empty(404));
  });
}

// One backend with a repository of each deposit kind on top of it. Members are built in the order
// declared, and the repositories take backend.api, so backend has to stay first; it is then also
// the last to be destroyed.
struct DepositStack {
  test::BackendFixture backend;
  std::shared_ptr<test::SwitchableNetworkInfo> network = std::make_shared<test::SwitchableNetworkInfo>();
  std::shared_ptr<SpotDepositRepositoryImpl> spot =
      std::make_shared<SpotDepositRepositoryImpl>(std::make_shared<SpotDepositRemoteDataSourceImpl>(backend.api));
  std::shared_ptr<EcoDepositRepositoryImpl> eco = std::make_shared<EcoDepositRepositoryImpl>(
      std::make_shared<EcoDepositRemoteDataSourceImpl>(backend.api), network);
  std::shared_ptr<FuturesDepositRepositoryImpl> futures = std::make_shared<FuturesDepositRepositoryImpl>(
      std::make_shared<FuturesDepositRemoteDataSourceImpl>(backend.api), network);
  std::shared_ptr<DepositRepositoryImpl> fiat =
      std::make_shared<DepositRepositoryImpl>(std::make_shared<DepositRemoteDataSourceImpl>(backend.api), network);
  std::shared_ptr<CurrencyPriceRepositoryImpl> prices =
      std::make_shared<CurrencyPriceRepositoryImpl>(std::make_shared<CurrencyPriceRemoteDataSourceImpl>(backend.api));

  // A destructor's body runs before its members are destroyed, so this wait happens while the
  // server and the api still exist. Without it a request still under way could finish against
  // objects already gone.
  ~DepositStack() {
    test::waitUntil([this] { return backend.api->requestsInFlight() == 0; });
  }
};

// An ECO source whose monitor opens at once: the test publishes its results.
class FakeConnection : public EcoMonitoringConnection {
 public:
  // Only records the call, so a test can tell whether the source let go of the connection.
  void closeSink() override { closed = true; }
  bool closed = false;
};

class MonitoredEcoSource : public EcoDepositRemoteDataSourceImpl {
 public:
  using EcoDepositRemoteDataSourceImpl::EcoDepositRemoteDataSourceImpl;
  // Every start makes a new connection and a new stream and overwrites the members, so a test that
  // wants to look at an earlier monitor must keep its own pointer to it before starting the next.
  QCoro::Task<std::shared_ptr<EcoVerificationStream>> startMonitoring(EcoMonitoredDeposit) override {
    connection = std::make_shared<FakeConnection>();
    stream = std::make_shared<EcoVerificationStream>();
    // Hands the pair to the base class, whose stop and close handling then works on the fakes as
    // it would on a real monitor. The tests rely on this when they expect closed to be set.
    attachMonitoring(connection, stream);
    // Returns a separate copy of the pointer, so the member keeps its share. The tests publish
    // through that member afterwards, and ecoRepositoryKeepsOneMonitor counts the shares.
    co_return std::shared_ptr<EcoVerificationStream>(stream);
  }
  // Notes the address instead of sending a request, so the list shows which addresses were
  // unlocked and in what order. The co_return is what makes this body a coroutine, as the return
  // type requires.
  QCoro::Task<void> unlockAddress(QString address) override {
    unlocked << address;
    co_return;
  }
  std::shared_ptr<FakeConnection> connection;
  std::shared_ptr<EcoVerificationStream> stream;
  QStringList unlocked;
};

QString describeAi(const AiInvestmentState& state) {
  if (std::holds_alternative<AiInvestmentInitial>(state)) return "Initial";
  if (std::holds_alternative<AiInvestmentLoading>(state)) return "Loading";
  if (const auto* e = std::get_if<AiInvestmentError>(&state)) return "Error(" + failureOf(e->failure) + ")";
  if (const auto* p = std::get_if<AiInvestmentPlansLoaded>(&state)) return QString("Plans(%1)").arg(p->plans.size());
  // The four alternatives above have returned by now, so the dashboard is what remains; std::get
  // would throw for anything else. A missing duration text is written as "-", which keeps it apart
  // from an empty one.
  const auto& d = std::get<AiInvestmentDashboardState>(state);
  QStringList investments;
  for (const AiInvestmentEntity& i : d.investments) investments << i.title + "/" + i.durationText.value_or("-");
  return QString("Dashboard(%1 plans; %2)").arg(d.plans.size()).arg(investments.join(','));
}

QString describeSpot(const SpotDepositState& state) {
  if (std::holds_alternative<SpotDepositInitial>(state)) return "Initial";
  if (std::holds_alternative<SpotDepositLoading>(state)) return "Loading";
  if (const auto* e = std::get_if<SpotDepositError>(&state)) return "Error(" + failureOf(e->failure) + ")";
  if (const auto* c = std::get_if<SpotCurrenciesLoaded>(&state)) {
    QStringList codes;
    for (const SpotCurrencyEntity& currency : c->currencies) codes << currency.value;
    return "Loaded(" + codes.join(',') + ")";
  }
  // States that no test here expects share this text, so meeting one fails the list comparison
  // instead of passing unseen.
  return "Other";
}

// Unlike the spot text, this one includes the loading message and the step an error belongs to.
// That lets the tests tell a failed "currencies" step from a failed "address" or "monitoring"
// step, even where the failures look alike.
QString describeFutures(const FuturesDepositState& state) {
  if (std::holds_alternative<FuturesDepositInitial>(state)) return "Initial";
  if (const auto* l = std::get_if<FuturesDepositLoading>(&state)) return "Loading(" + l->message + ")";
  if (const auto* e = std::get_if<FuturesDepositError>(&state))
    return "Error(" + e->step + ": " + failureOf(e->failure) + ")";
  // Currencies and tokens are both lists of EcoTokenEntity, so they share this text and only the
  // word around it tells the two states apart.
  const auto tokensText = [](const QList<EcoTokenEntity>& tokens) {
    QStringList codes;
    for (const EcoTokenEntity& token : tokens) codes << token.currency;
    return codes.join(',');
  };
  if (const auto* c = std::get_if<FuturesDepositCurrenciesLoaded>(&state))
    return "Currencies(" + tokensText(c->currencies) + ")";
  if (const auto* t = std::get_if<FuturesDepositTokensLoaded>(&state)) return "Tokens(" + tokensText(t->tokens) + ")";
  return "Other";
}

QString describeEco(const EcoDepositState& state) {
  if (std::holds_alternative<EcoDepositInitial>(state)) return "Initial";
  if (const auto* l = std::get_if<EcoDepositLoading>(&state)) return "Loading(" + l->message + ")";
  if (const auto* e = std::get_if<EcoDepositError>(&state))
    return "Error(" + e->context + ": " + failureOf(e->failure) + ")";
  if (const auto* c = std::get_if<EcoCurrenciesLoaded>(&state)) return "Currencies(" + c->currencies.join(',') + ")";
  if (const auto* m = std::get_if<EcoDepositMonitoring>(&state)) return "Monitoring(" + m->deposit.address + ")";
  // QString::arg writes the amount in its shortest form, so 12.5 reads "12.5" and a zero amount
  // reads "0" without decimals.
  if (const auto* v = std::get_if<EcoDepositVerified>(&state)) return QString("Verified(%1)").arg(v->amount);
  return "Other";
}

// The outcome of one use case call over `repository`.
template <class UseCaseType, class Repository, class Params>
QString outcomeOf(std::shared_ptr<Repository> repository, Params params) {
  // The use case is a local that the running task may still refer to, so the task is awaited to
  // its end within this function. Returning the task itself would let it outlive the use case.
  UseCaseType useCase(std::move(repository));
  return test::failureText(test::await(useCase.call(std::move(params))));
}

// Sends one event and returns only the states it led to: it waits until the holder is idle and
// then takes what was recorded. Since the states are taken out each time, consecutive calls do not
// see each other's states, and an event that changes nothing gives an empty list.
template <class Holder, class Event>
QStringList run(Holder& holder, test::StateRecorder<Holder>& states, Event event) {
  holder.add(std::move(event));
  states.waitIdle();
  return states.take();
}

}  // namespace

void WalletDepositTest::aiAnswersAndConversions() {
  // The plans answer: a list, or its "data"; an odd or unreadable answer gives none.
  Json untitled = planJson("p2");
  untitled.erase("title");
  // One bad plan empties the whole answer: p1 is complete, but beside the untitled p2 the count is
  // 0, not 1. A "data" that is null or a number also counts as no plans, while a "data" list of
  // two gives 2.
  const QList<std::pair<Json, int>> answers = {{Json{{"data", nullptr}}, 0},
                                               {Json::object(), 0},
                                               {Json::array({planJson("p1"), untitled}), 0},
                                               {Json("text"), 0},
                                               {Json{{"data", 3}}, 0},
                                               {Json::array({planJson("p1")}), 1},
                                               {Json{{"data", Json::array({planJson("p1"), planJson("p2")})}}, 2}};
  for (const auto& [body, count] : answers) {
    // A new stack for every row keeps one row's handler and requests out of the next.
    DepositStack s;
    s.backend.server.on("GET", kPlansPath, Reply::json(body));
    AiInvestmentRepositoryImpl repository(std::make_shared<AiInvestmentRemoteDataSourceImpl>(s.backend.api), s.network);
    const auto plans = test::await(repository.getAiInvestmentPlans());
    // The call must succeed even for the odd bodies: here they mean an empty list, not a failure.
    // A refused request is different, as aiHolderRefreshesCreatesAndReportsFailures shows with its
    // 500.
    QVERIFY2(plans.has_value(), body.dump().c_str());
    QCOMPARE(plans->size(), count);
  }

  Json inactive = planJson("p1");
  // The status arrives as a boolean but the entity holds a word: false becomes "INACTIVE", and a
  // plan without the key counts as "ACTIVE".
  inactive["status"] = false;
  QCOMPARE(AiInvestmentPlanModel::fromJson(inactive).toEntity().status, QString("INACTIVE"));
  const AiInvestmentPlanEntity plain = AiInvestmentPlanModel::fromJson(planJson("p1")).toEntity();
  QCOMPARE(plain.status, QString("ACTIVE"));
  QCOMPARE(plain.description, QString());
  QVERIFY(!plain.trending && plain.durations.isEmpty());

  // Durations written out, plan titles, and a duration that is not whole.
  const QList<std::tuple<Json, Json, QString, QString>> investments = {
      {Json{{"duration", 1}, {"timeframe", "Day"}}, Json{{"title", "Alpha"}}, "Alpha", "1 Day"},
      {Json{{"duration", 3}, {"timeframe", "WEEK"}}, nullptr, "Unknown Plan", "3 Weeks"},
      {Json{{"duration", 2}, {"timeframe", "Quarter"}}, Json{{"title", 7}}, "Unknown Plan", "2 Quarter"},
      {Json{{"duration", 1}, {"timeframe", "hour"}}, Json::object(), "Unknown Plan", "1 Hour"},
      {Json{{"duration", 6}, {"timeframe", "month"}}, nullptr, "Unknown Plan", "6 Months"},
      {Json{{"duration", 2}}, nullptr, "Unknown Plan", "wire text"},
      {nullptr, nullptr, "Unknown Plan", "wire text"}};
  // Known timeframes match in any case and take a plural from the count: 3 with "WEEK" gives "3
  // Weeks", 1 with "hour" gives "1 Hour". An unknown one is kept as written without a plural, as
  // in "2 Quarter". Without a timeframe or a duration the durationText of the record is used. A
  // title that is a number, missing or part of a null plan becomes "Unknown Plan".
  for (const auto& [duration, plan, title, text] : investments) {
    const AiInvestmentEntity entity = AiInvestmentModel::fromJson(investmentJson(duration, plan)).toEntity();
    QCOMPARE(entity.title, title);
    QCOMPARE(entity.durationText.value_or("-"), text);
  }
  // Reading 1.5 has to succeed here, outside the check below; the error belongs to toEntity, when
  // the duration is turned into text.
  const AiInvestmentModel fractional =
      AiInvestmentModel::fromJson(investmentJson(Json{{"duration", 1.5}, {"timeframe", "Day"}}));
  QVERIFY_THROWS_EXCEPTION(json::TypeError, fractional.toEntity());

  // Written records read back equal.
  Json full = planJson("p1");
  full["durations"] = Json::array({Json{{"id", "d1"}, {"duration", 7}, {"timeframe", "DAY"}}});
  full["createdAt"] = "2024-01-02T03:04:05.000Z";
  const AiInvestmentPlanModel model = AiInvestmentPlanModel::fromJson(full);
  // Compares models, not texts: a model written out and read again must equal itself. The plan
  // carries a duration entry and a creation time so that these take part in the round trip as
  // well.
  QCOMPARE(AiInvestmentPlanModel::fromJson(model.toJson()), model);
  const AiInvestmentModel investment = AiInvestmentModel::fromJson(investmentJson(Json{{"duration", 1}}));
  QCOMPARE(AiInvestmentModel::fromJson(investment.toJson()), investment);
}

void WalletDepositTest::aiHolderRefreshesCreatesAndReportsFailures() {
  DepositStack s;
  auto& server = s.backend.server;
  server.on("GET", kPlansPath, Reply::json(Json{{"data", Json::array({planJson("p1")})}}));
  server.on(
      "GET", kLogPath,
      Reply::json(Json::array({investmentJson(Json{{"duration", 1}, {"timeframe", "Day"}}, Json{{"title", "A"}})})));
  // With neither duration nor plan, this record would read "Unknown Plan/wire text" in a
  // dashboard. The list served by GET reads "A/1 Day", so the state expected after the creation
  // shows which of the two answers is displayed.
  Json created = investmentJson(nullptr);
  server.on("POST", kLogPath, Reply::json(Json{{"data", created}}));
  const auto repository = std::make_shared<AiInvestmentRepositoryImpl>(
      std::make_shared<AiInvestmentRemoteDataSourceImpl>(s.backend.api), s.network);
  auto bloc = makeStateHolder<AiInvestmentBloc>(std::make_shared<GetAiInvestmentPlansUseCase>(repository),
                                                std::make_shared<GetUserAiInvestmentsUseCase>(repository),
                                                std::make_shared<CreateAiInvestmentUseCase>(repository));
  test::StateRecorder<AiInvestmentBloc> states(*bloc, describeAi);

  QCOMPARE(run(*bloc, states, AiInvestmentRefreshRequested{}), QStringList({"Loading", "Dashboard(1 plans; A/1 Day)"}));
  QCOMPARE(run(*bloc, states, AiInvestmentCreateRequested{{"p1", "d1", 50, "USDT"}}),
           QStringList({"Loading", "Dashboard(1 plans; A/1 Day)"}));
  // The path has recorded GET requests too, so the loop filters by method and ends up with the
  // last POST.
  Json sent;
  for (const backend::RecordedRequest& request : server.requestsTo(kLogPath))
    if (request.method == "POST") sent = request.json();
  // Comparing the dumped text fixes more than the values: the keys must come in this order, and
  // the amount given as 50 must be sent as the floating-point 50.0.
  QCOMPARE(QString::fromStdString(sent.dump()),
           QString(R"({"planId":"p1","durationId":"d1","amount":50.0,"symbol":"USDT"})"));
  QCOMPARE(run(*bloc, states, AiInvestmentResetRequested{}), QStringList({"Initial"}));
  // Loading the plans alone ends in a plans state, not a dashboard. The reset before it makes sure
  // that these plans come from this request, which the next step then builds on.
  QCOMPARE(run(*bloc, states, AiInvestmentPlansLoadRequested{}), QStringList({"Loading", "Plans(1)"}));
  // The investments alone keep the plans last shown.
  QCOMPARE(run(*bloc, states, AiInvestmentUserInvestmentsLoadRequested{}),
           QStringList({"Loading", "Dashboard(1 plans; A/1 Day)"}));

  // A duration that is not whole fails the conversion.
  server.on("GET", kLogPath, Reply::json(Json::array({investmentJson(Json{{"duration", 1.5}, {"timeframe", "Day"}})})));
  const QStringList fractional = run(*bloc, states, AiInvestmentRefreshRequested{});
  // The size is checked first because the next line reads the second entry. Only the start of that
  // entry is compared, as the rest is the text of the conversion error.
  QCOMPARE(fractional.size(), 2);
  QVERIFY2(fractional[1].startsWith("Error(Unknown: "), qPrintable(fractional[1]));
  // A refused request is a failure, not an empty list.
  server.on("GET", kPlansPath, Reply::empty(500));
  QCOMPARE(run(*bloc, states, AiInvestmentRefreshRequested{}),
           QStringList({"Loading", "Error(Server: Internal server error)"}));
  // The message in the body becomes the failure's message, and the 400 is reported as Unknown,
  // where the empty 500 above was a Server failure with a standard text.
  server.on("POST", kLogPath, Reply::json(Json{{"message", "Amount below minimum"}}, 400));
  QCOMPARE(run(*bloc, states, AiInvestmentCreateRequested{{"p1", "d1", 1, "USDT"}}),
           QStringList({"Loading", "Error(Unknown: Amount below minimum)"}));
}

void WalletDepositTest::depositRecords() {
  const Json spot{{"value", "BTC"}, {"label", "Bitcoin"}};
  // The icon may be missing from a spot currency, which leaves it unset. The extra parentheses
  // around the braced value are needed because the preprocessor would otherwise split the macro's
  // arguments at its commas.
  QCOMPARE(SpotCurrencyModel::fromJson(spot).toEntity(), (SpotCurrencyEntity{"BTC", "Bitcoin", std::nullopt}));
  QVERIFY_THROWS_EXCEPTION(json::TypeError, SpotCurrencyModel::fromJson(Json{{"value", "BTC"}, {"label", nullptr}}));
  // The same record that is valid for spot is refused here, because a futures currency must have
  // an icon.
  QVERIFY_THROWS_EXCEPTION(json::TypeError, FuturesCurrencyModel::fromJson(spot));
  const Json futures{{"value", "BTC"}, {"label", "Bitcoin"}, {"icon", "/b.png"}};
  QCOMPARE(QString::fromStdString(FuturesCurrencyModel::fromJson(futures).toJson().dump()),
           QString::fromStdString(futures.dump()));
  QCOMPARE(SpotCurrencyModel::fromJson(spot).toString(),
           QString("SpotCurrencyModel(value: BTC, label: Bitcoin, icon: null)"));

  // Success is an exact match with "200" or "COMPLETED". Case matters, so "completed" is not a
  // success; ecoHolderLoadsAndMonitors depends on this when it publishes the lower-case word and
  // expects a failure.
  for (const auto& [status, successful] : QList<std::pair<QString, bool>>{
           {"200", true}, {"COMPLETED", true}, {"completed", false}, {"PENDING", false}, {"", false}})
    QCOMPARE((EcoDepositVerificationEntity{status, "m"}).isSuccessful(), successful);
}

void WalletDepositTest::depositSourcesOverTheBackend() {
  // The outcome is either the codes joined by commas or the beginning of the failure text.
  struct Case {
    const char* type;
    Reply reply;
    QString outcome;
  };
  // Several causes share this one message: a 204, a 503, an entry that is not an object and a body
  // that is not a list. An empty list and a list without a usable code have messages of their own.
  const QString ecoFailed = "Server: Exception: Failed to load ECO currencies. Please try again later.";
  // For ECO the "value" key wins over "currency": an entry with BTC and X gives BTC, and an entry
  // with only "currency" gives USDT. The two entries with empty codes are dropped, which leaves
  // nothing valid. FUTURES codes are put in upper case, so "btc" comes out as "BTC". SPOT takes a
  // bare list only, so a list inside "data" is a failure.
  const QList<Case> cases = {
      {"ECO", Reply::json(Json::array()), "Server: Exception: No ECO currencies are currently available for deposits"},
      {"ECO", Reply::json(Json::array({Json{{"value", ""}}, Json{{"currency", ""}}})),
       "Server: Exception: No valid ECO currencies found. Please contact support."},
      {"ECO", Reply::json(Json::array({Json{{"currency", "USDT"}}, Json{{"value", "BTC"}, {"currency", "X"}}})),
       "USDT,BTC"},
      {"ECO", Reply::empty(204), ecoFailed},
      {"ECO", Reply::empty(503), ecoFailed},
      {"ECO", Reply::json(Json::array({1})), ecoFailed},
      {"ECO", Reply::json(Json{{"items", Json::array()}}), ecoFailed},
      {"FUTURES", Reply::json(Json::array({Json{{"value", "btc"}, {"label", "Bitcoin"}, {"icon", "x"}}})), "BTC"},
      {"FUTURES", Reply::empty(204), "Server: Exception: Failed to fetch FUTURES currencies: 204"},
      {"FUTURES", Reply::empty(500), "Server: Exception: Failed to fetch FUTURES currencies: Internal server error"},
      {"SPOT", Reply::json(Json::array({Json{{"value", "ETH"}, {"label", "Ether"}, {"icon", "/e.png"}}})), "ETH"},
      {"SPOT", Reply::empty(404), "Server: Resource not found"},
      {"SPOT", Reply::json(Json{{"data", Json::array()}}), "Server: "}};
  for (const Case& c : cases) {
    DepositStack s;
    answerCurrencies(s.backend.server, {{c.type, c.reply}});
    QString outcome;
    // Each repository returns a different element type, so each branch reduces its own result to
    // the common text before the single check below.
    if (QString(c.type) == "ECO") {
      const auto codes = test::await(s.eco->getEcoCurrencies());
      outcome = codes ? codes->join(',') : failureOf(codes.error());
    } else if (QString(c.type) == "FUTURES") {
      const auto tokens = test::await(s.futures->getFuturesCurrencies());
      QStringList codes;
      if (tokens)
        for (const EcoTokenEntity& token : *tokens) codes << token.currency;
      outcome = tokens ? codes.join(',') : failureOf(tokens.error());
    } else {
      const auto currencies = test::await(s.spot->getSpotCurrencies());
      QStringList codes;
      if (currencies)
        for (const SpotCurrencyEntity& currency : *currencies) codes << currency.value;
      outcome = currencies ? codes.join(',') : failureOf(currencies.error());
    }
    // Only the start has to match, which lets the last SPOT row fix the kind of failure and leave
    // its message open.
    QVERIFY2(outcome.startsWith(c.outcome), qPrintable(QString(c.type) + ": " + outcome));
    // The query is written into the path.
    const auto request = s.backend.server.requestsTo(kCurrencyPath).last();
    // Comparing the whole query string also fixes the order of its two parameters. Taking last()
    // is possible because the awaited call has sent at least one request.
    QCOMPARE(request.query.toString(), QString("action=deposit&walletType=") + c.type);
  }

  // A futures token is made from the code alone: the currency is put in upper case while the name
  // keeps the spelling given, and the icon path, limits and contract type are filled with
  // defaults.
  const EcoTokenEntity btc = futuresToken("btc");
  QCOMPARE(btc.currency, QString("BTC"));
  QCOMPARE(btc.name, QString("btc"));
  QCOMPARE(btc.icon, QString("/img/crypto/btc.webp"));
  QCOMPARE(btc.type, QString("FUTURES"));
  QCOMPARE(btc.contractType, QString("UNKNOWN"));
  QCOMPARE(btc.limits, (EcoLimitsEntity{{0, 999999999}, {0, 999999999}}));
  QVERIFY(btc.status && !btc.chain);
}

void WalletDepositTest::spotTimeoutIsANetworkFailure() {
  DepositStack s;
  answerCurrencies(s.backend.server, {{"SPOT", Reply::json(Json::array()).after(120'000)}});
  // The task has to run beside the test, since the test itself moves the clock; awaiting it here
  // would block before any time could pass.
  test::RunningTask<Result<QList<SpotCurrencyEntity>>> currencies(s.spot->getSpotCurrencies());
  // The clock moves only after the request has reached the server, so the time that passes counts
  // against a request that is really waiting.
  QVERIFY(s.backend.server.waitForRequests(1, 5000, kCurrencyPath));
  // The reply is held back for 120'000 while the clock advances by 1'000 at a time up to 70'000,
  // so a result within that bound comes from the timeout and not from the empty list.
  QVERIFY(currencies.advanceUntil(s.backend.clock, 1'000, 70'000));
  QCOMPARE(test::failureText(*currencies.value()), QString("Network: Connection timeout"));
}

void WalletDepositTest::undefinedCallsAnswerNotAvailable() {
  DepositStack s;
  // The calls run while this list is being built, so by the loop below every outcome is already
  // known. The first text of each pair is the operation name that the failure message must be made
  // from.
  const QList<std::pair<QString, QString>> outcomes = {
      {"SPOT deposit networks", outcomeOf<GetSpotNetworksUseCase>(s.spot, GetSpotNetworksParams{"BTC"})},
      {"SPOT deposit addresses",
       outcomeOf<GenerateSpotDepositAddressUseCase>(s.spot, GenerateSpotDepositAddressParams{"BTC", "BTC"})},
      {"SPOT deposit submission",
       outcomeOf<CreateSpotDepositUseCase>(s.spot, CreateSpotDepositParams{"BTC", "BTC", "0x1"})},
      {"SPOT deposit verification", outcomeOf<VerifySpotDepositUseCase>(s.spot, VerifySpotDepositParams{"t1"})},
      {"ECO deposit tokens", outcomeOf<GetEcoTokensUseCase>(s.eco, GetEcoTokensParams{"BTC"})},
      {"ECO deposit addresses",
       outcomeOf<GenerateEcoAddressUseCase>(s.eco, GenerateEcoAddressParams{"BTC", "ETH", "PERMIT"})},
      {"FUTURES deposit addresses",
       outcomeOf<GenerateFuturesAddressUseCase>(s.futures, GenerateFuturesAddressParams{"BTC", "ETH"})},
      {"Deposit methods", outcomeOf<GetDepositMethodsUseCase>(s.fiat, GetDepositMethodsParams{"USD"})},
      {"Fiat deposit", outcomeOf<CreateFiatDepositUseCase>(s.fiat, CreateFiatDepositParams{"m1", 10, "USD"})},
      {"Stripe payment intent",
       outcomeOf<CreateStripePaymentIntentUseCase>(s.fiat, CreateStripePaymentIntentParams{10, "USD"})},
      {"Stripe payment verification", outcomeOf<VerifyStripePaymentUseCase>(s.fiat, VerifyStripePaymentParams{"pi"})},
      {"PayPal order", outcomeOf<CreatePayPalOrderUseCase>(s.fiat, CreatePayPalOrderParams{10, "USD"})},
      {"PayPal payment verification", outcomeOf<VerifyPayPalPaymentUseCase>(s.fiat, VerifyPayPalPaymentParams{"o1"})},
      {"Currency price", outcomeOf<GetCurrencyPriceUseCase>(s.prices, GetCurrencyPriceParams{"BTC"})},
  };
  // The expected message comes from notAvailableFailure itself, so the test fixes the operation
  // name and the Unknown kind without repeating the wording.
  for (const auto& [operation, outcome] : outcomes)
    QCOMPARE(outcome, "Unknown: " + notAvailableFailure(operation).message());
  // None of the calls above may reach the server: they fail before a request is sent.
  QCOMPARE(s.backend.server.requests().size(), 0);
}

void WalletDepositTest::spotAndFuturesHolders() {
  DepositStack s;
  // The lower-case "usdt" separates the two kinds: spot shows it as received, futures shows
  // "USDT". Both are served the same list, so the difference comes from the client.
  const Json currencies = Json::array({Json{{"value", "BTC"}, {"label", "Bitcoin"}, {"icon", "b"}},
                                       Json{{"value", "usdt"}, {"label", "Tether"}, {"icon", "t"}}});
  answerCurrencies(s.backend.server, {{"SPOT", Reply::json(currencies)}, {"FUTURES", Reply::json(currencies)}});

  auto spot = makeStateHolder<SpotDepositBloc>(SpotDepositUseCases{
      std::make_shared<GetSpotCurrenciesUseCase>(s.spot), std::make_shared<GetSpotNetworksUseCase>(s.spot),
      std::make_shared<GenerateSpotDepositAddressUseCase>(s.spot), std::make_shared<CreateSpotDepositUseCase>(s.spot),
      std::make_shared<VerifySpotDepositUseCase>(s.spot)});
  test::StateRecorder<SpotDepositBloc> spotStates(*spot, describeSpot);
  QCOMPARE(run(*spot, spotStates, SpotCurrenciesRequested{}), QStringList({"Loading", "Loaded(BTC,usdt)"}));
  // Asking again gives Loading and the list once more, so a repeated load is neither skipped nor
  // merged with the first.
  QCOMPARE(run(*spot, spotStates, SpotCurrenciesRequested{}), QStringList({"Loading", "Loaded(BTC,usdt)"}));
  QCOMPARE(run(*spot, spotStates, SpotNetworksRequested{{"BTC"}}),
           QStringList({"Loading", "Error(Unknown: " + notAvailableFailure("SPOT deposit networks").message() + ")"}));
  QCOMPARE(run(*spot, spotStates, SpotDepositReset{}), QStringList({"Initial"}));
  // The holder is already in its initial state, and a reset to an equal state emits nothing.
  QCOMPARE(run(*spot, spotStates, SpotDepositReset{}), QStringList());
  // The request fails as not available, so the two states are the loading and the error. This also
  // moves the holder away from Initial, without which the stop on the next line would have nothing
  // to emit.
  QCOMPARE(run(*spot, spotStates, SpotDepositAddressRequested{{"BTC", "BTC"}}).size(), 2);
  QCOMPARE(run(*spot, spotStates, SpotDepositVerificationStopped{}), QStringList({"Initial"}));

  auto futures = makeStateHolder<FuturesDepositBloc>(FuturesDepositUseCases{
      std::make_shared<GetFuturesCurrenciesUseCase>(s.futures), std::make_shared<GetFuturesTokensUseCase>(s.futures),
      std::make_shared<GenerateFuturesAddressUseCase>(s.futures)});
  test::StateRecorder<FuturesDepositBloc> futuresStates(*futures, describeFutures);
  // A retry from the initial state loads the currencies.
  QCOMPARE(run(*futures, futuresStates, FuturesDepositRetryRequested{}),
           QStringList({"Loading(Loading FUTURES currencies...)", "Currencies(BTC,USDT)"}));
  // The requested "Usdt" finds the token listed as "USDT", so the spelling's case does not matter
  // in the lookup.
  QCOMPARE(run(*futures, futuresStates, FuturesDepositTokensRequested{{"Usdt"}}),
           QStringList({"Loading(Loading tokens...)", "Tokens(USDT)"}));
  const QStringList address = run(*futures, futuresStates, FuturesDepositAddressRequested{{"USDT", "TRC20"}});
  // QStringList::value gives an empty string for an index out of range, so too short a list fails
  // these checks instead of reading past its end.
  QCOMPARE(address.value(0), QString("Loading(Generating FUTURES address...)"));
  QVERIFY2(address.value(1).startsWith("Error(address: Unknown: FUTURES deposit addresses is not available"),
           qPrintable(address.value(1)));
  // A retry after a failed address step starts again from the currencies.
  QCOMPARE(run(*futures, futuresStates, FuturesDepositRetryRequested{}),
           QStringList({"Loading(Loading FUTURES currencies...)", "Currencies(BTC,USDT)"}));
  // Completion emits no state of its own here; the holder stays with the currencies it has just
  // loaded.
  QCOMPARE(run(*futures, futuresStates, FuturesDepositCompletionRequested{}), QStringList());
  QVERIFY(run(*futures, futuresStates, FuturesDepositMonitoringStarted{}).last().startsWith("Error(monitoring: "));
  QCOMPARE(run(*futures, futuresStates, FuturesDepositReset{}), QStringList({"Initial"}));
  // Replaces the earlier answers. An empty futures list is a failure in the currencies step, not
  // an empty currencies state.
  answerCurrencies(s.backend.server, {{"FUTURES", Reply::json(Json::array())}});
  QCOMPARE(run(*futures, futuresStates, FuturesDepositCurrenciesRequested{}),
           QStringList({"Loading(Loading FUTURES currencies...)",
                        "Error(currencies: Server: No FUTURES currencies available)"}));
}

void WalletDepositTest::ecoHolderLoadsAndMonitors() {
  DepositStack s;
  answerCurrencies(s.backend.server, {{"ECO", Reply::empty(503)}});
  // The test keeps the source as its own concrete type, because it publishes on the stream and
  // reads connection and unlocked, none of which the repository offers.
  const auto source = std::make_shared<MonitoredEcoSource>(s.backend.api);
  const auto repository = std::make_shared<EcoDepositRepositoryImpl>(source, s.network);
  // Takes the repository through its interface, so the same builder serves the monitored source
  // and the plain one at the end. The holder gets the repository itself besides the three use
  // cases.
  const auto makeBloc = [&](std::shared_ptr<EcoDepositRepository> repo) {
    return makeStateHolder<EcoDepositBloc>(EcoDepositCollaborators{
        std::make_shared<GetEcoCurrenciesUseCase>(repo), std::make_shared<GetEcoTokensUseCase>(repo),
        std::make_shared<GenerateEcoAddressUseCase>(repo), repo});
  };
  auto bloc = makeBloc(repository);
  test::StateRecorder<EcoDepositBloc> states(*bloc, describeEco);
  QCOMPARE(run(*bloc, states, EcoDepositCurrenciesRequested{}),
           QStringList({"Loading(Loading ECO currencies...)",
                        "Error(Failed to load currencies: Server: Exception: Failed to load ECO currencies. Please try "
                        "again later.)"}));
  answerCurrencies(s.backend.server, {{"ECO", Reply::json(Json::array({Json{{"value", "USDT"}}}))}});
  // After a failed load of the currencies a retry repeats that load, and this time it meets the
  // new answer.
  QCOMPARE(run(*bloc, states, EcoDepositRetryRequested{}),
           QStringList({"Loading(Loading ECO currencies...)", "Currencies(USDT)"}));

  // Monitoring: a failed verification keeps it, a later success still verifies.
  QCOMPARE(run(*bloc, states, EcoDepositMonitoringStarted{{"USDT", "ETH", "0xabc", "NO_PERMIT"}}),
           QStringList({"Loading(Starting deposit monitoring...)", "Monitoring(0xabc)"}));
  // A publication is not an event sent to the holder, so run() cannot be used; the test waits and
  // takes the states itself.
  source->stream->publish({"FAILED", "Amount too small"});
  states.waitIdle();
  QCOMPARE(states.take(), QStringList({"Error(Deposit verification failed: Server: Amount too small)"}));
  // The state is now an error, yet the monitor is still open. Whether monitoring goes on cannot be
  // read from the state alone.
  QVERIFY(bloc->isMonitoring());
  source->stream->publish({"completed", "lower case"});
  states.waitIdle();
  QCOMPARE(states.take(), QStringList({"Error(Deposit verification failed: Server: lower case)"}));
  // This verification carries no amount, so the verified state shows 0. Success also ends the
  // monitoring, which the next checks confirm for the holder, the connection and the stream.
  source->stream->publish({"COMPLETED", "Credited"});
  states.waitIdle();
  QCOMPARE(states.take(), QStringList({"Verified(0)"}));
  QVERIFY(!bloc->isMonitoring());
  QVERIFY(source->connection->closed && source->stream->isClosed());
  // The address was not unlocked: the holder had left the monitoring state on the failures.
  QCOMPARE(source->unlocked, QStringList());

  // A NO_PERMIT token's address is unlocked after a success seen while monitoring.
  run(*bloc, states, EcoDepositMonitoringStarted{{"USDT", "ETH", "0xdef", "NO_PERMIT"}});
  // The sixth value is the amount; the three optional ones before it are left unset to reach it.
  // The states of the start were already taken by run(), so only the verified state is left to
  // compare.
  source->stream->publish({"200", "ok", std::nullopt, std::nullopt, std::nullopt, 12.5});
  states.waitIdle();
  QCOMPARE(states.take(), QStringList({"Verified(12.5)"}));
  QCOMPARE(source->unlocked, QStringList({"0xdef"}));

  // Reset without monitoring still asks the source to stop; stop and reset return to the start.
  QCOMPARE(run(*bloc, states, EcoDepositReset{}), QStringList({"Initial"}));
  run(*bloc, states, EcoDepositMonitoringStarted{{"USDT", "ETH", "0x1", "PERMIT"}});
  // Stopping returns straight to Initial, and the connection checked below is the one opened by
  // the start just above, since each start makes a new one.
  QCOMPARE(run(*bloc, states, EcoDepositMonitoringStopped{}), QStringList({"Initial"}));
  QVERIFY(source->connection->closed);

  // Closing while monitoring cancels the subscription and closes the connection.
  run(*bloc, states, EcoDepositMonitoringStarted{{"USDT", "ETH", "0x2", "PERMIT"}});
  // Holds its own shares of the connection and the stream, so the checks after close() look at
  // exactly this monitor, whatever the source does with its members.
  const auto connection = source->connection;
  const auto stream = source->stream;
  QVERIFY(!connection->closed);
  bloc->close();
  // Checked directly after close() with no wait in between, so the release has to be finished by
  // the time close() returns.
  QVERIFY(connection->closed && stream->isClosed());
  QVERIFY(!bloc->isMonitoring());

  // The real source has no monitor: starting says so.
  auto plain = makeBloc(s.eco);
  test::StateRecorder<EcoDepositBloc> plainStates(*plain, describeEco);
  // The state goes to loading first and then to the error, so the refusal is reported through the
  // normal start sequence. The failure's kind and message stay visible behind the holder's own
  // context text.
  QCOMPARE(run(*plain, plainStates, EcoDepositMonitoringStarted{{"USDT", "ETH", "0x3", "PERMIT"}}),
           QStringList({"Loading(Starting deposit monitoring...)",
                        "Error(Failed to start monitoring: Unknown: " +
                            notAvailableFailure("ECO deposit monitoring").message() + ")"}));
  QVERIFY(
      run(*plain, plainStates, EcoDepositTokensRequested{{"USDT"}}).last().startsWith("Error(Failed to load tokens"));
}

void WalletDepositTest::ecoRepositoryKeepsOneMonitor() {
  DepositStack s;
  const auto source = std::make_shared<MonitoredEcoSource>(s.backend.api);
  EcoDepositRepositoryImpl repository(source, s.network);
  const EcoMonitoredDeposit firstDeposit{"USDT", "ETH", "0xa", "PERMIT"};
  const EcoMonitoredDeposit secondDeposit{"USDT", "ETH", "0xb", "PERMIT"};
  const auto first = test::await(repository.startMonitoring(firstDeposit));
  QVERIFY(first.has_value() && first->stream == source->stream);
  // The opened monitor, the source and the test each hold the stream: opening
  // released none of their shares.
  QCOMPARE(first->stream.use_count(), 3);
  // The next start overwrites source->connection, so the first one is kept here to see whether it
  // gets closed.
  const auto firstConnection = source->connection;

  // A second monitor closes the first instead of leaving it open out of reach.
  const auto second = test::await(repository.startMonitoring(secondDeposit));
  QVERIFY(second.has_value());
  // The first pair must be closed and the second still open: this shows that the old monitor was
  // closed and not the one just started.
  QVERIFY(firstConnection->closed && first->stream->isClosed());
  QVERIFY(!source->connection->closed && !second->stream->isClosed());
  // The count falls from 3 to 1: the source has moved on to the second stream in both places, and
  // only the result held by this test still refers to the first.
  QCOMPARE(first->stream.use_count(), 1);
  repository.stopMonitoring();
  QVERIFY(source->connection->closed && second->stream->isClosed());
}

void WalletDepositTest::walletBalanceLookup() {
  // USDT appears in both a SPOT and a FUTURES wallet with different balances, so a lookup that
  // ignored the type would give a wrong number in one of the rows.
  const Json wallets =
      Json::array({test::walletJson("s1", "SPOT", "USDT", 12.5), test::walletJson("s2", "SPOT", "BTC", 2),
                   test::walletJson("f1", "FUTURES", "USDT", 99)});
  // Currency and type match in any case. A wallet that does not exist has a balance of 0 and is no
  // failure, as with ETH in SPOT or BTC in ECO, while a refused request and an unknown type such
  // as SAVINGS are failures.
  const QList<std::tuple<QString, QString, int, QString>> cases = {
      {"USDT", "SPOT", 200, "12.5"},
      {"usdt", "spot", 200, "12.5"},
      {"USDT", "FUTURES", 200, "99"},
      {"ETH", "SPOT", 200, "0"},
      {"BTC", "ECO", 200, "0"},
      {"USDT", "SPOT", 500, "Server: "},
      {"USDT", "SAVINGS", 200, "Validation: Invalid wallet type: SAVINGS"}};
  for (const auto& [currency, type, status, expected] : cases) {
    DepositStack s;
    s.backend.server.on("GET", WalletRemoteDataSource::kPath,
                        status == 200 ? Reply::json(test::walletsBody(wallets)) : Reply::empty(status));
    // The temporary use case lives until the end of this full expression, which includes the
    // await, so it outlasts its task.
    const auto balance = test::await(GetCurrencyWalletBalanceUseCase(s.prices).call({currency, type}));
    const QString outcome = balance ? QString::number(*balance) : test::failureText(balance);
    QVERIFY2(outcome.startsWith(expected), qPrintable(currency + "/" + type + ": " + outcome));
  }
}

void WalletDepositTest::fiatDepositAndPriceHolders() {
  DepositStack s;
  // The list may be wrapped in "data" here, unlike the SPOT answer. USD has no balance key, so its
  // 25.5 comes out of the label "USD - 25.5"; EUR has no number in its label and takes the 3 from
  // its own key.
  s.backend.server.on(
      "GET", kCurrencyPath,
      Reply::json(Json{{"data", Json::array({Json{{"value", "USD"}, {"label", "USD - 25.5"}},
                                             Json{{"value", "EUR"}, {"label", "Euro"}, {"balance", 3}}})}}));
  s.backend.server.on("GET", WalletRemoteDataSource::kPath,
                      Reply::json(test::walletsBody(Json::array({test::walletJson("s1", "SPOT", "USDT", 7)}))));
  auto deposit = makeStateHolder<DepositBloc>(DepositUseCases{
      std::make_shared<GetCurrencyOptionsUseCase>(s.fiat), std::make_shared<GetDepositMethodsUseCase>(s.fiat),
      std::make_shared<CreateFiatDepositUseCase>(s.fiat), std::make_shared<CreateStripePaymentIntentUseCase>(s.fiat),
      std::make_shared<VerifyStripePaymentUseCase>(s.fiat), std::make_shared<CreatePayPalOrderUseCase>(s.fiat),
      std::make_shared<VerifyPayPalPaymentUseCase>(s.fiat)});
  // The return type is written out because the branches return both string literals and QString
  // values, from which no single type could be deduced.
  const auto describeDeposit = [](const DepositState& state) -> QString {
    if (std::holds_alternative<DepositInitial>(state)) return "Initial";
    if (std::holds_alternative<DepositLoading>(state)) return "Loading";
    if (std::holds_alternative<DepositCreating>(state)) return "Creating";
    if (const auto* e = std::get_if<DepositError>(&state)) return "Error(" + failureOf(e->failure) + ")";
    if (const auto* o = std::get_if<DepositCurrencyOptionsLoaded>(&state)) {
      QStringList options;
      // A missing balance is written as "-", so it cannot be mistaken for a balance of 0.
      for (const CurrencyOptionEntity& option : o->options)
        options << option.value + "=" + (option.balance ? QString::number(*option.balance) : "-");
      return "Options(" + options.join(',') + ")";
    }
    return "Other";
  };
  test::StateRecorder<DepositBloc> depositStates(*deposit, describeDeposit);
  QCOMPARE(run(*deposit, depositStates, DepositReset{}), QStringList());
  QCOMPARE(run(*deposit, depositStates, CurrencyOptionsRequested{}),
           QStringList({"Loading", "Options(USD=25.5,EUR=3)"}));
  QCOMPARE(s.backend.server.requestsTo(kCurrencyPath).last().query.toString(),
           QString("action=deposit&walletType=FIAT"));
  // Creating a deposit announces itself with Creating instead of Loading, and then fails because
  // the call is not available.
  QCOMPARE(run(*deposit, depositStates, FiatDepositCreated{{"m1", 100, "USD"}}),
           QStringList({"Creating", "Error(Unknown: " + notAvailableFailure("Fiat deposit").message() + ")"}));
  // Checks only that two states follow. The holder ends away from Initial, so the reset after it
  // does emit a state, unlike the one at the start of the test.
  QCOMPARE(run(*deposit, depositStates, DepositCreatePayPalOrderRequested{{100, "USD"}}).size(), 2);
  QCOMPARE(run(*deposit, depositStates, DepositReset{}), QStringList({"Initial"}));

  auto prices = makeStateHolder<CurrencyPriceBloc>(std::make_shared<GetCurrencyPriceUseCase>(s.prices),
                                                   std::make_shared<GetCurrencyWalletBalanceUseCase>(s.prices));
  const auto describePrice = [](const CurrencyPriceState& state) -> QString {
    if (std::holds_alternative<CurrencyPriceInitial>(state)) return "Initial";
    if (std::holds_alternative<CurrencyPriceLoading>(state)) return "Loading";
    if (const auto* e = std::get_if<CurrencyPriceError>(&state)) return "Error(" + failureOf(e->failure) + ")";
    // The first arg call fills %1 and %2 together, and the second puts the balance into the one
    // place left.
    if (const auto* b = std::get_if<WalletBalanceLoaded>(&state))
      return QString("Balance(%1 %2 %3)").arg(b->currency, b->walletType).arg(b->balance);
    return "Other";
  };
  test::StateRecorder<CurrencyPriceBloc> priceStates(*prices, describePrice);
  QCOMPARE(run(*prices, priceStates, FetchWalletBalance{{"USDT", "SPOT"}}),
           QStringList({"Loading", "Balance(USDT SPOT 7)"}));
  // The price and the balance share one holder and one state, so this failure replaces the balance
  // shown before it, and the reset then has a state to leave.
  QCOMPARE(run(*prices, priceStates, FetchCurrencyPrice{{"BTC"}}),
           QStringList({"Loading", "Error(Unknown: " + notAvailableFailure("Currency price").message() + ")"}));
  QCOMPARE(run(*prices, priceStates, ResetCurrencyData{}), QStringList({"Initial"}));
}

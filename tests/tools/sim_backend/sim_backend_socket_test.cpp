/*
 * Drives a simulated trading backend end to end through the client's own HTTP, session and
 * WebSocket classes, through raw TCP requests, and once as a child process. Before a test, init()
 * starts a fresh backend on a manual clock and points the configuration at its address; signIn()
 * then puts the session into store_, which the client and the sockets share. Simulated time moves
 * when a test advances clock_, while answers and pushes need real time and a running event loop.
 * Tests therefore advance the clock first and then wait for the effect. Those needing other
 * backend options call cleanup() and startSim() themselves.
 */
#include "tools/sim_backend/sim_backend_socket_test.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>

#include "core/config/app_config.h"
#include "core/errors/exceptions.h"
#include "core/network/api_client.h"
#include "core/network/session_headers.h"
#include "core/storage/in_memory_preferences_store.h"
#include "core/storage/in_memory_secure_store.h"
#include "core/time/clock.h"
#include "features/auth/data/datasources/auth_remote_data_source.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "features/forex/presentation/models/mt5_live_funding_tracker_state.h"
#include "features/notification/data/datasources/notification_remote_data_source.h"
#include "features/notification/data/models/notification_list_answer.h"
#include "features/profile/data/models/profile_model.h"
#include "features/settings/data/models/settings_model.h"
#include "sim_backend.h"
#include "support/hostile_input.h"
#include "support/test_support.h"

using namespace qv;
using namespace qv::backend;

namespace {

// Given to the simulator as its demo password and used again by signIn(), so both sides must read
// it from here.
const QString kPassword = QStringLiteral("demo-pass-123");

// What the client's socket published.
struct Pushes {
  int prices = 0;
  // One entry for each push, so after a clear() the first entry is the first push caused by what
  // follows.
  QList<QList<ForexPosition>> positions;
  QList<ForexAccountBalanceUpdate> balances;
  QStringList events;

  // The handlers capture `this`, so a Pushes must stay where it was built: a copy would receive
  // nothing while the signals went on writing to the first object.
  explicit Pushes(ForexWebSocketService& socket) {
    QObject::connect(&socket, &ForexWebSocketService::pricesStream, [this](const ForexPriceTick&) { ++prices; });
    QObject::connect(&socket, &ForexWebSocketService::positionsStream,
                     [this](const QList<ForexPosition>& list) { positions.append(list); });
    QObject::connect(&socket, &ForexWebSocketService::accountStream,
                     [this](const ForexAccountBalanceUpdate& u) { balances.append(u); });
    QObject::connect(&socket, &ForexWebSocketService::orderEventsStream,
                     [this](const QString& t) { events.append(t); });
  }
};

// Sends `request` as written on a connection of its own and gives back all the
// server wrote until it closed the connection (empty when nothing arrived in time).
QByteArray rawExchange(quint16 port, const QByteArray& request, int timeoutMs = 5000) {
  // A bare socket is used so that a test can send what the client would never write, such as
  // broken JSON or a body that stops halfway.
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, port);
  if (!socket.waitForConnected(timeoutMs)) return {};
  socket.write(request);
  QByteArray answer;
  QElapsedTimer waited;
  waited.start();
  // The server lives in this process and works through the event loop, so processEvents() gives it
  // its turn; waitForReadyRead() then serves this socket alone. The short 10 ms steps alternate
  // the two. On a time-out the loop ends and whatever has arrived so far is returned.
  while (socket.state() == QAbstractSocket::ConnectedState && waited.elapsed() < timeoutMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    socket.waitForReadyRead(10);
    answer += socket.readAll();
  }
  // Bytes that came in together with the close are still buffered when the loop ends, so they are
  // collected here.
  answer += socket.readAll();
  return answer;
}

// Builds a complete request: the length is counted in bytes from the body, and "Connection: close"
// asks the server to hang up after answering, which ends the loop of rawExchange() before its
// time-out. Each line in `extraHeaders` must end with its own CRLF, since the next header follows
// directly.
QByteArray post(const QByteArray& path, const QByteArray& body, const QByteArray& extraHeaders = {}) {
  return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" + extraHeaders +
         "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Turns the client's exception types back into the status they stand for, with null meaning
// success. Types not listed here all become 500, so a 500 says only that the call failed in some
// other way.
int statusOf(const AppException* e) {
  if (!e) return 200;
  if (dynamic_cast<const BadRequestException*>(e)) return 400;
  if (dynamic_cast<const NotFoundException*>(e)) return 404;
  if (dynamic_cast<const UnauthorizedException*>(e)) return 401;
  return 500;
}

// The status an ApiClient call ended with, and the answer's message when it failed.
template <class T>
std::pair<int, QString> outcomeOf(QCoro::Task<T>&& task) {
  // Only AppException is turned into an outcome. The std::runtime_error that await() throws on a
  // time-out passes through, so a call that hangs is not mistaken for a refusal.
  try {
    test::await(std::move(task));
  } catch (const AppException& e) {
    return {statusOf(&e), e.message()};
  }
  // Any call that returns counts as 200; the exact success status and the value are dropped.
  return {200, {}};
}

}  // namespace

SimBackendSocketTest::SimBackendSocketTest() = default;
SimBackendSocketTest::~SimBackendSocketTest() = default;

// QTest runs init() before each test function and each data row, and cleanup() after it, so
// accounts, orders and idempotency keys never carry over from one to the next.
void SimBackendSocketTest::init() {
  startSim(SimBackend::Options{.demoPassword = kPassword, .seed = 3});
}

// The order matters. The clock comes first because the backend and the service are both given a
// reference to it, the backend must be listening before its address can go into the configuration,
// and the client is built once that configuration is in place.
void SimBackendSocketTest::startSim(const SimBackend::Options& options) {
  clock_ = std::make_unique<ManualClock>(QDateTime::currentMSecsSinceEpoch());
  sim_ = std::make_unique<SimBackend>(options, *clock_);
  QVERIFY(sim_->start());
  AppConfig::resetForTesting();
  AppConfig::initialize(test::writeTempConfig(Json{{"baseUrl", json::toStd(sim_->server().baseUrl())}}));
  // A new store holds no tokens, so every start begins signed out, also when a test restarts the
  // backend halfway.
  store_ = std::make_shared<InMemorySecureStore>();
  client_ = std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), store_);
  service_ = std::make_unique<ForexService>(client_, *clock_);
}

// Takes things down in the reverse order of startSim(): the users of the backend go first, then
// the backend, and the clock last, because the service and the backend were given references to
// it.
void SimBackendSocketTest::cleanup() {
  service_.reset();
  client_.reset();
  sim_.reset();
  clock_.reset();
  AppConfig::resetForTesting();
}

// Signs in as the demo user and keeps the session where the client reads it.
void SimBackendSocketTest::signIn() {
  const ApiResponse answer = test::await(client_->post(
      "/api/auth/login/flutter", Json{{"email", "demo@example.com"}, {"password", json::toStd(kPassword)}}));
  QCOMPARE(answer.status, 200);
  const Json& cookies = answer.data["cookies"];
  // The answer names the tokens in camel case and the store in snake case. Calls made later find
  // the session under exactly these three keys.
  store_->values().insert("access_token", json::text(&cookies["accessToken"]));
  store_->values().insert("session_id", json::text(&cookies["sessionId"]));
  store_->values().insert("csrf_token", json::text(&cookies["csrfToken"]));
}

void SimBackendSocketTest::signInProfileAndSettings() {
  // The flag is checked after the try block so that the test also fails when the wrong password is
  // accepted and nothing is thrown.
  bool refused = false;
  try {
    test::await(client_->post("/api/auth/login/flutter", Json{{"email", "demo@example.com"}, {"password", "guess"}}));
  } catch (const AppException&) {
    refused = true;
  }
  QVERIFY(refused);
  signIn();
  const ApiResponse profile = test::await(client_->get("/api/user/profile"));
  // Comparing the dumped text checks the type as well as the value: a string dumps with its
  // quotes, so the number 1 and the string "1" would differ.
  QCOMPARE(profile.data["email"].dump(), Json("demo@example.com").dump());
  QCOMPARE(profile.data["id"].dump(), Json(json::toStd(sim_->demoUserId())).dump());
  const ApiResponse settings = test::await(client_->get("/api/settings"));
  QVERIFY(settings.data["settings"].is_array());
  QCOMPARE(settings.data["extensions"].dump(), Json::array({"forex"}).dump());

  // A new trader gets a session and two accounts of their own.
  const ApiResponse registered = test::await(client_->post(
      "/api/auth/register",
      Json{{"firstName", "Ann"}, {"lastName", "Lee"}, {"email", "ann@example.com"}, {"password", "12345678"}}));
  QVERIFY(registered.data["cookies"]["accessToken"].is_string());
  // Only the access token is replaced; the session id and CSRF token in the store are still those
  // of the demo user.
  store_->values().insert("access_token", json::text(&registered.data["cookies"]["accessToken"]));
  const auto accounts = test::await(service_->listAccounts());
  QCOMPARE(accounts.size(), 2);
  QCOMPARE(accounts[1].balance, 10000.0);

  // The test leaves the store untouched after signing out, and the next read of the profile must
  // fail all the same.
  test::await(client_->post("/api/auth/logout"));
  bool signedOut = false;
  try {
    test::await(client_->get("/api/user/profile"));
  } catch (const AppException&) {
    signedOut = true;
  }
  QVERIFY(signedOut);
}

void SimBackendSocketTest::readsThroughTheClient() {
  signIn();
  const auto accounts = test::await(service_->listAccounts());
  QCOMPARE(accounts.size(), 2);
  // Index 0 is the LIVE account with 5,000 and index 1 the DEMO account with 10,000. Other tests
  // pick their account by these positions, so a change of order would break them too.
  QCOMPARE(accounts[0].type, QStringLiteral("LIVE"));
  QCOMPARE(accounts[0].balance, 5000.0);
  QVERIFY(accounts[1].isDemo());
  QCOMPARE(accounts[1].balance, 10000.0);
  // Compared with a filled optional, so a leverage missing from the answer fails here instead of
  // passing as some default.
  QCOMPARE(accounts[0].leverage, std::optional<qint64>(100));

  const auto markets = test::await(service_->listMarkets(accounts[0].id));
  QCOMPARE(markets.size(), 26);
  QCOMPARE(markets[0].symbol, QStringLiteral("EURUSD"));
  QCOMPARE(markets[0].precision, std::optional<int>(5));
  QCOMPARE(markets[0].contractSize, std::optional<double>(100000));

  // The status is asked with a lower-case symbol and the candles further down with "EUR/USD", so
  // both spellings have to be understood, not just the listed "EURUSD".
  QVERIFY(test::await(service_->getMarketStatus("eurusd")).isOpen);
  QCOMPARE(test::await(service_->listPositions(accounts[0].id, "OPEN")).size(), 0);
  QCOMPARE(test::await(service_->listOrders(accounts[0].id, QStringLiteral("OPEN"))).size(), 0);
  QCOMPARE(test::await(service_->getTradingHaltStatus())["isHalted"].dump(), Json(false).dump());
  const auto candles = test::await(service_->getCandles({"EUR/USD", "1h", 0, clock_->nowMs()}));
  QCOMPARE(candles.size(), 400);
  const auto ledger = test::await(service_->listForexTransactions(accounts[0].id, 20));
  // No trade or deposit was made in this test, so the single row is the one a fresh LIVE account
  // starts with.
  QCOMPARE(ledger.size(), 1);
  QCOMPARE(ledger[0]["type"].dump(), Json("DEPOSIT").dump());
}

void SimBackendSocketTest::tradesArePushedOnTheSocket() {
  signIn();
  const auto accounts = test::await(service_->listAccounts());
  const QString account = accounts[0].id;
  ForexWebSocketService socket(store_, *clock_);
  Pushes seen(socket);
  // Both subscriptions are made before any order, so the pushes an order causes cannot be missed.
  test::await(socket.subscribePrices({"EURUSD"}));
  test::await(socket.subscribeAccounts({account}));
  QVERIFY(socket.isConnected());

  // The walk moves on the clock: every step sends each subscribed price.
  QVERIFY(test::waitUntil([&] { return seen.prices > 0; }));
  // A missing quote would read as 0, which the next check rejects, so the loop below always
  // compares against a real bid.
  const double first = socket.latestPrices().value("EURUSD").bid.value_or(0);
  QVERIFY(first > 1.0);
  bool moved = false;
  // One step may leave the bid where it was, so up to 40 steps of 500 ms are tried, 20 s of
  // simulated time. The count is taken before the clock moves, so a price sent at once still ends
  // the wait, and a missing bid counts as not moved.
  for (int i = 0; i < 40 && !moved; ++i) {
    const int before = seen.prices;
    clock_->advance(500);
    test::waitUntil([&] { return seen.prices > before; }, 1000);
    moved = socket.latestPrices().value("EURUSD").bid.value_or(first) != first;
  }
  QVERIFY(moved);
  // Balances pushed while the prices were moving must not be taken for the one the order causes.
  seen.balances.clear();

  const Json opened = test::await(service_->createOrder({account, "EURUSD", "BUY", "MARKET", 0.1}));
  const QString id = json::text(json::find(opened, "positionId"));
  QVERIFY(!id.isEmpty());
  // Positions and balances come as separate pushes, so the wait holds until both are there.
  QVERIFY(test::waitUntil([&] { return !seen.positions.isEmpty() && !seen.balances.isEmpty(); }));
  QCOMPARE(seen.positions[0].size(), 1);
  QCOMPARE(seen.positions[0][0].id, id);
  QVERIFY(seen.positions[0][0].isLiveOpen());
  QCOMPARE(seen.balances[0].accountId, account);
  QVERIFY(test::waitUntil([&] { return seen.events.contains(QStringLiteral("position_opened")); }));
  QCOMPARE(test::await(service_->listPositions(account, "OPEN")).size(), 1);

  // Cleared before the close, so that index 0 below is the first list pushed after it.
  seen.positions.clear();
  seen.balances.clear();
  const Json closed = test::await(service_->closePosition(account, id));
  QCOMPARE(closed["status"].dump(), Json("CLOSED").dump());
  QVERIFY(test::waitUntil([&] { return !seen.positions.isEmpty() && !seen.balances.isEmpty(); }));
  // A closed position is still pushed, with its new status, instead of just dropping out of the
  // list.
  QCOMPARE(seen.positions[0][0].status, QStringLiteral("CLOSED"));
  const double realized = closed["realizedPnl"].get<double>();
  // The expected balance is rounded to cents as the pushed one is. With a result of -1.234,
  // 4998.766 times 100 is 499876.6, which rounds to 499877 and gives 4998.77.
  QCOMPARE(seen.balances.last().balance, std::round((5000 + realized) * 100) / 100);

  // A pending order and its cancellation are pushed as order events.
  seen.events.clear();
  // A buy limit waits for the ask to fall to its price. At 10% below, for example 0.99 with an ask
  // of 1.10, it stays pending long enough to be cancelled.
  const double below = sim_->exchange().quote("EURUSD").ask * 0.9;
  const Json pending = test::await(service_->createOrder({account, "EURUSD", "BUY", "BUY_LIMIT", 0.1, below}));
  QVERIFY(test::waitUntil([&] { return seen.events.count(QStringLiteral("order_update")) == 1; }));
  // The id is taken from whichever of the two names the answer uses. Placing the order gave the
  // first event and this cancellation must give the second.
  test::await(service_->cancelOrder(json::text(json::firstOf(pending, {"id", "orderId"}))));
  QVERIFY(test::waitUntil([&] { return seen.events.count(QStringLiteral("order_update")) == 2; }));
  QCOMPARE(test::await(service_->listOrders(account, QStringLiteral("CANCELLED"))).size(), 1);
}

void SimBackendSocketTest::repeatedIdempotencyKeyOpensOnce() {
  signIn();
  const QString account = test::await(service_->listAccounts())[1].id;
  // The key travels in the body here. Sending the same body twice must return the same answer, ids
  // included, and leave a single position open.
  const Json body{{"idempotencyKey", "mobile:open:x:1:2"},
                  {"accountId", json::toStd(account)},
                  {"symbol", "BTCUSD"},
                  {"side", "SELL"},
                  {"lots", 0.1},
                  {"type", "MARKET"}};
  const ApiResponse first = test::await(client_->post("/api/forex/trade/order", body));
  const ApiResponse again = test::await(client_->post("/api/forex/trade/order", body));
  QCOMPARE(again.data.dump(), Json(first.data).dump());
  QCOMPARE(test::await(service_->listPositions(account, "OPEN")).size(), 1);

  // The same with the key in the header.
  Json unkeyed = body;
  // The key in the body is removed, so the header alone has to make the second request a repeat.
  unkeyed.erase("idempotencyKey");
  RequestOptions keyed;
  keyed.headers.append({QByteArrayLiteral("Idempotency-Key"), QByteArrayLiteral("open-h-1")});
  const ApiResponse byHeader = test::await(client_->post("/api/forex/trade/order", unkeyed, keyed));
  QCOMPARE(test::await(client_->post("/api/forex/trade/order", unkeyed, keyed)).data.dump(),
           Json(byHeader.data).dump());
  // Four orders were sent under two keys, so two positions are open: one from the key in the body
  // and one from the key in the header.
  QCOMPARE(test::await(service_->listPositions(account, "OPEN")).size(), 2);

  // A cancellation carries its key in a header.
  Json pending = body;
  // The pending order needs a key of its own; with the old one the server would answer with the
  // first order again. Its price lies 500 above the bid, so the sell limit does not fill before it
  // is cancelled.
  pending["idempotencyKey"] = "mobile:open:x:1:3";
  pending["type"] = "SELL_LIMIT";
  pending["price"] = sim_->exchange().quote("BTCUSD").bid + 500;
  // The pointer goes into a temporary answer, which lives until the end of this statement, so the
  // text has to be taken out within it.
  const QString orderId = json::text(&test::await(client_->post("/api/forex/trade/order", pending)).data["data"]["id"]);
  const QString path = "/api/forex/trade/orders/" + orderId;
  RequestOptions options;
  options.headers.append({QByteArrayLiteral("Idempotency-Key"), QByteArrayLiteral("cancel-1")});
  QCOMPARE(test::await(client_->del(path, std::nullopt, options)).status, 200);
  QCOMPARE(test::await(client_->del(path, std::nullopt, options)).status, 200);  // the first answer again
  // Two accepted cancellations under the same key leave one cancelled order.
  QCOMPARE(test::await(service_->listOrders(account, QStringLiteral("CANCELLED"))).size(), 1);
  RequestOptions another;
  another.headers.append({QByteArrayLiteral("Idempotency-Key"), QByteArrayLiteral("cancel-2")});
  bool refused = false;
  try {
    test::await(client_->del(path, std::nullopt, another));
  } catch (const AppException&) {
    refused = true;  // a new request: the order is no longer pending
  }
  QVERIFY(refused);
}

void SimBackendSocketTest::signedOutCallsAreRefused() {
  bool refused = false;
  try {
    test::await(service_->listAccounts());
  } catch (const AppException&) {
    refused = true;
  }
  QVERIFY(refused);
  // Quotes and markets are public, as the client asks for them before sign-in.
  QCOMPARE(test::await(service_->listMarkets()).size(), 26);
  const ApiResponse ticker = test::await(client_->get("/api/forex/market/ticker", QUrlQuery("symbols=EURUSD,XAUUSD")));
  QCOMPARE(ticker.data["data"].size(), 2u);
  // A socket without a session gets prices but no account pushes.
  ForexWebSocketService socket(store_, *clock_);
  Pushes seen(socket);
  // Signed out, the service cannot list accounts, so a real id is taken straight from the
  // exchange. With a made-up id, the missing push could simply mean that the account does not
  // exist.
  test::await(socket.subscribeAccounts({json::text(&sim_->exchange().accountList(sim_->demoUserId())[0]["id"])}));
  test::await(socket.subscribePrices({"XAUUSD"}));
  QVERIFY(test::waitUntil([&] { return seen.prices > 0; }));
  // Anything sent for the accounts would come before the next step's prices.
  const int before = seen.prices;
  // Stops at the first new price; the ten steps, each with up to a second of real time, only bound
  // the wait.
  for (int i = 0; i < 10 && seen.prices == before; ++i) {
    clock_->advance(500);
    test::waitUntil([&] { return seen.prices > before; }, 1000);
  }
  QVERIFY(seen.prices > before);
  QVERIFY(seen.balances.isEmpty());
}

void SimBackendSocketTest::clientRecordsReadTheAnswers() {
  // Sign-in, registration, reset and sign-out through the client's own data source.
  AuthRemoteDataSourceImpl auth(client_, *clock_);
  const UserModel user = test::await(auth.login("demo@example.com", kPassword));
  QCOMPARE(user.id, sim_->demoUserId());
  const std::optional<QString> token = auth.session().accessToken;
  QVERIFY(token && !token->isEmpty());
  // login() leaves the token in the data source's own session. The calls below go through client_,
  // so the test copies it into the store.
  store_->values().insert("access_token", *token);

  const ProfileModel profile = ProfileModel::fromJson(test::await(client_->get("/api/user/profile")).data);
  QCOMPARE(profile.id, sim_->demoUserId());
  QCOMPARE(profile.email, QStringLiteral("demo@example.com"));
  QCOMPARE(profile.firstName, QStringLiteral("Demo"));

  const SettingsModel settings = SettingsModel::fromJson(test::await(client_->get("/api/settings")).data);
  QVERIFY(!settings.settings.isEmpty());
  QCOMPARE(settings.extensions, QStringList({"forex"}));

  // The clock starts at the present time, so every default symbol has to be reported open, with a
  // next closing time, on whatever day the test runs.
  for (const QString& symbol : ForexWebSocketService::defaultPriceSymbols()) {
    const ForexMarketStatus status = test::await(service_->getMarketStatus(symbol));
    QVERIFY2(status.isOpen && status.nextClose, qPrintable(symbol));
  }

  // A reset for an address nobody registered must be accepted; await() would rethrow an error and
  // fail the test.
  test::await(auth.requestPasswordReset("nobody@example.com"));
  test::await(auth.logout());

  // A second data source starts with an empty session, so nothing of the demo user's sign-in can
  // show up in the registration.
  AuthRemoteDataSourceImpl newcomer(client_, *clock_);
  const UserModel registered =
      test::await(newcomer.registerUser("Ann", "Lee", "ann@example.com", "12345678", std::nullopt, {}, {}));
  QVERIFY(!registered.id.isEmpty());
  QVERIFY(registered.id != sim_->demoUserId());
  QCOMPARE(registered.email, QStringLiteral("ann@example.com"));
}

void SimBackendSocketTest::subscriberGetsCurrentQuotesAtOnce() {
  // A plain socket without any session headers is enough here, as prices are public.
  QWebSocket socket;
  QStringList frames;
  QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString& text) { frames.append(text); });
  socket.open(QUrl(sim_->server().wsBaseUrl() + SimBackend::kPricesPath));
  QVERIFY(test::waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
  // Three symbols are asked for and two frames are expected: the lower-case name is understood and
  // the unknown one is skipped without a frame.
  socket.sendTextMessage(R"({"type":"subscribe","symbols":["eurusd","XAUUSD","NOPE"]})");

  // The current quotes arrive without waiting for the next step.
  QVERIFY(test::waitUntil([&] { return frames.size() == 2; }));
  const auto bidOf = [&](const QString& text, const QString& symbol) {
    const Json frame = json::parse(text.toUtf8());
    // Another symbol gives -1 and a missing bid gives 0, so neither can equal the exchange's real
    // quote.
    if (json::text(json::find(frame, "symbol")) != symbol) return -1.0;
    return json::numberOrZero(json::find(frame, "bid"));
  };
  // The first quotes come in the order of the subscription, unlike those of a later step.
  QCOMPARE(bidOf(frames[0], "EURUSD"), sim_->exchange().quote("EURUSD").bid);
  QCOMPARE(bidOf(frames[1], "XAUUSD"), sim_->exchange().quote("XAUUSD").bid);

  // A repeated subscription sends nothing more; the next step reaches the socket.
  socket.sendTextMessage(R"({"type":"subscribe","symbols":["EURUSD"]})");
  // Silence cannot be waited for, so a ping marks the spot. Frames on one socket stay in order, so
  // if the third frame is the pong, the repeated subscription sent nothing before it.
  socket.sendTextMessage(R"({"type":"ping"})");
  QVERIFY(test::waitUntil([&] { return frames.size() == 3; }));
  QCOMPARE(json::text(json::find(json::parse(frames[2].toUtf8()), "type")), QStringLiteral("pong"));
  // Advancing by exactly one default tick gives one step with a frame for each of the two symbols,
  // taking the count from 3 to 5. It also shows that the repeat did not subscribe EURUSD twice.
  clock_->advance(SimBackend::Options{}.tickMs);
  QVERIFY(test::waitUntil([&] { return frames.size() == 5; }));
  const bool euroFirst = bidOf(frames[3], "EURUSD") > 0;  // a step sends its symbols in any order
  QCOMPARE(bidOf(frames[euroFirst ? 3 : 4], "EURUSD"), sim_->exchange().quote("EURUSD").bid);
  QCOMPARE(bidOf(frames[euroFirst ? 4 : 3], "XAUUSD"), sim_->exchange().quote("XAUUSD").bid);
}

void SimBackendSocketTest::defaultSymbolsWalk() {
  // Every symbol the client subscribes by default is quoted and moves (the walk
  // is pulled back to its path, so compare every step, not only the ends).
  QHash<QString, QSet<double>> seen;
  // Unknown symbols are caught here first, so a failure after the walk means that a price stood
  // still.
  for (const QString& symbol : ForexWebSocketService::defaultPriceSymbols()) {
    QVERIFY2(sim_->exchange().hasSymbol(symbol), qPrintable(symbol));
    QVERIFY2(sim_->exchange().quote(symbol).bid > 0, qPrintable(symbol));
  }
  for (int i = 0; i < 40; ++i) {
    clock_->advance(500);
    // The step is made by hand, as nothing in this test subscribes or runs the event loop.
    sim_->tick();
    for (const QString& symbol : ForexWebSocketService::defaultPriceSymbols()) {
      // A set keeps each distinct bid once, so two or more entries mean the price moved at some
      // step, even if it came back later.
      seen[symbol].insert(sim_->exchange().quote(symbol).bid);
    }
  }
  for (const QString& symbol : ForexWebSocketService::defaultPriceSymbols()) {
    QVERIFY2(seen.value(symbol).size() > 1, qPrintable(symbol));
  }
}

void SimBackendSocketTest::childProcessOnEphemeralPort() {
  QProcess sim;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Removed so that a password set in the environment of the test run is not handed down to the
  // child; the one it prints is used instead.
  env.remove("QV_SIM_DEMO_PASSWORD");
  sim.setProcessEnvironment(env);
  // Port 0 lets the system choose, so the test does not clash with anything already listening. The
  // real port is read from the output.
  sim.start(QStringLiteral(QV_SIM_BACKEND_EXE), {"--port", "0", "--tick-ms", "100", "--seed", "7"});
  QVERIFY(sim.waitForStarted(5000));
  QString output;
  const bool ready = test::waitUntil(
      [&] {
        // Output may arrive in pieces, so it is collected over the calls. The pattern asks for the
        // line break after the password, so half a password is never taken for the whole.
        output += QString::fromUtf8(sim.readAllStandardOutput());
        return output.contains(QRegularExpression("Demo password: \\S+\\n"));
      },
      10000);
  QVERIFY2(ready, qPrintable(output + QString::fromUtf8(sim.readAllStandardError())));
  // The first capture is the whole address and the second its port, which must be the one really
  // bound and not the 0 that was asked for.
  const auto address = QRegularExpression("listening on (http://127\\.0\\.0\\.1:(\\d+))").match(output);
  const auto password = QRegularExpression("Demo password: (\\S+)").match(output);
  QVERIFY(address.hasMatch() && password.hasMatch());
  QVERIFY(address.captured(2).toUInt() > 0);
  QVERIFY(password.captured(1).size() >= 8);

  // The printed password signs the demo user in at the printed address.
  AppConfig::resetForTesting();
  AppConfig::initialize(test::writeTempConfig(Json{{"baseUrl", json::toStd(address.captured(1))}}));
  // client_ was built for the backend that init() started in this process, so the child gets a
  // client made after the configuration points at it.
  auto client = std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), store_);
  AuthRemoteDataSourceImpl auth(client);
  QVERIFY(!test::await(auth.login("demo@example.com", password.captured(1))).id.isEmpty());

  // Asks the child to end instead of killing it, so the check also covers that it stops on request
  // within 5 s.
  sim.terminate();
  QVERIFY(sim.waitForFinished(5000));
}

// ---- Hostile and broken requests ------------------------------------------------------

void SimBackendSocketTest::unreadableBodiesAreRefused_data() {
  QTest::addColumn<QByteArray>("path");
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<QByteArray>("message");
  QTest::newRow("sign-in, not JSON") << QByteArray("/api/auth/login/flutter") << QByteArray(R"({"email": )")
                                     << QByteArray("Malformed JSON");
  QTest::newRow("order, not JSON") << QByteArray("/api/forex/trade/order") << QByteArray("lots=1")
                                   << QByteArray("Malformed JSON");
  // A double reaches about 1.8e308, so 1e400 is well-formed JSON whose value cannot be held.
  QTest::newRow("number out of range") << QByteArray("/api/forex/trade/order") << QByteArray(R"({"lots": 1e400})")
                                       << QByteArray("out of range");
  // The prefix and suffix put the nested part inside a field of an otherwise ordinary sign-in
  // body, so it is the depth alone that is refused.
  QTest::newRow("nested 100,000 levels") << QByteArray("/api/auth/login/flutter")
                                         << test::nestedJson(100'000, R"({"email":)", "}")
                                         << QByteArray("Request nested too deeply");
}

void SimBackendSocketTest::unreadableBodiesAreRefused() {
  QFETCH(QByteArray, path);
  QFETCH(QByteArray, body);
  QFETCH(QByteArray, message);
  // Sent raw, because the client builds its bodies from Json values and could not produce these.
  const QByteArray answer = rawExchange(sim_->server().port(), post(path, body));
  QVERIFY2(answer.startsWith("HTTP/1.1 400"), answer.left(200).constData());
  QVERIFY2(answer.contains(message), answer.constData());
}

// A profile nested 100,000 levels deep once crashed the server; and a request
// whose body never completes is answered 408 and closed.
void SimBackendSocketTest::incompleteRequestTimesOut() {
  signIn();
  const QByteArray token = store_->values().value("access_token").toUtf8();
  // Ends after the last common header, without the blank line. Each use adds its own
  // Content-Length, "Connection: close" and the blank line before its body.
  const QByteArray put = "PUT /api/user/profile HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token +
                         "\r\nContent-Type: application/json\r\n";
  const QByteArray deep = test::nestedJson(100'000, R"({"profile":{"x":)", "}}");
  const QByteArray refused =
      rawExchange(sim_->server().port(),
                  put + "Content-Length: " + QByteArray::number(deep.size()) + "\r\nConnection: close\r\n\r\n" + deep);
  QVERIFY2(refused.startsWith("HTTP/1.1 400"), refused.left(200).constData());
  QCOMPARE(test::await(client_->get("/api/user/profile")).status, 200);  // still serving

  // Shortened only after the large request is done, so that one keeps the usual limit. The 300 ms
  // are real time, well inside the 5 s that rawExchange() waits, so the server is the one to give
  // up first.
  sim_->server().setRequestTimeoutMs(300);
  // The header announces 100 bytes but only the 13 of {"firstName": follow, so the server is left
  // waiting for the other 87.
  const QByteArray answer =
      rawExchange(sim_->server().port(), put + "Content-Length: 100\r\nConnection: close\r\n\r\n{\"firstName\":", 5000);
  QVERIFY2(answer.startsWith("HTTP/1.1 408"), answer.constData());
}

void SimBackendSocketTest::candleRangeOutOfBoundsIsRefused() {
  // The two ends of the signed 64-bit range, a negative time, a number far beyond that range and a
  // word. All must give the same message, so none may overflow or be read as 0.
  for (const char* from : {"9223372036854775807", "-9223372036854775808", "-1", "1e30", "x"}) {
    const auto [status, message] = outcomeOf(
        client_->get("/api/forex/chart", QUrlQuery(QStringLiteral("symbol=EURUSD&interval=1m&from=%1").arg(from))));
    QCOMPARE(status, 400);
    QCOMPARE(message, QStringLiteral("from and to must be epoch milliseconds"));
  }
  // A valid start still works: 3,600,000 ms is one hour, which holds about 60 one-minute candles,
  // and the limit cuts them to 5.
  const ApiResponse recent = test::await(client_->get(
      "/api/forex/chart",
      QUrlQuery(QStringLiteral("symbol=EURUSD&interval=1m&limit=5&from=%1").arg(clock_->nowMs() - 3'600'000))));
  QCOMPARE(recent.data["data"].size(), 5u);
}

void SimBackendSocketTest::malformedLevelsOpenNothing_data() {
  QTest::addColumn<QByteArray>("key");
  QTest::addColumn<QByteArray>("level");  // JSON text
  // Two keys with six levels each make twelve rows. The levels are JSON text, so "NaN" in quotes
  // is a string while -1 and 0 are numbers and [1] is an array.
  for (const QByteArray& key : {QByteArray("stopLossPrice"), QByteArray("takeProfitPrice")}) {
    for (const QByteArray& level : {QByteArray(R"("NaN")"), QByteArray("-1"), QByteArray(R"("abc")"), QByteArray("0"),
                                    QByteArray(R"("Infinity")"), QByteArray("[1]")}) {
      QTest::newRow(key + " " + level) << key << level;
    }
  }
}

void SimBackendSocketTest::malformedLevelsOpenNothing() {
  QFETCH(QByteArray, key);
  QFETCH(QByteArray, level);
  signIn();
  const QString account = test::await(service_->listAccounts())[1].id;
  Json order{
      {"accountId", json::toStd(account)}, {"symbol", "EURUSD"}, {"side", "BUY"}, {"lots", 0.1}, {"type", "MARKET"}};
  // Parsed instead of inserted as text, so the level reaches the server with its own JSON type.
  order[key.toStdString()] = json::parse(level);
  const auto [status, message] = outcomeOf(client_->post("/api/forex/trade/order", order));
  QCOMPARE(status, 400);
  // Only the end of the message is checked, so one test serves both keys.
  QVERIFY2(message.endsWith("must be a positive number"), qPrintable(message));
  QCOMPARE(test::await(service_->listPositions(account, "OPEN")).size(), 0);

  // A modification with the same level is refused and changes nothing.
  order.erase(key.toStdString());
  test::await(client_->post("/api/forex/trade/order", order));
  const auto open = test::await(service_->listPositions(account, "OPEN"));
  QCOMPARE(open.size(), 1);
  Json modify{{"accountId", json::toStd(account)}, {"positionId", json::toStd(open[0].id)}};
  modify[key.toStdString()] = json::parse(level);
  QCOMPARE(outcomeOf(client_->post("/api/forex/trade/positions/modify", modify)).first, 400);
}

// An order's key sent again with a close is a different action: the close happens.
void SimBackendSocketTest::idempotencyKeysAreScopedToTheAction() {
  signIn();
  const QString account = test::await(service_->listAccounts())[1].id;
  // The same options, and so the same key, go with both the order and the close.
  RequestOptions keyed;
  keyed.headers.append({QByteArrayLiteral("Idempotency-Key"), QByteArrayLiteral("same-key")});
  const Json order{
      {"accountId", json::toStd(account)}, {"symbol", "EURUSD"}, {"side", "BUY"}, {"lots", 0.1}, {"type", "MARKET"}};
  test::await(client_->post("/api/forex/trade/order", order, keyed));
  const auto open = test::await(service_->listPositions(account, "OPEN"));
  QCOMPARE(open.size(), 1);
  const ApiResponse closed = test::await(
      client_->post("/api/forex/trade/positions/close",
                    Json{{"accountId", json::toStd(account)}, {"positionId", json::toStd(open[0].id)}}, keyed));
  // The message is compared because the order's stored answer, sent again, would also look like a
  // success. The empty list of open positions then confirms the close.
  QCOMPARE(closed.data["message"].dump(), Json("Position closed").dump());
  QCOMPARE(test::await(service_->listPositions(account, "OPEN")).size(), 0);
}

void SimBackendSocketTest::gatewayDepositsSettleThroughTheRoutes() {
  signIn();
  const ForexAccount listed = test::await(service_->listAccounts())[0];
  const QString account = listed.id;
  const double before = listed.balance;
  ForexWebSocketService socket(store_, *clock_);
  Pushes seen(socket);
  // Subscribed before the deposits, so the push that follows the settling has somewhere to arrive.
  test::await(socket.subscribeAccounts({account}));

  // The allowed amounts, then a card payment: pending, with an https page nothing serves.
  QCOMPARE(test::await(service_->listEpaymeAllowedUsd()), (QList<double>{50, 100, 200, 500, 1000}));
  const Json card = test::await(service_->depositEpayme(account, "card", 100));
  const QString reference = json::text(&card["data"]["reference"]);
  QVERIFY(json::text(&card["data"]["paymentUrl"]).startsWith("https://"));
  QCOMPARE(json::text(&test::await(service_->depositStatus("epayme", reference))["status"]), QStringLiteral("PENDING"));
  // The newest ledger row comes first, so index 0 is the card payment just made.
  const QList<Json> ledger = test::await(service_->listForexTransactions(account, 10));
  QCOMPARE(json::text(&ledger[0]["status"]), QStringLiteral("PENDING"));
  QCOMPARE(json::text(&ledger[0]["referenceId"]), reference);
  QCOMPARE(json::text(&ledger[0]["metadata"]["gateway"]), QStringLiteral("epayme"));

  // A crypto payment left before it settles is cancelled.
  const QString crypto = json::text(&test::await(service_->depositCoinsbuy(account, 150))["data"]["reference"]);
  QCOMPARE(json::text(&test::await(service_->coinsbuyCancel(crypto))["status"]), QStringLiteral("CANCELLED"));

  // 5 s later the card payment is paid, the balance grows and is pushed; the cancelled one stays.
  clock_->advance(SimulatedExchange::kGatewaySettleMs + 500);
  QVERIFY(test::waitUntil([&] { return !seen.balances.isEmpty(); }));
  // Only the card payment counts: 5,000 becomes 5,100, and not 5,250, which would mean that the
  // cancelled 150 had been paid in too.
  QCOMPARE(seen.balances.last().balance, before + 100);
  QCOMPARE(json::text(&test::await(service_->depositStatus("epayme", reference))["status"]), QStringLiteral("PAID"));
  QCOMPARE(json::text(&test::await(service_->depositStatus("coinsbuy", crypto))["status"]),
           QStringLiteral("CANCELLED"));
}

// The notification centre answers as the client reads it, marks all read, and
// tells an opened trade on the user's own notification socket only.
void SimBackendSocketTest::notificationsListAndPushTradeOpenings() {
  signIn();
  NotificationRemoteDataSourceImpl remote(client_);
  const auto first = readNotificationListAnswer(test::await(remote.getNotifications()));
  QVERIFY(first.notifications.size() >= 2);
  // The total matches the number of entries given, so the whole list came in one answer.
  QCOMPARE(first.stats.total, first.notifications.size());
  QVERIFY(first.stats.unread > 0);
  // Brings the unread count to 0, so the single unread entry checked near the end can only be the
  // one the trade adds.
  test::await(remote.markAllNotificationsAsRead());
  QCOMPARE(readNotificationListAnswer(test::await(remote.getNotifications())).stats.unread, 0);

  // Sockets naming the session's own user and another user.
  const auto openSocket = [&](const QString& userId) {
    auto socket = std::make_unique<QWebSocket>();
    QUrl url(sim_->server().baseUrl());
    // The base address is an http one, and QWebSocket needs the ws scheme.
    url.setScheme(QStringLiteral("ws"));
    url.setPath(SimBackend::kNotificationsPath);
    url.setQuery(QStringLiteral("userId=") + QString::fromLatin1(QUrl::toPercentEncoding(userId)));
    QNetworkRequest request(url);
    // Both sockets carry the same session, so the user id in the query is the only difference and
    // the reason one of them is turned away.
    test::await(setSessionHeaders(store_, request));
    socket->open(request);
    return socket;
  };
  auto own = openSocket(sim_->demoUserId());
  auto other = openSocket(QStringLiteral("someone-else"));
  QStringList ownFrames, otherFrames;
  QObject::connect(own.get(), &QWebSocket::textMessageReceived, [&](const QString& t) { ownFrames.append(t); });
  QObject::connect(other.get(), &QWebSocket::textMessageReceived, [&](const QString& t) { otherFrames.append(t); });
  QVERIFY(test::waitUntil([&] { return own->state() == QAbstractSocket::ConnectedState; }));
  // The socket naming someone else must end up disconnected, while the user's own stays open.
  QVERIFY(test::waitUntil([&] { return other->state() == QAbstractSocket::UnconnectedState; }));

  const QString account = test::await(service_->listAccounts())[0].id;
  test::await(service_->createOrder({account, "EURUSD", "BUY", "MARKET", 0.1}));
  QVERIFY(test::waitUntil([&] { return !ownFrames.isEmpty(); }));
  const Json frame = json::parse(ownFrames[0].toUtf8());
  QCOMPARE(json::text(json::find(frame, "type")), QStringLiteral("notifications"));
  QCOMPARE(json::text(json::find(frame, "method")), QStringLiteral("create"));
  const Json& item = frame["payload"][0];
  QCOMPARE(json::text(json::find(item, "title")), QStringLiteral("Position opened"));
  QVERIFY(json::text(json::find(item, "message")).startsWith(QStringLiteral("EURUSD buy 0.1 lots")));
  QVERIFY(otherFrames.isEmpty());
  // The pushed notification is in the list too, unread.
  const auto after = readNotificationListAnswer(test::await(remote.getNotifications()));
  QCOMPARE(after.notifications[0].title, QStringLiteral("Position opened"));
  QCOMPARE(after.stats.unread, 1);

  // A pending order opens no position and tells nothing.
  const double below = sim_->exchange().quote("EURUSD").ask * 0.9;
  // A limit 10% below the ask stays pending, so no position opens.
  test::await(service_->createOrder({account, "EURUSD", "BUY", "BUY_LIMIT", 0.1, below}));
  // A frame that must not come cannot be waited for, so it gets 100 ms of real time to show up
  // before the count is checked.
  QTest::qWait(100);
  QCOMPARE(ownFrames.size(), 1);
}

// With the option, every "subscribe_positions" is answered with all the user's open
// positions, as many trading backends do; a session signed in with two open
// positions then settles: after two seconds nothing more is asked until its timers
// come round.
void SimBackendSocketTest::positionSnapshotsOnSubscribeWhenAsked() {
  // The round without the option is the comparison: the requests must settle in both, and only the
  // second round may see a snapshot.
  for (const bool snapshots : {false, true}) {
    // init() has already started a backend with the usual options, so it is taken down before one
    // with this option replaces it.
    cleanup();
    startSim(SimBackend::Options{.demoPassword = kPassword, .seed = 3, .pushPositionsOnSubscribe = snapshots});
    signIn();
    const QString account = test::await(service_->listAccounts())[0].id;
    // Both positions are opened before the session exists, so it has to learn of them by itself
    // when it starts.
    for (const char* symbol : {"EURUSD", "XAUUSD"}) {
      const ForexOrderRequest order{account, symbol, "BUY", "MARKET", 0.1};
      test::await(service_->createOrder(order));
    }
    int refreshes = 0;
    QObject counting;  // the count ends with this round
    // Connected after the orders were placed, so only requests made by the session below are
    // counted. `counting` is the context object, and destroying it at the end of the round ends
    // the connection.
    QObject::connect(&sim_->server(), &backend::LoopbackBackend::requestReceived, &counting,
                     [&](const QString& path) { refreshes += path == u"/api/forex/trade/positions" ? 1 : 0; });
    auto socket = std::make_shared<ForexWebSocketService>(store_, *clock_);
    Pushes seen(*socket);
    auto session = std::make_unique<ForexSession>(std::make_shared<ForexService>(client_, *clock_), socket,
                                                  std::make_shared<InMemoryPreferencesStore>(), *clock_);
    test::await(session->initialize());
    QVERIFY(test::waitUntil([&] { return session->openPositions().size() == 2 && socket->isConnected(); }));
    // Moves simulated time in steps of 100 ms. After each step the requests it started are
    // answered and socket frames get 30 ms of real time, so the reactions to one step are in
    // before the next begins.
    const auto run = [&](int ms) {
      for (int elapsed = 0; elapsed < ms; elapsed += 100) {
        clock_->advance(100);
        test::waitUntil([&] { return client_->requestsInFlight() == 0; });
        QTest::qWait(30);
      }
    };
    // The first two seconds let the start-up requests finish; the next two must add none. If a
    // snapshot led to a refresh, and that to a new subscription and another snapshot, the count
    // would keep growing here.
    run(2'000);
    const int settled = refreshes;
    run(2'000);
    QCOMPARE(refreshes, settled);
    // Only a subscription snapshot or a refresh of the whole list shows both positions in one
    // push, so the option's effect can be read from the list size.
    const bool snapshotSeen =
        std::any_of(seen.positions.cbegin(), seen.positions.cend(), [](const auto& list) { return list.size() == 2; });
    QCOMPARE(snapshotSeen, snapshots);
    // Lets open requests finish first, so no answer is on its way when the session goes.
    test::waitUntil([&] { return client_->requestsInFlight() == 0; });
    session.reset();
  }
}

// With the option, every "subscribe_accounts" is answered with the listed accounts'
// balances, as many trading backends do. A session and the profile tab's funding
// tracker, with a gateway deposit pending above more settled deposits than the
// tracker shows: for 30 s nothing is asked beyond the tracker's 4 s poll and what
// the deposit's settling starts (one accounts refresh).
void SimBackendSocketTest::balanceSnapshotsOnSubscribeWhenAsked() {
  for (const bool snapshots : {false, true}) {
    cleanup();
    startSim(SimBackend::Options{.demoPassword = kPassword, .seed = 3, .pushBalancesOnSubscribe = snapshots});
    signIn();
    auto socket = std::make_shared<ForexWebSocketService>(store_, *clock_);
    Pushes seen(*socket);
    auto service = std::make_shared<ForexService>(client_, *clock_);
    auto session =
        std::make_shared<ForexSession>(service, socket, std::make_shared<InMemoryPreferencesStore>(), *clock_);
    test::await(session->initialize());
    QVERIFY(test::waitUntil([&] { return session->activeAccount().has_value() && socket->isConnected(); }));
    const ForexAccount account = *session->activeAccount();
    const QString user = *sim_->users().userForToken(store_->values().value("access_token"));
    // Six deposits of 100 go straight into the exchange and are accepted at once, one more than
    // the five rows the tracker below is told to show.
    for (int i = 0; i < 6; ++i) QCOMPARE(sim_->exchange().deposit(user, account.id, 100).status, 200);
    // This one goes through the gateway and stays pending, so the tracker has something to poll
    // for until it settles.
    test::await(service->depositEpayme(account.id, QStringLiteral("card"), 250));

    QHash<QString, int> asked;
    int subscriptions = 0;
    QObject counting;  // the counts end with this round
    // Counting starts once the session is up and the deposits are made, so the totals below hold
    // only what happens from the tracker's start on.
    QObject::connect(&sim_->server(), &backend::LoopbackBackend::requestReceived, &counting,
                     [&](const QString& path) { ++asked[path]; });
    QObject::connect(&sim_->server(), &backend::LoopbackBackend::frameReceived, &counting,
                     [&](const QString&, const QString& text) {
                       subscriptions += text.contains(QLatin1String("subscribe_accounts")) ? 1 : 0;
                     });
    auto tracker = std::make_unique<Mt5LiveFundingTrackerState>(
        ForexTerminalServices{.session = session, .socket = socket, .service = service, .clock = clock_.get()},
        Mt5LiveFundingTrackerOptions{.account = account, .limit = 5});
    QVERIFY(test::waitUntil([&] { return tracker->hasPendingOrActiveGateway(); }));
    // 300 steps of 100 ms make 30 s of simulated time. The 5 ms of real time after each let
    // timers, requests and pushes run in between.
    for (int elapsed = 0; elapsed < 30'000; elapsed += 100) {
      clock_->advance(100);
      QTest::qWait(5);
    }
    test::waitUntil([&] { return client_->requestsInFlight() == 0; });
    // With the 4 s poll, 30,000 / 4,000 gives 7, plus 1 for the start, so 8 ticks. The limit is
    // then 2 * (8 + 3) = 22 ledger requests; the 3 leaves room for loads outside the poll.
    const int ticks = 30'000 / Mt5LiveFundingTrackerState::kPollMs + 1;
    const int ledger = asked.value(QStringLiteral("/api/forex/transaction"));
    QVERIFY2(ledger <= 2 * (ticks + 3), qPrintable(QString::number(ledger)));
    // The tracker's first load and the settled deposit each ask for the accounts once.
    const int accounts = asked.value(QStringLiteral("/api/forex/account"));
    QVERIFY2(accounts <= 2, qPrintable(QString::number(accounts)));
    // Markets may be asked for at most as often as the accounts, so loading the one must not set
    // off extra loads of the other.
    QVERIFY(asked.value(QStringLiteral("/api/forex/market")) <= accounts);
    // The session subscribed before counting began, so the tracker must manage with that
    // subscription; a new one would bring another balance snapshot when the option is on.
    QCOMPARE(subscriptions, 0);
    QCOMPARE(tracker->hasPendingOrActiveGateway(), false);  // settled
    QCOMPARE(!seen.balances.isEmpty(), true);               // the settling's balance push
    // The tracker uses the session, so it goes first.
    tracker.reset();
    session.reset();
  }
}

void SimBackendSocketTest::accountReadsAnswerNotFoundForAWhile() {
  cleanup();
  // DEMO accounts are to be missing from 10 s until 40 s on the simulated clock, which the checks
  // below step through.
  startSim(SimBackend::Options{.demoPassword = kPassword,
                               .seed = 3,
                               .accountNotFound = SimBackend::Options::AccountOutage{
                                   .type = QStringLiteral("DEMO"), .afterMs = 10'000, .forMs = 30'000}});
  signIn();
  QString live;
  QString demo;
  // Sorts the two ids by type: the conditional picks the string that the id is assigned to.
  for (const ForexAccount& a : test::await(service_->listAccounts())) (a.type == u"LIVE" ? live : demo) = a.id;
  QVERIFY(!live.isEmpty() && !demo.isEmpty());
  // Positions and orders must fail or succeed alike. When they differ, the result is -1, which
  // matches neither of the two expected outcomes and so fails any comparison.
  const auto reads = [&](const QString& id) {
    const auto positions = outcomeOf(service_->listPositions(id, QStringLiteral("OPEN")));
    const auto orders = outcomeOf(service_->listOrders(id, QStringLiteral("PENDING")));
    return positions.first == orders.first ? positions : std::pair<int, QString>{-1, QStringLiteral("differ")};
  };
  const std::pair<int, QString> fine{200, QString()};
  const std::pair<int, QString> lost{404, QStringLiteral("Account not found")};

  QCOMPARE(reads(demo), fine);
  // Lands exactly on the start of the outage, which already counts as missing. The later step of
  // 30 s lands exactly on its end, which counts as found again.
  clock_->advance(10'000);
  QCOMPARE(reads(demo), lost);
  QCOMPARE(reads(live), fine);
  // Still listed all along.
  QCOMPARE(test::await(service_->listAccounts()).size(), 2);
  clock_->advance(30'000);
  QCOMPARE(reads(demo), fine);

  // The control route starts it now, for the LIVE account.
  const QByteArray started =
      rawExchange(sim_->server().port(), post("/sim/account-not-found", R"({"type":"live","seconds":5})"));
  QVERIFY2(started.startsWith("HTTP/1.1 200"), started.constData());
  QCOMPARE(reads(live), lost);
  QCOMPARE(reads(demo), fine);
  clock_->advance(5'000);
  QCOMPARE(reads(live), fine);
  // A type other than the account types is refused instead of being taken as "every account".
  const QByteArray refused =
      rawExchange(sim_->server().port(), post("/sim/account-not-found", R"({"type":"ALL","seconds":5})"));
  QVERIFY(refused.startsWith("HTTP/1.1 400"));
}

void SimBackendSocketTest::clientKeepsTheChosenAccountThroughAnOutage() {
  // As a person would try it: DEMO chosen, then the backend loses sight of DEMO for 30 s.
  signIn();
  auto socket = std::make_shared<ForexWebSocketService>(store_, *clock_);
  auto service = std::make_shared<ForexService>(client_, *clock_);
  auto prefs = std::make_shared<InMemoryPreferencesStore>();
  auto session = std::make_shared<ForexSession>(service, socket, prefs, *clock_);
  test::await(session->initialize());
  QVERIFY(test::waitUntil([&] { return session->activeAccount().has_value(); }));
  QString demo;
  // The choice is made explicitly, so that what is checked later is a person's selection and not
  // just the account the session started with.
  for (const ForexAccount& a : session->accounts()) {
    if (a.type == u"DEMO") demo = a.id;
  }
  session->selectAccountById(demo);
  // Lets the requests set off by the selection finish, so that no earlier answer arrives in the
  // middle of the outage.
  QVERIFY(test::waitUntil([&] { return client_->requestsInFlight() == 0; }));
  QTest::qWait(50);

  sim_->loseAccounts(QStringLiteral("DEMO"), 30'000);
  // Small steps with 2 ms of real time each let the session's timers fire in turn, as they would
  // over that span, instead of all being due at once after one big jump.
  const auto passTime = [&](qint64 ms) {
    for (qint64 moved = 0; moved < ms; moved += 100) {
      clock_->advance(100);
      QTest::qWait(2);
    }
    test::waitUntil([&] { return client_->requestsInFlight() == 0; });
  };
  // One period of the session's timer is enough for a read that is answered "not found".
  passTime(ForexSession::kTicketTimerMs);
  QVERIFY(session->accountStanding() == ForexAccountStanding::notFound);
  passTime(10'000);  // the accounts are loaded again meanwhile, still listing DEMO
  QCOMPARE(session->activeAccount()->id, demo);
  QVERIFY(session->accountStanding() == ForexAccountStanding::notFound);
  // Trading on the account is refused with the text for a missing account, although it is still
  // the chosen one.
  QCOMPARE(session->tradeRefusal(demo).value_or(QString()), ForexSession::kAccountNotFoundText);

  // Once it is over, the next read brings the account back, with nothing done.
  passTime(70'000);
  QCOMPARE(session->activeAccount()->id, demo);
  QVERIFY(session->accountStanding() == ForexAccountStanding::usual);
  // The stored choice is checked as well: had the session switched to the LIVE account meanwhile
  // and saved that, the next start would open the wrong one.
  QCOMPARE(prefs->getString(ForexSession::kActiveAccountKey).value_or(QString()), demo);
  session.reset();
}

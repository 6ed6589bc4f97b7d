#pragma once
// A forex session on a real REST client and socket, both talking to one loopback
// backend, with an in-memory preferences store and a manual clock.

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QSet>
#include <QSignalSpy>
#include <memory>

#include "backend/loopback_backend.h"
#include "core/config/app_config.h"
#include "core/network/api_client.h"
#include "core/storage/in_memory_preferences_store.h"
#include "core/storage/in_memory_secure_store.h"
#include "core/time/clock.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "support/test_support.h"

namespace qv::test {

inline const QString kAccountsPath = QStringLiteral("/api/forex/account");
inline const QString kMarketsPath = QStringLiteral("/api/forex/market");
inline const QString kStatusPath = QStringLiteral("/api/forex/market/status");
inline const QString kPositionsPath = QStringLiteral("/api/forex/trade/positions");
inline const QString kOrdersPath = QStringLiteral("/api/forex/trade/orders");
inline const QString kSessionSocketPath = QStringLiteral("/api/ws/forex/prices");
inline const QString kLedgerPath = QStringLiteral("/api/forex/transaction");
inline const QString kEpaymeStatusPath = QStringLiteral("/api/finance/deposit/fiat/epayme/status");
inline const QString kCoinsbuyStatusPath = QStringLiteral("/api/finance/deposit/fiat/coinsbuy/status");

inline Json account(const char* id, const char* accountId, const char* type, const char* status = "ACTIVE") {
  return Json{{"id", id}, {"accountId", accountId}, {"type", type}, {"status", status}};
}

inline Json market(const char* symbol, const char* status = "ACTIVE", const Json& category = nullptr) {
  Json m{{"symbol", symbol}, {"status", status}};
  if (!category.is_null()) m["category"] = category;
  return m;
}

inline Json position(const char* id, const char* symbol, const char* accountId = "a1", double entry = 1.1,
                     double lots = 0.1) {
  return Json{{"id", id},     {"accountId", accountId}, {"symbol", symbol}, {"side", "BUY"},
              {"lots", lots}, {"entryPrice", entry},    {"status", "OPEN"}};
}

// The scripted terminal of the screen tests: a LIVE and a DEMO account, five
// markets with their precisions, two open positions and a pending order on the
// LIVE account.
inline const QString kLiveId = QStringLiteral("live-1");
inline const QString kLiveLogin = QStringLiteral("12345678");
inline const QString kDemoId = QStringLiteral("demo-1");
inline const QString kDemoLogin = QStringLiteral("87654321");
// Tuesday 15 December 2026, 12:00 UTC: the FX week is open.
inline constexpr qint64 kWeekdayMs = 1'797'336'000'000LL;
// Saturday 12 December 2026, 12:00 UTC: the FX weekend.
inline constexpr qint64 kSaturdayMs = 1'797'076'800'000LL;

inline Json terminalMarket(const char* symbol, int precision, const char* category) {
  Json m = market(symbol, "ACTIVE", category);
  m["precision"] = precision;
  m["minLot"] = 0.01;
  m["lotStep"] = 0.01;
  m["maxLot"] = 100;
  return m;
}

inline Json terminalMarkets() {
  return Json::array({terminalMarket("EURUSD", 5, "forex"), terminalMarket("USDJPY", 3, "forex"),
                      terminalMarket("EURJPY", 3, "forex"), terminalMarket("XAUUSD", 2, "metals"),
                      terminalMarket("BTCUSD", 2, "crypto")});
}

inline Json terminalPositions() {
  Json buy = position("7f3a91", "EURUSD", "live-1", 1.0845, 0.1);
  buy["currentPrice"] = 1.08612;
  buy["profit"] = 16.2;
  buy["openedAt"] = "2026-12-15T09:41:12Z";
  Json sell = position("7f3a92", "XAUUSD", "live-1", 2031.45, 0.05);
  sell["side"] = "SELL";
  sell["currentPrice"] = 2038.9;
  sell["profit"] = -37.25;
  sell["stopLossPrice"] = 2045.0;
  sell["openedAt"] = "2026-12-15T10:02:40Z";
  return Json::array({buy, sell});
}

inline Json terminalOrders() {
  return Json::array({Json{{"id", "9c02"},
                           {"accountId", "live-1"},
                           {"symbol", "USDJPY"},
                           {"side", "BUY"},
                           {"type", "LIMIT"},
                           {"lots", 0.2},
                           {"price", 149.5},
                           {"status", "PENDING"},
                           {"createdAt", "2026-12-15T08:15:00Z"}}});
}

// Records every value a signal of the session carries.
template <class T, class Signal>
std::shared_ptr<QList<T>> record(ForexSession& session, Signal signal) {
  auto values = std::make_shared<QList<T>>();
  QObject::connect(&session, signal, &session, [values](const T& v) { values->append(v); });
  return values;
}

// The ids of accounts or positions, in order.
template <class T>
QStringList idsOf(const QList<T>& items) {
  QStringList out;
  for (const auto& item : items) out.append(item.id);
  return out;
}

struct ForexSessionHarness {
  backend::LoopbackBackend server;
  std::shared_ptr<InMemorySecureStore> secure = std::make_shared<InMemorySecureStore>();
  std::shared_ptr<InMemoryPreferencesStore> prefs = std::make_shared<InMemoryPreferencesStore>();
  ManualClock clock;
  std::shared_ptr<ApiClient> client;
  std::shared_ptr<ForexService> service;
  std::shared_ptr<ForexWebSocketService> socket;
  std::unique_ptr<ForexSession> session;

  Json accounts = Json::array();
  // Dezivoz per account id ("" for a request without one).
  QHash<QString, Json> marketsByAccount;
  QHash<QString, Json> positionsByAccount;
  QHash<QString, Json> ordersByAccount;
  // Ledger rows by "forexAccountId" ("" for the rows of all the user's accounts),
  // answered sorted and paged as the request asks.
  QHash<QString, Json> ledgerByAccount;
  // Gateway status answers by reference; {"status": "PENDING"} for others.
  QHash<QString, Json> paymentStatuses;
  // Account ids the backend does not know (closed, archived, or never had): their
  // positions and orders are answered 404 "Account not found".
  QSet<QString> unknownAccounts;
  // Open unless a test says otherwise.
  std::function<backend::Reply(const backend::RecordedRequest&)> statusReply = [](const backend::RecordedRequest&) {
    return backend::Reply::json(Json{{"data", Json{{"isOpen", true}}}});
  };

  ForexSessionHarness() {
    if (!server.start()) throw std::runtime_error("loopback backend did not start");
    AppConfig::resetForTesting();
    AppConfig::initialize(writeTempConfig(Json{{"baseUrl", json::toStd(server.baseUrl())},
                                               {"fallbackBaseUrl", json::toStd(server.baseUrl())},
                                               {"wsBaseUrl", json::toStd(server.wsBaseUrl())}}));
    server.on("GET", QStringLiteral("/api/forex/market/ticker"), backend::Reply::json(Json{{"data", Json::array()}}));
    server.on("GET", kAccountsPath, [this](const backend::RecordedRequest&) {
      return backend::Reply::json(Json{{"data", accounts}});
    });
    server.on("GET", kMarketsPath, [this](const backend::RecordedRequest& r) {
      return backend::Reply::json(
          Json{{"data", marketsByAccount.value(r.query.queryItemValue("accountId"), Json::array())}});
    });
    server.on("GET", kStatusPath, [this](const backend::RecordedRequest& r) { return statusReply(r); });
    server.on("GET", kPositionsPath, [this](const backend::RecordedRequest& r) {
      const QString id = r.query.queryItemValue("accountId");
      if (unknownAccounts.contains(id)) return accountNotFound();
      return backend::Reply::json(Json{{"data", positionsByAccount.value(id, Json::array())}});
    });
    server.on("GET", kOrdersPath, [this](const backend::RecordedRequest& r) {
      const QString id = r.query.queryItemValue("accountId");
      if (unknownAccounts.contains(id)) return accountNotFound();
      return backend::Reply::json(Json{{"data", ordersByAccount.value(id, Json::array())}});
    });
    server.on("GET", kLedgerPath, [this](const backend::RecordedRequest& r) { return ledgerPage(r); });
    for (const QString& path : {kEpaymeStatusPath, kCoinsbuyStatusPath}) {
      server.on("GET", path, [this](const backend::RecordedRequest& r) {
        return backend::Reply::json(
            paymentStatuses.value(r.query.queryItemValue("reference"), Json{{"status", "PENDING"}}));
      });
    }
    client = std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), secure);
    service = std::make_shared<ForexService>(client, clock);
    socket = std::make_shared<ForexWebSocketService>(secure, clock);
    newSession();
  }
  ~ForexSessionHarness() {
    // Requests still out end here, while the clock and stores their callers
    // read after the answer are alive.
    (void)QTest::qWaitFor([this] { return client->requestsInFlight() == 0; }, 5000);
    session.reset();
    socket.reset();
    AppConfig::resetForTesting();
  }

  // A fresh session object on the same store, client and socket (a restart).
  void newSession() {
    session.reset();
    session = std::make_unique<ForexSession>(service, socket, prefs, clock);
  }

  // A restart: a new socket and a new session on the same stores.
  void restart() {
    session.reset();
    socket = std::make_shared<ForexWebSocketService>(secure, clock);
    newSession();
  }

  ForexSession& s() { return *session; }

  static backend::Reply accountNotFound() { return backend::Reply::json(Json{{"message", "Account not found"}}, 404); }

  // Scripts the terminal (see terminalMarkets) with the clock on a weekday, or
  // on a Saturday, when the backend reports the FX and metal markets closed.
  void scriptTerminal(bool weekend = false) {
    clock.setNow(weekend ? kSaturdayMs : kWeekdayMs);
    Json live = account("live-1", "12345678", "LIVE");
    live["balance"] = 10250;
    live["equity"] = 10262.45;
    live["leverage"] = 100;
    Json demo = account("demo-1", "87654321", "DEMO");
    demo["balance"] = 100000;
    accounts = Json::array({demo, live});  // the session puts LIVE first
    marketsByAccount.insert(kLiveId, terminalMarkets());
    marketsByAccount.insert(kDemoId, terminalMarkets());
    positionsByAccount.insert(kLiveId, terminalPositions());
    ordersByAccount.insert(kLiveId, terminalOrders());
    statusReply = [weekend](const backend::RecordedRequest& r) {
      const bool open = !weekend || r.query.queryItemValue("category") == u"crypto";
      return backend::Reply::json(Json{{"data", Json{{"isOpen", open}, {"timezone", "UTC"}}}});
    };
  }

  // The scripted terminal running: the LIVE account active, its markets, their
  // statuses and its tickets loaded, the socket open.
  void startTerminal(bool weekend = false) {
    scriptTerminal(weekend);
    startWithAccount();
    waitUntil([&] {
      return session->markets().size() == 5 && session->openPositions().size() == 2 &&
             session->pendingOrders().size() == 1 && session->marketStatusFor(QStringLiteral("BTCUSD")).has_value();
    });
    settle();
  }

  // One page of the kept ledger rows: sorted by "sortField" ("createdAt" text
  // compares as time) in "sortOrder", "perPage" rows from page "page".
  backend::Reply ledgerPage(const backend::RecordedRequest& r) {
    QList<Json> rows;
    for (const Json& row : ledgerByAccount.value(r.query.queryItemValue("forexAccountId"), Json::array())) {
      rows.append(row);
    }
    const std::string field = json::toStd(r.query.queryItemValue("sortField"));
    if (!field.empty()) {
      const bool descending = r.query.queryItemValue("sortOrder").toUpper() == u"DESC";
      std::stable_sort(rows.begin(), rows.end(), [&](const Json& a, const Json& b) {
        const QString x = json::text(json::find(a, field));
        const QString y = json::text(json::find(b, field));
        return descending ? y < x : x < y;
      });
    }
    const int perPage = std::max(1, r.query.queryItemValue("perPage").toInt());
    const int page = std::max(1, r.query.queryItemValue("page").toInt());
    Json items = Json::array();
    for (const Json& row : rows.mid(qsizetype(page - 1) * perPage, perPage)) items.push_back(row);
    return backend::Reply::json(Json{{"data", items}, {"total", rows.size()}, {"page", page}, {"perPage", perPage}});
  }

  // The clock's time as the backend stamps a ledger row it files now.
  std::string stampNow() const {
    return QDateTime::fromMSecsSinceEpoch(clock.nowMs(), Qt::UTC).toString(Qt::ISODate).toStdString();
  }

  // Lists `row` in the LIVE account's ledger, as the backend does when it files a
  // withdrawal or starts a deposit; the row gets no push.
  void listLiveRow(const Json& row) {
    Json rows = ledgerByAccount.value(kLiveId, Json::array());
    rows.push_back(row);
    ledgerByAccount.insert(kLiveId, rows);
  }

  // Makes `fallback` the REST fallback host (the client switches to it at the first
  // time-out), answering the accounts and the ledger from the same books as this
  // backend; other reads get an empty list.
  void useFallbackHost(backend::LoopbackBackend& fallback) {
    fallback.on("GET", kAccountsPath, [this](const backend::RecordedRequest&) {
      return backend::Reply::json(Json{{"data", accounts}});
    });
    fallback.on("GET", kLedgerPath, [this](const backend::RecordedRequest& r) { return ledgerPage(r); });
    fallback.setFallback([](const backend::RecordedRequest&) {
      return backend::Reply::json(Json{{"data", Json::array()}});
    });
    AppConfig::resetForTesting();
    AppConfig::initialize(writeTempConfig(Json{{"baseUrl", json::toStd(server.baseUrl())},
                                               {"fallbackBaseUrl", json::toStd(fallback.baseUrl())},
                                               {"wsBaseUrl", json::toStd(server.wsBaseUrl())}}));
  }

  // Pushes a balance of the account with the login `login` and waits until the session has it.
  bool pushBalance(const QString& login, double balance, double equity, double margin = 0) {
    QSignalSpy balances(session.get(), &ForexSession::allBalancesStream);
    push(balanceFrame(login, balance, equity, margin));
    return waitUntil([&] { return !balances.isEmpty(); });
  }

  // A backend that pushes `frame(i)` every `everyMs` of the test clock for `forMs`,
  // as trading backends push an account's equity while prices move its open
  // positions. Each frame is handled by the client before the clock moves on, and
  // the clock moves in steps of at most 100 ms, the client's answers arriving between.
  bool pushEvery(qint64 everyMs, qint64 forMs, const std::function<Json(int)>& frame) {
    constexpr qint64 kStepMs = 100;
    for (int i = 0; qint64(i) * everyMs < forMs; ++i) {
      QSignalSpy balances(socket.get(), &ForexWebSocketService::accountStream);
      QSignalSpy events(socket.get(), &ForexWebSocketService::orderEventsStream);
      push(frame(i));
      if (!waitUntil([&] { return !balances.isEmpty() || !events.isEmpty(); })) return false;
      for (qint64 moved = 0; moved < everyMs; moved += kStepMs) {
        clock.advance(std::min(kStepMs, everyMs - moved));
        if (everyMs > kStepMs) QTest::qWait(5);
      }
    }
    return true;
  }
  // A balance push of the account with the login `login`.
  static Json balanceFrame(const QString& login, double balance, double equity, double margin = 0,
                           std::optional<double> credit = {}) {
    Json data{{"balance", balance}, {"equity", equity}, {"margin", margin}};
    if (credit) data["credit"] = *credit;
    return Json{{"type", "account_balance_update"}, {"accountId", json::toStd(login)}, {"data", data}};
  }

  // Answers every "subscribe_accounts" with a balance push of each listed account
  // the backend holds (by "id"), with the figures of its record, as many backends do.
  void answerAccountSubscriptionsWithBalances() {
    server.onFrame(kSessionSocketPath, [this](backend::SocketPeer& peer, const QString& text) {
      const Json frame = json::parse(text.toUtf8());
      const Json* ids = json::find(frame, "accountIds");
      if (json::text(json::find(frame, "type")) != u"subscribe_accounts" || !ids || !ids->is_array()) return;
      for (const Json& id : *ids) {
        for (const Json& a : accounts) {
          if (!peer.socket || json::text(json::find(a, "id")) != json::text(&id)) continue;
          const Json data{{"balance", json::numberOrZero(json::find(a, "balance"))},
                          {"equity", json::numberOrZero(json::find(a, "balance"))},
                          {"margin", json::numberOrZero(json::find(a, "margin"))}};
          const Json push{{"type", "account_balance_update"}, {"accountId", id}, {"data", data}};
          peer.socket->sendTextMessage(QString::fromStdString(push.dump()));
        }
      }
    });
  }
  int subscribeAccountsFrames() {
    int n = 0;
    for (const backend::SocketPeer* p : server.peers(kSessionSocketPath)) {
      for (const QString& f : p->received) n += f.contains(QLatin1String("\"subscribe_accounts\"")) ? 1 : 0;
    }
    return n;
  }

  // Requests to `path` whose query has accountId=`id`.
  int countFor(const QString& path, const QString& id) {
    int n = 0;
    for (const auto& r : server.requestsTo(path)) n += r.query.queryItemValue("accountId") == id ? 1 : 0;
    return n;
  }
  bool waitForRequests(const QString& path, int count) { return server.waitForRequests(count, 5000, path); }

  // Loads the accounts and waits for the markets and the tickets of the chosen one.
  void loadAccounts() {
    const int markets = server.countTo(kMarketsPath);
    const int positions = server.countTo(kPositionsPath);
    test::await(session->refreshAccounts());
    if (!session->activeAccount()) return;
    waitUntil([&] { return server.countTo(kMarketsPath) > markets && server.countTo(kPositionsPath) > positions; });
    settle();
  }

  // Initialises the session with the scripted accounts and waits until one is
  // active and the socket is open.
  void startWithAccount() {
    test::await(session->initialize());
    waitUntil([&] { return session->activeAccount().has_value() && peer() && peer()->isOpen(); });
    settle();
  }

  // Lets answers already sent arrive and their handlers run.
  void settle(int ms = 60) { QTest::qWait(ms); }

  void push(const Json& frame) { server.push(kSessionSocketPath, frame); }
  // Pushes a "position_update" or "order_update" frame and waits until the socket
  // has handled it (both end with an order event).
  bool pushEvent(const Json& frame) {
    QSignalSpy events(socket.get(), &ForexWebSocketService::orderEventsStream);
    push(frame);
    return waitUntil([&] { return !events.isEmpty(); });
  }
  bool pushPositions(const Json& positions) {
    return pushEvent(Json{{"type", "position_update"}, {"data", positions}});
  }
  bool pushPrice(const char* symbol, double bid, double ask) {
    QSignalSpy prices(socket.get(), &ForexWebSocketService::pricesStream);
    push(Json{{"type", "price"}, {"symbol", symbol}, {"bid", bid}, {"ask", ask}});
    return waitUntil([&] { return !prices.isEmpty(); });
  }
  bool socketOpen() {
    return waitUntil([&] { return peer() && peer()->isOpen(); });
  }
  backend::SocketPeer* peer() { return server.lastPeer(kSessionSocketPath); }
  QStringList frames() { return peer() ? peer()->received : QStringList(); }
};

}  // namespace qv::test

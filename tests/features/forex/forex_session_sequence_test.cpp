#include "features/forex/forex_session_sequence_test.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/async/detached.h"
#include "features/forex/data/services/forex_load_recovery.h"
#include "features/forex/data/services/forex_trading.h"
#include "features/forex/forex_session_harness.h"

using namespace qv;

// Named, not anonymous: the test program is built as one unit with its neighbours.
namespace forex_sequence {

using backend::RecordedRequest;
using backend::Reply;
using test::ForexSessionHarness;

// Seeds 1..kSequences, each a sequence of kSteps steps. QV_SEQUENCE_SEED=<n> runs
// one seed alone; QV_SEQUENCE_SURVEY=1 runs them all and lists every seed that
// breaks a rule rather than stopping at the first.
constexpr int kSequences = 200;
constexpr int kSteps = 30;

const QString kOrderPath = QStringLiteral("/api/forex/trade/order");
const QString kModifyPath = QStringLiteral("/api/forex/trade/positions/modify");
const QString kClosePath = QStringLiteral("/api/forex/trade/positions/close");
const QString kOrderPrefix = QStringLiteral("/api/forex/trade/orders/");

// Every account the backend may list, in the order it lists them first.
struct KnownAccount {
  const char* id;
  const char* number;
  const char* type;
};
constexpr KnownAccount kAccounts[] = {{"demo-1", "87654321", "DEMO"},
                                      {"live-1", "12345678", "LIVE"},
                                      {"live-2", "22223333", "LIVE"},
                                      {"demo-2", "44445555", "DEMO"}};
constexpr const char* kBlocked = "SUSPENDED";
// Answers the backend holds back at once at most: the client keeps a few
// connections per host, and a request queued behind held ones would never leave.
constexpr int kMostHeld = 3;

// A preferences store that counts the writes of the saved account choice, so a
// choice written and put back within one step still shows.
class ChoiceRecordingStore : public InMemoryPreferencesStore {
 public:
  bool setValue(const QString& key, const PreferenceValue& value) override {
    if (key == ForexSession::kActiveAccountKey) {
      const QString* text = std::get_if<QString>(&value);
      writes.append(text ? *text : QStringLiteral("<not text>"));
    }
    return InMemoryPreferencesStore::setValue(key, value);
  }
  bool remove(const QString& key) override {
    if (key == ForexSession::kActiveAccountKey && containsKey(key)) writes.append(QStringLiteral("<removed>"));
    return InMemoryPreferencesStore::remove(key);
  }
  QStringList writes;
};

QString kindOf(const std::optional<ForexAccount>& account) {
  if (!account) return QStringLiteral("none");
  return account->type.toUpper() == u"LIVE" ? QStringLiteral("LIVE") : QStringLiteral("DEMO");
}

QString nameOf(const std::optional<ForexAccount>& account) {
  return account ? QStringLiteral("%1 (%2)").arg(account->id, kindOf(account)) : QStringLiteral("none");
}

bool sameAccount(const std::optional<ForexAccount>& a, const std::optional<ForexAccount>& b) {
  return a.has_value() == b.has_value() && (!a || a->id == b->id);
}

bool names(const ForexAccount& account, const QString& text) {
  return account.id == text || account.accountId == text;
}

bool listedIn(const QList<ForexAccount>& accounts, const QString& text) {
  return std::any_of(accounts.begin(), accounts.end(), [&](const ForexAccount& a) { return names(a, text); });
}

// One sequence: a session on the loopback backend, the backend's own state, and
// the trader's open account sheet, driven by one seed.
class Sequence {
 public:
  explicit Sequence(quint32 seed) : seed_(seed), random_(seed) {
    // The client's time limits run on the harness's clock: a held answer becomes a
    // time-out when the test moves the clock past them.
    h_.prefs = prefs_;
    h_.client = std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), h_.secure, h_.clock);
    h_.service = std::make_shared<ForexService>(h_.client, h_.clock);
    h_.clock.setNow(test::kWeekdayMs);
    for (const KnownAccount& a : kAccounts) {
      const QString id = QString::fromLatin1(a.id);
      status_.insert(id, QStringLiteral("ACTIVE"));
      h_.marketsByAccount.insert(id, test::terminalMarkets());
      h_.positionsByAccount.insert(id, Json::array());
      h_.ordersByAccount.insert(id, Json::array());
    }
    listed_ = {QStringLiteral("demo-1"), QStringLiteral("live-1")};
    h_.positionsByAccount.insert(test::kLiveId, test::terminalPositions());
    h_.ordersByAccount.insert(test::kLiveId, test::terminalOrders());
    h_.positionsByAccount.insert(test::kDemoId, Json::array({test::position("d-7", "USDJPY", "demo-1", 149.2)}));
    // How the trader left the terminal last time, and how the backend stands now.
    const int saved = pick(3);
    if (saved == 1) prefs_->setString(ForexSession::kActiveAccountKey, test::kDemoId);
    if (saved == 2) prefs_->setString(ForexSession::kActiveAccountKey, test::kLiveId);
    if (pick(4) == 0) status_.insert(test::kDemoId, QString::fromLatin1(kBlocked));
    publishAccounts();
    h_.server.setGate([this](const RecordedRequest& r) { return answer(r); });
    h_.newSession();
    watch();
  }

  ~Sequence() {
    *alive_ = false;
    // Held answers go out, so nothing waits on them when the harness ends.
    h_.server.setGate({});
    h_.server.releaseHeld();
    (void)test::waitUntil([this] { return h_.client->requestsInFlight() == 0; }, 3000);
  }

  // Runs the steps; the first rule broken, with the steps that led to it.
  std::optional<QString> run(int steps) {
    begin(QStringLiteral("the terminal starts (saved choice: %1; accounts listed: %2)")
              .arg(savedChoice().value_or(QStringLiteral("none")), listedText()));
    windowOpen_ = true;
    runDetached(h_.s().initialize());
    if (auto broken = finish()) return broken;
    for (int i = 0; i < steps; ++i) {
      // The rest of a scenario goes first, one checked step at a time.
      if (script_.isEmpty()) {
        step();
      } else {
        script_.takeFirst()();
      }
      if (auto broken = finish()) return broken;
    }
    return std::nullopt;
  }

 private:
  // ---- The backend ----

  void publishAccounts() {
    h_.accounts = Json::array();
    for (const QString& id : listed_) {
      for (const KnownAccount& a : kAccounts) {
        if (id == QLatin1String(a.id)) h_.accounts.push_back(test::account(a.id, a.number, a.type, "ACTIVE"));
      }
      h_.accounts.back()["status"] = json::toStd(status_.value(id));
      h_.accounts.back()["balance"] = 1000;
      h_.accounts.back()["leverage"] = 100;
    }
  }

  QString listedText() const {
    QStringList out;
    for (const QString& id : listed_) {
      out.append(status_.value(id) == u"ACTIVE" ? id : id + QStringLiteral(" blocked"));
    }
    return out.isEmpty() ? QStringLiteral("none") : out.join(QStringLiteral(", "));
  }

  enum class Fault { none, error, timeout };
  // `refused`: a 4xx answer other than "Account not found"; `lateNotFound`: that
  // answer held back until the server sends its late answers.
  enum class TradeFault { none, notFound, error, late, refused, lateNotFound };

  static Reply notFound() { return ForexSessionHarness::accountNotFound(); }
  // The backend refuses it on its own grounds: nothing was done.
  Reply refusal() {
    static const std::pair<int, const char*> kinds[] = {
        {409, "Duplicate order"}, {422, "Lot size too small"}, {400, "Market is closed"}};
    const auto& [status, text] = kinds[pick(3)];
    return Reply::json(Json{{"message", text}}, status);
  }
  static Reply serverError() { return Reply::json(Json{{"message", "Internal server error"}}, 500); }
  // No answer in time: held until the clock passes the client's limit, or sent late.
  Reply late(Reply reply) {
    if (h_.server.heldOpen() >= kMostHeld) return Reply::dropConnection();
    return reply.heldBack();
  }
  Reply failing(Fault fault) { return fault == Fault::error ? serverError() : late(serverError()); }

  std::optional<Reply> answer(const RecordedRequest& r) {
    if (r.method == "GET" && r.path == test::kAccountsPath) {
      if (accountsFault_ != Fault::none) return failing(accountsFault_);
      if (emptyAnswers_ > 0) {
        --emptyAnswers_;
        answeredLists_.append(QStringList());
        return Reply::json(Json{{"data", Json::array()}});
      }
      if (!h_.accounts.empty()) listedAnswered_ = true;
      answeredLists_.append(listed_);
      return Reply::json(Json{{"data", h_.accounts}});
    }
    if (r.method == "GET" && (r.path == test::kPositionsPath || r.path == test::kOrdersPath)) {
      const QString id = r.query.queryItemValue("accountId");
      if (h_.unknownAccounts.contains(id)) {
        toldUnknown(id);
        return notFound();
      }
      if (readFault_ != Fault::none) return failing(readFault_);
      saidUnknown_.remove(id);
      return std::nullopt;  // the harness's lists
    }
    if (r.method == "POST" && (r.path == kOrderPath || r.path == kModifyPath || r.path == kClosePath)) {
      const Json body = r.json();
      const QString account = json::text(json::find(body, "accountId"));
      const QString what = r.path == kOrderPath   ? QStringLiteral("an order")
                           : r.path == kClosePath ? QStringLiteral("a close")
                                                  : QStringLiteral("a change of levels");
      checkTradeRequest(account, what);
      if (auto refused = tradeFault(account)) {
        if (r.path == kOrderPath && !refused->held && !refused->drop && refused->status >= 400 &&
            refused->status < 500) {
          refusedOrders_.insert(orderKey(account, json::text(json::find(body, "type"))));
        }
        return refused;
      }
      if (r.path == kOrderPath) return placed(account, body);
      if (r.path == kClosePath) {
        removeRow(h_.positionsByAccount, json::text(json::find(body, "positionId")));
        return tradeAnswer(Json{{"data", {{"message", "Closed"}}}});
      }
      return tradeAnswer(Json{{"data", {{"message", "Modified"}}}});
    }
    if (r.method == "DELETE" && r.path.startsWith(kOrderPrefix)) {
      const QString id = r.path.mid(kOrderPrefix.size());
      const QString account = ownerOf(h_.ordersByAccount, id);
      if (!account.isEmpty()) checkTradeRequest(account, QStringLiteral("a cancel of order ") + id);
      if (auto refused = tradeFault(account)) return refused;
      removeRow(h_.ordersByAccount, id);
      return tradeAnswer(Json{{"data", {{"message", "Cancelled"}}}});
    }
    return std::nullopt;
  }

  // The rules every trade request must keep, checked as the backend receives it.
  void checkTradeRequest(const QString& account, const QString& what) {
    const std::optional<ForexAccount>& shown = h_.s().activeAccount();
    if (!shown || !names(*shown, account)) {
      broken_.append(QStringLiteral("%1 for %2 reached the backend while %3 was shown")
                         .arg(what, account.isEmpty() ? QStringLiteral("no account") : account, nameOf(shown)));
    }
    if (saidUnknown_.contains(account)) {
      broken_.append(QStringLiteral("%1 for %2 reached the backend, which last answered \"Account not found\" for it")
                         .arg(what, account));
    }
  }

  std::optional<Reply> tradeFault(const QString& account) {
    const TradeFault fault = std::exchange(nextTrade_, TradeFault::none);
    if (h_.unknownAccounts.contains(account) || fault == TradeFault::notFound) {
      toldUnknown(account);
      return notFound();
    }
    if (fault == TradeFault::lateNotFound) {
      // Whether the session ever hears it depends on when it is sent, and whether
      // its request timed out first: only the mark it may leave is checked.
      everSaidUnknown_.insert(account);
      return late(notFound());
    }
    if (fault == TradeFault::refused) return refusal();
    if (fault == TradeFault::error) return serverError();
    lateTrade_ = fault == TradeFault::late;
    return std::nullopt;
  }

  Reply tradeAnswer(const Json& body) {
    Reply reply = Reply::json(body);
    return std::exchange(lateTrade_, false) ? late(reply) : reply;
  }

  Reply placed(const QString& account, const Json& body) {
    const QString type = json::text(json::find(body, "type")).toUpper();
    const std::string id = std::to_string(++made_);
    if (type == u"MARKET") {
      h_.positionsByAccount[account].push_back(
          test::position(("p-" + id).c_str(), "EURUSD", json::toStd(account).c_str()));
      return tradeAnswer(Json{{"data", {{"positionId", "p-" + id}, {"entryPrice", 1.0863}, {"message", "Filled"}}}});
    }
    h_.ordersByAccount[account].push_back(Json{{"id", "o-" + id},
                                               {"accountId", json::toStd(account)},
                                               {"symbol", "EURUSD"},
                                               {"side", "BUY"},
                                               {"type", "LIMIT"},
                                               {"lots", 0.1},
                                               {"price", 1.07},
                                               {"status", "PENDING"}});
    return tradeAnswer(Json{{"data", {{"id", "o-" + id}, {"price", 1.07}, {"message", "Placed"}}}});
  }

  void toldUnknown(const QString& account) {
    saidUnknown_.insert(account);
    everSaidUnknown_.insert(account);
  }

  static QString orderKey(const QString& account, const QString& type) { return account + u'|' + type.toUpper(); }

  static void removeRow(QHash<QString, Json>& books, const QString& id) {
    for (Json& rows : books) {
      Json kept = Json::array();
      for (const Json& row : rows) {
        if (json::text(json::find(row, "id")) != id) kept.push_back(row);
      }
      rows = kept;
    }
  }

  static QString ownerOf(const QHash<QString, Json>& books, const QString& id) {
    for (auto it = books.begin(); it != books.end(); ++it) {
      for (const Json& row : it.value()) {
        if (json::text(json::find(row, "id")) == id) return it.key();
      }
    }
    return {};
  }

  // ---- Steps ----

  int pick(int n) { return int(random_.bounded(quint32(n))); }
  template <class T>
  const T& oneOf(const QList<T>& items) {
    return items.at(pick(int(items.size())));
  }

  QStringList unlisted() const {
    QStringList out;
    for (const KnownAccount& a : kAccounts) {
      if (!listed_.contains(QLatin1String(a.id))) out.append(QString::fromLatin1(a.id));
    }
    return out;
  }

  void step() {
    struct Weighted {
      int weight;
      std::function<void()> run;
    };
    const QList<Weighted> steps = {
        {4, [this] { addAccount(); }},
        {5, [this] { dropAccount(); }},
        {4, [this] { blockOrUnblock(); }},
        {3, [this] { answerEmpty(); }},
        {3, [this] { forgetOrKnow(); }},
        {3, [this] { setReadFault(); }},
        {2, [this] { setAccountsFault(); }},
        {4, [this] { setTradeFault(); }},
        {8, [this] { pushRows(); }},
        {3, [this] { sendLateAnswers(); }},
        {6, [this] { timePasses(); }},
        {6, [this] { trader([this] { openScreen(); }); }},
        {4, [this] { trader([this] { openSheet(); }); }},
        {5, [this] { trader([this] { chooseListed(); }); }},
        {6, [this] { trader([this] { chooseSheetRow(); }); }},
        {5, [this] { trader([this] { place(); }); }},
        {3, [this] { trader([this] { closeOrModify(); }); }},
        {2, [this] { trader([this] { cancel(); }); }},
        {4, [this] { trader([this] { tryAgain(); }); }},
        {2, [this] { trader([this] { restart(); }); }},
        {1, [this] { trader([this] { signOut(); }); }},
        // Scenarios of a few steps each.
        {2, [this] { trader([this] { restartWithSavedChoiceDropped(); }); }},
        {2, [this] { trader([this] { choiceBeforeTheFirstAnswer(); }); }},
        {2, [this] { trader([this] { oneClickOrderRefused(); }); }},
        {2, [this] { trader([this] { outageOrderThroughARestart(); }); }},
        {3, [this] { trader([this] { tradeAnsweredAfterTheAccountChanged(); }); }},
    };
    int total = 0;
    for (const Weighted& s : steps) total += s.weight;
    int at = pick(total);
    for (const Weighted& s : steps) {
      if (at < s.weight) return s.run();
      at -= s.weight;
    }
  }

  // While signed out the trader can only sign in again.
  void trader(const std::function<void()>& action) {
    if (!signedOut_) return action();
    begin(QStringLiteral("trader signs in (the accounts are read)"));
    signedOut_ = false;
    runDetached(h_.s().refreshAccounts());
  }

  void addAccount() {
    const QStringList candidates = unlisted();
    if (candidates.isEmpty()) return blockOrUnblock();
    const QString id = oneOf(candidates);
    listed_.insert(pick(int(listed_.size()) + 1), id);
    h_.unknownAccounts.remove(id);
    publishAccounts();
    begin(QStringLiteral("server lists %1 (now: %2)").arg(id, listedText()));
  }

  void dropAccount(std::optional<QString> which = std::nullopt) {
    if (listed_.isEmpty()) return addAccount();
    // The shown account more often than the others: that is where the rules bite.
    const auto& shown = h_.s().activeAccount();
    QString id = shown && listed_.contains(shown->id) && pick(2) == 0 ? shown->id : oneOf(listed_);
    if (which && listed_.contains(*which)) id = *which;
    listed_.removeAll(id);
    const bool closed = pick(2) == 0;
    if (closed) h_.unknownAccounts.insert(id);
    publishAccounts();
    begin(QStringLiteral("server drops %1%2 (now: %3)")
              .arg(id, closed ? QStringLiteral(", its reads answer 404") : QString(), listedText()));
  }

  void blockOrUnblock() {
    if (listed_.isEmpty()) return addAccount();
    const QString id = oneOf(listed_);
    const bool block = status_.value(id) == u"ACTIVE";
    status_.insert(id, block ? QString::fromLatin1(kBlocked) : QStringLiteral("ACTIVE"));
    publishAccounts();
    begin(QStringLiteral("server %1 %2").arg(block ? QStringLiteral("blocks") : QStringLiteral("unblocks"), id));
  }

  void answerEmpty() {
    emptyAnswers_ = 1;
    begin(QStringLiteral("server will answer the next accounts read with no accounts"));
  }

  void forgetOrKnow() {
    const QStringList ids = listed_.isEmpty() ? QStringList{test::kLiveId} : listed_;
    const QString id = oneOf(ids);
    const bool forget = !h_.unknownAccounts.contains(id);
    if (forget) {
      h_.unknownAccounts.insert(id);
    } else {
      h_.unknownAccounts.remove(id);
    }
    begin(QStringLiteral("server %1 %2")
              .arg(forget ? QStringLiteral("answers \"Account not found\" for") : QStringLiteral("knows again"), id));
  }

  static QString faultText(Fault f) {
    return f == Fault::none    ? QStringLiteral("answer")
           : f == Fault::error ? QStringLiteral("fail with 500")
                               : QStringLiteral("time out");
  }

  void setReadFault() {
    readFault_ = Fault(pick(3));
    begin(QStringLiteral("server: position and order reads %1").arg(faultText(readFault_)));
  }

  void setAccountsFault() {
    accountsFault_ = Fault(pick(3));
    begin(QStringLiteral("server: accounts reads %1").arg(faultText(accountsFault_)));
  }

  void setTradeFault(std::optional<TradeFault> fault = std::nullopt) {
    nextTrade_ = fault.value_or(TradeFault(1 + pick(4)));
    static const QStringList texts = {{},
                                      QStringLiteral("404 \"Account not found\""),
                                      QStringLiteral("500"),
                                      QStringLiteral("no answer for now"),
                                      QStringLiteral("a refusal (4xx)"),
                                      QStringLiteral("404 \"Account not found\", held back")};
    begin(QStringLiteral("server will answer the next trade action with ") + texts.at(int(nextTrade_)));
  }

  void pushRows() {
    const auto& shown = h_.s().activeAccount();
    const int whose = pick(3);
    Json row = test::position(qPrintable(QStringLiteral("s-%1").arg(++made_)), "EURUSD", "");
    QString text;
    if (whose == 0 && shown) {
      row["accountId"] = json::toStd(shown->id);
      text = QStringLiteral("the shown account ") + shown->id;
    } else if (whose <= 1) {
      QStringList others;
      for (const KnownAccount& a : kAccounts) {
        if (!shown || shown->id != QLatin1String(a.id)) others.append(QString::fromLatin1(a.id));
      }
      const QString other = oneOf(others);
      row["accountId"] = json::toStd(other);
      text = QStringLiteral("another account, ") + other;
    } else {
      row.erase("accountId");
      text = QStringLiteral("no account");
    }
    begin(QStringLiteral("server pushes a position row of ") + text);
    if (!test::waitUntil([this] { return h_.peer() && h_.peer()->isOpen(); }, 500)) {
      note(QStringLiteral("(the socket was closed: nothing pushed)"));
      return;
    }
    QSignalSpy events(h_.socket.get(), &ForexWebSocketService::orderEventsStream);
    h_.push(Json{{"type", "position_update"}, {"data", Json::array({row})}});
    if (!test::waitUntil([&] { return !events.isEmpty(); }, 1000)) note(QStringLiteral("(not delivered)"));
  }

  void sendLateAnswers() {
    const int sent = h_.server.releaseHeld();
    begin(QStringLiteral("server sends the %1 answers it held back").arg(sent));
  }

  void timePasses() {
    static const qint64 spans[] = {250, 1'100, 12'500, 31'000};
    const qint64 span = spans[pick(4)];
    begin(QStringLiteral("%1 s pass").arg(double(span) / 1000.0));
    // In slices, the answers of what each slice started arriving before the next.
    for (qint64 moved = 0; moved < span; moved += 5'000) {
      h_.clock.advance(std::min<qint64>(5'000, span - moved));
      if (!settle()) return;
    }
  }

  void openScreen() {
    begin(QStringLiteral("trader opens the trade book (the accounts are read)"));
    runDetached(h_.s().refreshAccounts());
  }

  void openSheet() {
    sheet_.clear();
    for (const ForexAccount& a : ForexSession::sortLiveFirst(h_.s().accounts())) sheet_.append(a.id);
    begin(QStringLiteral("trader opens the account sheet (rows: %1)")
              .arg(sheet_.isEmpty() ? QStringLiteral("none") : sheet_.join(QStringLiteral(", "))));
  }

  void choose(const QString& id, const QString& text, bool throughSheet) {
    choice_ = id;
    choiceListed_ = listedIn(h_.s().accounts(), id);
    begin(text + (choiceListed_ ? QString() : QStringLiteral(" (no longer listed)")));
    if (throughSheet) {
      h_.s().selectAccountById(id);  // as the account sheet's row does
      sheet_.clear();                // the sheet closes
      return;
    }
    for (const ForexAccount& a : h_.s().accounts()) {
      if (a.id != id) continue;
      h_.s().selectAccount(a);  // as the wallet's account card does
      return;
    }
  }

  void chooseListed() {
    const QList<ForexAccount> accounts = h_.s().accounts();
    if (accounts.isEmpty()) return openScreen();
    const ForexAccount& a = oneOf(accounts);
    const bool throughSheet = pick(2) == 0;
    choose(a.id, QStringLiteral("trader chooses %1 from the %2").arg(a.id, throughSheet ? "sheet" : "wallet"),
           throughSheet);
  }

  void chooseSheetRow() {
    if (sheet_.isEmpty()) return openSheet();
    const QString id = oneOf(sheet_);
    choose(id, QStringLiteral("trader taps the sheet row %1").arg(id), true);
  }

  void place(std::optional<bool> forceMarket = std::nullopt, std::optional<bool> forceOneClick = std::nullopt) {
    const auto& shown = h_.s().activeAccount();
    if (!shown) return openSheet();  // no screen sends an order without an account
    const bool market = forceMarket.value_or(pick(2) == 0);
    const ForexEntryIntent intent{.accountId = shown->id,
                                  .leverage = shown->leverage,
                                  .symbol = QStringLiteral("EURUSD"),
                                  .side = QStringLiteral("BUY"),
                                  .type = market ? QStringLiteral("MARKET") : QStringLiteral("LIMIT"),
                                  .lots = 0.1,
                                  .shownPrice = market ? 1.0862 : 1.07,
                                  .price = market ? std::nullopt : std::optional(1.07)};
    const bool oneClick = forceOneClick.value_or(pick(2) == 0);
    begin(QStringLiteral("trader places a %1 order on %2 from the %3")
              .arg(market ? "market" : "limit", shown->id, oneClick ? "chart's one-click bar" : "order ticket"));
    runDetached(placeAndCheck(intent, oneClick ? ForexShowRule::beforeAnswer : ForexShowRule::onSuccess));
  }

  static QSet<QString> temporaryRows(const ForexSession& s) {
    QSet<QString> out;
    for (const ForexPosition& p : s.openPositions()) {
      if (p.id.startsWith(u"opt-")) out.insert(p.id);
    }
    for (const ForexOrder& o : s.pendingOrders()) {
      if (o.id.startsWith(u"opt-")) out.insert(o.id);
    }
    return out;
  }

  // An order the backend refused (4xx) leaves no row of its own once its answer is
  // in, and the book is read again (an account the backend cannot find is loaded
  // again instead).
  QCoro::Task<void> placeAndCheck(ForexEntryIntent intent, ForexShowRule rule) {
    const auto alive = alive_;
    const QPointer<ForexSession> session = h_.session.get();
    const QSet<QString> before = temporaryRows(*session);
    const ForexTradeResult result = co_await session->trading().placeOrder(intent, rule);
    if (!*alive || !session || session != h_.session.get()) co_return;
    if (!refusedOrders_.remove(orderKey(intent.accountId, intent.type))) co_return;
    for (const QString& id : temporaryRows(*session) - before) {
      breaks(QStringLiteral("the %1 order refused by the server (\"%2\") left its row %3")
                 .arg(intent.type.toLower(), result.message, id));
    }
    if (result.message != ForexSession::kAccountNotFoundText) {
      owedReads_.append(
          {h_.server.countTo(test::kPositionsPath),
           QStringLiteral("the %1 order refused by the server (\"%2\")").arg(intent.type.toLower(), result.message)});
    }
  }

  // Each refusal above is followed by a read of the book once the step has settled,
  // unless no account is left to read or a held answer still holds the read back.
  void checkOwedReads() {
    if (signedOut_ || !h_.s().activeAccount()) {
      owedReads_.clear();
      return;
    }
    if (h_.server.heldOpen() > 0) return;
    for (const auto& [readsThen, what] : std::exchange(owedReads_, {})) {
      if (h_.server.countTo(test::kPositionsPath) <= readsThen) {
        breaks(QStringLiteral("%1 was not followed by a read of the book").arg(what));
      }
    }
  }

  void closeOrModify() {
    const QList<ForexPosition> held = h_.s().openPositions();
    if (held.isEmpty()) return place();
    const ForexPosition& p = oneOf(held);
    // As the trade book asks: the row's own account, else the shown one.
    const auto& shown = h_.s().activeAccount();
    const QString account =
        p.accountId.value_or(QString()).isEmpty() && shown ? shown->id : p.accountId.value_or(QString());
    if (pick(2) == 0) {
      begin(QStringLiteral("trader closes %1 (%2)").arg(p.id, account));
      runDetached(h_.s().trading().close(account, p.id));
      return;
    }
    begin(QStringLiteral("trader moves the levels of %1 (%2)").arg(p.id, account));
    const ForexLevelsIntent intent{.accountId = account,
                                   .positionId = p.id,
                                   .stopLoss = 1.0,
                                   .takeProfit = 1.2,
                                   .formerStopLoss = p.stopLossPrice,
                                   .formerTakeProfit = p.takeProfitPrice};
    runDetached(h_.s().trading().modifyLevels(intent, ForexShowRule::beforeAnswer));
  }

  void cancel() {
    const QList<ForexOrder> held = h_.s().pendingOrders();
    const auto& shown = h_.s().activeAccount();
    if (held.isEmpty() || !shown) return place();
    const ForexOrder& o = oneOf(held);
    begin(QStringLiteral("trader cancels order %1 (%2)").arg(o.id, shown->id));
    runDetached(h_.s().trading().cancelOrder(shown->id, o.id));
  }

  void tryAgain() {
    const bool accounts = pick(2) == 0;
    begin(QStringLiteral("trader presses Try Again (%1)").arg(accounts ? "account notice" : "failed load"));
    if (accounts) {
      h_.s().retryAccount();
    } else {
      h_.s().loadRecovery().retryNow();
    }
  }

  void restart() {
    begin(QStringLiteral("the terminal restarts on the same stores"));
    windowOpen_ = windowAtStart_ = true;
    sheet_.clear();
    saidUnknown_.clear();  // a new session learns it again from its own reads
    everSaidUnknown_.clear();
    h_.restart();
    owedReads_.clear();
    watch();
    runDetached(h_.s().initialize());
    // What the new session shows before any answer: only what the server answered for.
    for (const QString& id : temporaryRows(h_.s())) {
      breaks(QStringLiteral("the restart showed the temporary row %1, which the server never answered for").arg(id));
    }
  }

  // ---- Scenarios: a few steps that run one after another ----

  void then(std::function<void()> next) { script_.append(std::move(next)); }

  // The trader's choice X is saved; the backend drops X; the terminal restarts.
  void restartWithSavedChoiceDropped() {
    const std::optional<QString> saved = savedChoice();
    const QList<ForexAccount> shown = h_.s().accounts();
    if (!saved || !listed_.contains(*saved)) {
      if (shown.isEmpty()) return openScreen();
      const QString id = oneOf(shown).id;
      const bool throughSheet = pick(2) == 0;
      choose(id,
             QStringLiteral("trader chooses %1 from the %2 (it is saved)").arg(id, throughSheet ? "sheet" : "wallet"),
             throughSheet);
    } else {
      begin(QStringLiteral("the trader's choice %1 is saved").arg(*saved));
    }
    then([this] { dropAccount(savedChoice()); });
    // The cache of the accounts lists it still, or no longer.
    if (pick(2) == 0) then([this] { openScreen(); });
    then([this] { restart(); });
  }

  // The terminal starts while the accounts read fails; the trader chooses from the
  // cached list; the first answer that succeeds lists the choice, or no longer does.
  void choiceBeforeTheFirstAnswer() {
    accountsFault_ = Fault::error;
    begin(QStringLiteral("server: accounts reads fail with 500"));
    then([this] { restart(); });
    then([this] {
      const QList<ForexAccount> cached = h_.s().accounts();
      if (cached.isEmpty()) return openSheet();
      const QString id = oneOf(cached).id;
      const bool throughSheet = pick(2) == 0;
      choose(id, QStringLiteral("trader chooses %1 from the cached %2").arg(id, throughSheet ? "sheet" : "wallet"),
             throughSheet);
    });
    then([this] {
      accountsFault_ = Fault::none;
      const auto saved = savedChoice();
      if (saved && listed_.contains(*saved) && pick(3) > 0) return dropAccount(saved);
      begin(QStringLiteral("server: accounts reads answer again"));
    });
    then([this] {
      accountsFault_ = Fault::none;
      tryAgain();
    });
  }

  // The one-click bar shows an order before its answer; the backend refuses it.
  void oneClickOrderRefused() {
    setTradeFault(pick(3) == 0 ? TradeFault::notFound : TradeFault::refused);
    then([this] { place(true, true); });
  }

  // During an outage a one-click order gets no verdict (500, or no answer for now),
  // and the terminal restarts while the reads still fail.
  void outageOrderThroughARestart() {
    readFault_ = Fault::error;
    begin(QStringLiteral("server: position and order reads fail with 500"));
    then([this] { setTradeFault(pick(2) == 0 ? TradeFault::error : TradeFault::late); });
    then([this] { place(true, true); });
    then([this] { restart(); });
  }

  // A trade action's answer arrives after the trader switched accounts or the
  // backend dropped the account: a cancel answered "Account not found", or an order
  // filled late.
  void tradeAnsweredAfterTheAccountChanged() {
    const auto& shown = h_.s().activeAccount();
    if (!shown) return openSheet();
    const bool cancelling = !h_.s().pendingOrders().isEmpty() && pick(3) > 0;
    setTradeFault(cancelling ? TradeFault::lateNotFound : TradeFault::late);
    then([this, cancelling] { cancelling ? cancel() : place(); });
    if (pick(3) > 0) {
      then([this] {
        const auto& now = h_.s().activeAccount();
        QStringList others;
        for (const ForexAccount& a : h_.s().accounts()) {
          if (!now || a.id != now->id) others.append(a.id);
        }
        if (others.isEmpty()) return openSheet();
        const QString id = oneOf(others);
        choose(id, QStringLiteral("trader switches to %1 from the wallet").arg(id), false);
      });
    } else {
      then([this] {
        const auto& now = h_.s().activeAccount();
        dropAccount(now ? std::optional(now->id) : std::nullopt);
      });
      then([this] { openScreen(); });
    }
    then([this] {
      // Armed for the action above only, also when nothing was sent.
      if (nextTrade_ == TradeFault::lateNotFound || nextTrade_ == TradeFault::late) nextTrade_ = TradeFault::none;
      sendLateAnswers();
    });
  }

  void signOut() {
    begin(QStringLiteral("trader signs out"));
    signingOut_ = true;
    signedOut_ = true;
    sheet_.clear();
    saidUnknown_.clear();  // the next user's session learns it again from its own reads
    everSaidUnknown_.clear();
    h_.s().clearUserData();
  }

  // ---- Checks ----

  std::optional<QString> savedChoice() const { return prefs_->getString(ForexSession::kActiveAccountKey); }

  // Starts a step: what it is, and the state the checks compare with.
  void begin(const QString& text) {
    steps_.append(text);
    before_ = h_.s().activeAccount();
    savedBefore_ = savedChoice();
    windowAtStart_ = windowOpen_;
    prefs_->writes.clear();
    answeredLists_.clear();
  }
  void note(const QString& text) { steps_.last() += u' ' + text; }

  // Lets the step's answers arrive: every request answered but those held back.
  bool settle() {
    QElapsedTimer waited;
    waited.start();
    int quiet = 0;
    while (waited.elapsed() < 5000) {
      // As an event loop would: an ended request's time limits go before the clock moves again.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      if (h_.client->requestsInFlight() == h_.server.heldOpen()) {
        QCoreApplication::processEvents();
        if (++quiet >= 4) return true;
        continue;
      }
      quiet = 0;
      // Sleeps until the next answer, or a moment when none comes.
      QTimer wake;
      wake.setSingleShot(true);
      wake.start(10);
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    broken_.append(QStringLiteral("the session did not settle: %1 requests out, %2 held")
                       .arg(h_.client->requestsInFlight())
                       .arg(h_.server.heldOpen()));
    return false;
  }

  std::optional<QString> finish() {
    settle();
    check();
    // The one automatic pick: the first answer listing accounts after a start or sign-in.
    if (listedAnswered_ && !signedOut_) windowOpen_ = false;
    listedAnswered_ = false;
    if (signingOut_) windowOpen_ = true;
    signingOut_ = false;
    choice_.reset();
    const auto& now = h_.s().activeAccount();
    note(QStringLiteral("\u2192 active %1, saved %2").arg(nameOf(now), savedChoice().value_or(QStringLiteral("none"))));
    if (broken_.isEmpty()) return std::nullopt;
    QString report = QStringLiteral("seed %1, step %2: %3\nsteps:\n")
                         .arg(seed_)
                         .arg(steps_.size() - 1)
                         .arg(broken_.join(QStringLiteral("; ")));
    for (int i = 0; i < steps_.size(); ++i) report += QStringLiteral("  %1. %2\n").arg(i).arg(steps_.at(i));
    return report;
  }

  void check() {
    ForexSession& s = h_.s();
    const std::optional<ForexAccount> now = s.activeAccount();
    const QList<ForexAccount>& accounts = s.accounts();

    // The active account changes only by the trader's choice of a listed account.
    if (choice_) {
      if (choiceListed_ && (!now || now->id != *choice_)) {
        broken_.append(QStringLiteral("the trader chose %1, but %2 is active").arg(*choice_, nameOf(now)));
      }
      if (!choiceListed_ && !sameAccount(before_, now)) {
        broken_.append(QStringLiteral("a choice of %1, no longer listed, changed the active account from %2 to %3")
                           .arg(*choice_, nameOf(before_), nameOf(now)));
      }
    } else if (windowAtStart_) {
      // The automatic pick: the saved choice whenever it is listed.
      if (now && savedBefore_ && listedIn(accounts, *savedBefore_) && !names(*now, *savedBefore_)) {
        broken_.append(QStringLiteral("the saved choice %1 is listed, but the session made %2 active")
                           .arg(*savedBefore_, nameOf(now)));
      }
    } else if (!sameAccount(before_, now)) {
      if (!now) {
        // One accounts answer of the step may have left it out, and a later one listed it again.
        const auto leftOut = [&](const QString& id) {
          return std::any_of(answeredLists_.begin(), answeredLists_.end(),
                             [&](const QStringList& ids) { return !ids.contains(id); });
        };
        if (before_ && listedIn(accounts, before_->id) && !signingOut_ && !leftOut(before_->id)) {
          broken_.append(QStringLiteral("%1 stopped being active while still listed").arg(nameOf(before_)));
        }
      } else if (!before_) {
        broken_.append(QStringLiteral("%1 became active with no account active before and no choice of the trader")
                           .arg(nameOf(now)));
      } else if (kindOf(before_) != kindOf(now)) {
        broken_.append(QStringLiteral("the active account changed kind from %1 to %2 with no choice of the trader")
                           .arg(nameOf(before_), nameOf(now)));
      } else if (savedBefore_ && names(*before_, *savedBefore_)) {
        broken_.append(QStringLiteral("the trader's choice %1 gave way to %2").arg(nameOf(before_), nameOf(now)));
      }
    }

    // The saved choice is written only by the trader's choice of a listed account.
    for (const QString& written : prefs_->writes) {
      const bool chosen = choice_ && choiceListed_ && written == *choice_;
      const bool signedOut = signingOut_ && written == u"<removed>";
      const bool unchanged = savedBefore_ && written == *savedBefore_;
      if (!chosen && !signedOut && !unchanged) {
        broken_.append(QStringLiteral("the saved choice was written as %1 %2")
                           .arg(written, choice_ ? QStringLiteral("on a choice of ") + *choice_
                                                 : QStringLiteral("with no choice of the trader")));
      }
    }

    checkHeldRows(QString());
    checkStartPick(QString());
    checkOwedReads();

    // An "Account not found" answer marks only the account it was for.
    if (now && s.accountStanding() == ForexAccountStanding::notFound && !everSaidUnknown_.contains(now->id)) {
      breaks(QStringLiteral("%1 is marked as not found, but the server never answered \"Account not found\" for it")
                 .arg(nameOf(now)));
    }
  }

  // A rule broken, said once with where it was first seen.
  void breaks(const QString& rule, const QString& when = {}) {
    if (brokenRules_.contains(rule)) return;
    brokenRules_.insert(rule);
    broken_.append(rule + when);
  }

  // The checks made on every change the session announces, not only once a step
  // has settled: a row held for a moment is held all the same.
  void watch() {
    ForexSession* s = h_.session.get();
    const auto announced = [this](const char* what) {
      return [this, what, alive = alive_] {
        if (!*alive) return;  // the harness ends: the checks' state is gone
        const QString when = QStringLiteral(" (as the session announced %1)").arg(QLatin1String(what));
        checkHeldRows(when);
        checkStartPick(when);
      };
    };
    QObject::connect(s, &ForexSession::openPositionsStream, s, announced("its positions"));
    QObject::connect(s, &ForexSession::pendingOrdersStream, s, announced("its orders"));
    QObject::connect(s, &ForexSession::activeAccountStream, s, announced("the active account"));
    QObject::connect(s, &ForexSession::ticketsLoadChanged, s, announced("its tickets loaded"));
  }

  // At start (and at sign-in) the saved choice is the only account that may become active.
  void checkStartPick(const QString& when) {
    if (!windowAtStart_ || choice_ || !savedBefore_) return;
    const std::optional<ForexAccount>& now = h_.s().activeAccount();
    if (now && !names(*now, *savedBefore_)) {
      breaks(QStringLiteral("%1 became active at start while the saved choice is %2").arg(nameOf(now), *savedBefore_),
             when);
    }
  }

  // No held row belongs to an account other than the active one.
  void checkHeldRows(const QString& when) {
    const ForexSession& s = h_.s();
    const std::optional<ForexAccount>& now = s.activeAccount();
    const auto rowCheck = [&](const QString& what, const QString& id, const std::optional<QString>& account) {
      const QString owner = account.value_or(QString());
      if (!now) {
        breaks(QStringLiteral("%1 %2 of %3 is held with no account active")
                   .arg(what, id, owner.isEmpty() ? QStringLiteral("no account") : owner),
               when);
      } else if (!owner.isEmpty() && !names(*now, owner)) {
        breaks(QStringLiteral("%1 %2 of %3 is held under %4").arg(what, id, owner, nameOf(now)), when);
      } else if (owner.isEmpty() && !s.ticketsLoaded()) {
        breaks(QStringLiteral("%1 %2, which names no account, is held under %3 before its own read succeeded")
                   .arg(what, id, nameOf(now)),
               when);
      }
    };
    for (const ForexPosition& p : s.openPositions()) rowCheck(QStringLiteral("position"), p.id, p.accountId);
    // Orders name no account: the backend's books say whose they are.
    for (const ForexOrder& o : s.pendingOrders()) {
      const QString owner = ownerOf(h_.ordersByAccount, o.id);
      rowCheck(QStringLiteral("order"), o.id, owner.isEmpty() && now ? std::optional(now->id) : std::optional(owner));
    }
  }

  quint32 seed_;
  QRandomGenerator random_;
  std::shared_ptr<ChoiceRecordingStore> prefs_ = std::make_shared<ChoiceRecordingStore>();
  ForexSessionHarness h_;

  // The backend.
  QStringList listed_;
  QHash<QString, QString> status_;
  int emptyAnswers_ = 0;
  Fault readFault_ = Fault::none;
  Fault accountsFault_ = Fault::none;
  TradeFault nextTrade_ = TradeFault::none;
  bool lateTrade_ = false;
  // Accounts whose last answer from the backend to this session (since its start or
  // sign-in) was "Account not found".
  QSet<QString> saidUnknown_;
  // Accounts the backend answered "Account not found" for, to this session.
  QSet<QString> everSaidUnknown_;
  // Orders it refused with a 4xx answer, by account and type, until their check.
  QSet<QString> refusedOrders_;
  // Refusals still owed a read of the book: the reads the backend had received when
  // each was answered, and what was refused.
  QList<std::pair<int, QString>> owedReads_;
  int made_ = 0;
  // An accounts answer listing accounts went out during this step.
  bool listedAnswered_ = false;
  // The ids each accounts answer of this step listed.
  QList<QStringList> answeredLists_;

  // The trader.
  QStringList sheet_;                    // the rows of an account sheet left open
  QList<std::function<void()>> script_;  // the rest of a scenario
  bool signedOut_ = false;

  // The step and the checks.
  QStringList steps_;
  std::optional<QString> choice_;
  bool choiceListed_ = false;
  bool signingOut_ = false;
  bool windowOpen_ = true;
  bool windowAtStart_ = true;
  std::optional<ForexAccount> before_;
  std::optional<QString> savedBefore_;
  QStringList broken_;
  QSet<QString> brokenRules_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace forex_sequence

void ForexSessionSequenceTest::randomSequencesKeepTheTradersAccount() {
  // Thousands of requests: their debug lines would bury the report.
  QLoggingCategory::setFilterRules(QStringLiteral("qv.*.debug=false"));
  const auto logging = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
  const QByteArray only = qgetenv("QV_SEQUENCE_SEED");
  const bool survey = qEnvironmentVariableIsSet("QV_SEQUENCE_SURVEY");
  const quint32 first = only.isEmpty() ? 1 : only.toUInt();
  const quint32 last = only.isEmpty() ? forex_sequence::kSequences : first;
  QStringList failures;
  for (quint32 seed = first; seed <= last; ++seed) {
    std::optional<QString> broken;
    {
      forex_sequence::Sequence sequence(seed);
      broken = sequence.run(forex_sequence::kSteps);
    }
    if (!broken) continue;
    if (!survey) QFAIL(qPrintable(*broken + QStringLiteral("(QV_SEQUENCE_SEED=%1 runs this seed alone)").arg(seed)));
    qInfo().noquote() << *broken;
    failures.append(broken->section(u'\n', 0, 0));
  }
  if (!failures.isEmpty()) QFAIL(qPrintable(failures.join(u'\n')));
}

/*
 * Connects the simulated users, exchange, support, identity checks and notifications to the HTTP
 * routes and web sockets of one LoopbackBackend. A request passes the body gate and then a route,
 * often wrapped by signedIn; the route asks a service and hands its SimAnswer to answer, which
 * delivers the pushes before it returns the reply. The constructor installs the routes, and start
 * opens the port and begins the timer behind tick, which moves prices, settles deposits and sends
 * quotes. Open sockets sit in three tables keyed by peer pointer, for prices, tickets and
 * notifications, filled on connect and emptied on close.
 */
#include "sim_backend.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QRandomGenerator>
#include <QUrl>
#include <QWebSocket>
#include <algorithm>
#include <stdexcept>

#include "core/json/wire_reader.h"

namespace qv::backend {

namespace {

// Counts what one socket holds in total, not what one frame asks for; onFrame skips further
// symbols without an error.
constexpr int kMaxSymbolsPerSocket = 200;

Reply message(int status, const char* text) {
  return Reply::json(Json{{"message", text}}, status);
}

// The tokens travel in the JSON body under "cookies", not as Set-Cookie headers, so the client has
// to read them there. Sign-in and registration both answer in this shape.
Reply sessionReply(const SimSession& session, const char* text) {
  return Reply::json(Json{{"message", text},
                          {"cookies",
                           {{"accessToken", json::toStd(session.accessToken)},
                            {"sessionId", json::toStd(session.sessionId)},
                            {"csrfToken", json::toStd(session.csrfToken)}}}});
}

// Scoped to the method and path (the exchange adds the user): a key sent earlier
// with an order never answers a close.
QString idempotencyKey(const RecordedRequest& request) {
  // Only the first 200 characters count, so two keys that differ after that are the same key. An
  // empty key is returned bare, without method and path, so that it still reads as no key at all.
  const QString key = idempotencyKeyOf(request).left(200);
  if (key.isEmpty()) return key;
  return QString::fromLatin1(request.method) + u' ' + request.path + u'\x1f' + key;
}

// A body that is not JSON, or too large or deep to read, is refused before any route sees it.
std::optional<Reply> refuseUnreadableBody(const RecordedRequest& request) {
  // An empty body is fine here; a route that needs fields finds them absent and refuses the
  // request itself.
  if (request.body.trimmed().isEmpty()) return std::nullopt;
  // Uploads are read by their route, part by part.
  if (request.header("Content-Type").trimmed().toLower().startsWith("multipart/form-data")) {
    // The limit applies to the whole multipart body, whose boundaries and part headers come on top
    // of the document, hence 64 KiB more than the document itself may have.
    if (request.body.size() > SimulatedKyc::kMaxDocumentBytes + 64 * 1024) return message(413, "File too large");
    return std::nullopt;
  }
  // Size and nesting are checked on the raw bytes before json() builds a tree from them, so a huge
  // or very deep body is turned away without being parsed into one.
  const auto refusal = wire::check(std::string_view(request.body.constData(), std::size_t(request.body.size())),
                                   wire::kMaxRestBodyBytes);
  if (refusal == wire::Refusal::tooLarge) return message(400, "Request too large");
  if (refusal == wire::Refusal::tooDeep) return message(400, "Request nested too deeply");
  if (request.json().is_discarded()) return message(400, "Malformed JSON (or a number out of range)");
  return std::nullopt;
}

// Epoch milliseconds between 1970 and the year 2500.
constexpr qint64 kLatestEpochMs = 16'725'225'600'000;

// Read as a web server reads a form-encoded query: a "+" is a space, so a value
// sent with its "+" unencoded arrives changed.
QString queryValue(const RecordedRequest& request, const QString& key) {
  // The value is fetched still encoded so that the two kinds of plus can be told apart: "a+b%2Bc"
  // first becomes "a b%2Bc" and then "a b+c". Decoding first would turn the escaped plus into a
  // space as well.
  QString raw = request.query.queryItemValue(key, QUrl::FullyEncoded);
  raw.replace(QLatin1Char('+'), QLatin1Char(' '));
  return QUrl::fromPercentEncoding(raw.toLatin1());
}

// Empty for a missing value as well as for one that is not a number; a caller that must tell them
// apart looks at queryValue too, as the candle route does.
std::optional<qint64> queryNumber(const RecordedRequest& request, const QString& key) {
  bool ok = false;
  const qint64 v = queryValue(request, key).toLongLong(&ok);
  return ok ? std::optional<qint64>(v) : std::nullopt;
}

// A QR-like picture of `secret` (finder squares and modules from its hash) as
// PNG base64 behind the data-URL prefix. It only stands in for a real code.
QString twoFactorQrPicture(const QString& secret) {
  constexpr int kModules = 25, kScale = 6, kQuiet = 4;
  // One SHA-256 hash has 256 bits, but the grid needs 25 * 25 = 625, so the 32 bytes are repeated
  // three times to give 768. The same secret therefore gives the same picture.
  const QByteArray bits = QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256).repeated(3);
  // The side is (25 + 2 * 4) * 6 = 198 pixels: 25 modules with a white margin of 4 on each side,
  // each module drawn as a block of 6 by 6.
  QImage image((kModules + 2 * kQuiet) * kScale, (kModules + 2 * kQuiet) * kScale, QImage::Format_Grayscale8);
  image.fill(255);
  // Gives -1 outside the 7 by 7 square at (ox, oy), 0 for a white module and 1 for a dark one.
  // ring is the distance to the nearest edge: ring 0 is the dark border, ring 1 the white band,
  // and rings 2 and 3 the dark 3 by 3 core.
  const auto finder = [](int x, int y, int ox, int oy) {
    const int dx = x - ox, dy = y - oy;
    if (dx < 0 || dy < 0 || dx > 6 || dy > 6) return -1;
    const int ring = std::min({dx, dy, 6 - dx, 6 - dy});
    return ring == 1 ? 0 : 1;
  };
  for (int y = 0; y < kModules; ++y) {
    for (int x = 0; x < kModules; ++x) {
      // Three corners carry a finder square, and they do not overlap, so the largest value is the
      // one of the square that holds this module. It stays -1 only when none does, and then a hash
      // bit decides.
      int dark = std::max({finder(x, y, 0, 0), finder(x, y, kModules - 7, 0), finder(x, y, 0, kModules - 7)});
      if (dark < 0) {
        const int bit = y * kModules + x;
        // Module (3, 1) is bit 28: byte 3, bit 4 counted from the lowest. The cast to quint8 keeps
        // the shift clear of a negative char.
        dark = (quint8(bits[bit / 8]) >> (bit % 8)) & 1;
      }
      if (!dark) continue;
      for (int py = 0; py < kScale; ++py)
        for (int px = 0; px < kScale; ++px) image.setPixel((x + kQuiet) * kScale + px, (y + kQuiet) * kScale + py, 0);
    }
  }
  QBuffer png;
  png.open(QIODevice::WriteOnly);
  image.save(&png, "PNG");
  return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.data().toBase64());
}

}  // namespace

QString SimBackend::generateTwoFactorCode() {
  // Draws 0 to 999999 and pads to six digits, so 42 becomes "000042".
  return QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1'000'000), 6, 10, QLatin1Char('0'));
}

// There is a single outage window, so a new call replaces one that is running or still to come,
// including the one set through the options.
void SimBackend::loseAccounts(const QString& type, qint64 forMs) {
  lostType_ = type.toUpper();
  lostFromMs_ = clock_.nowMs();
  lostUntilMs_ = lostFromMs_ + forMs;
}

bool SimBackend::isAccountLost(const QString& userId, const QString& accountId) const {
  const qint64 now = clock_.nowMs();
  // The window includes its start and excludes its end: with DEMO:60:30 the reads fail from second
  // 60 and work again exactly at second 90. An empty lostType_ means no outage was ever set.
  if (lostType_.isEmpty() || now < lostFromMs_ || now >= lostUntilMs_) return false;
  // The type is looked up in the user's own account list, so an id that is not in it counts as not
  // lost and goes on to the exchange, which gives its own answer.
  for (const Json& a : exchange_.accountList(userId)) {
    if (json::text(json::find(a, "id")) == accountId) return json::text(json::find(a, "type")).toUpper() == lostType_;
  }
  return false;
}

// options is moved from in the first initializer, so exchange_ takes its seed from options_.
// Members are initialized in the order the class declares them, which means options_ has to stay
// declared before exchange_.
SimBackend::SimBackend(Options options, Clock& clock, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      clock_(clock),
      server_(std::make_unique<LoopbackBackend>()),
      users_(clock),
      exchange_(clock, options_.seed),
      support_(clock),
      kyc_(clock),
      notifications_(clock) {
  if (options_.demoPassword.size() < SimulatedUsers::kMinPasswordLength) {
    throw std::invalid_argument("the demo password needs at least 8 characters");
  }
  const auto demo =
      users_.addUser(options_.demoEmail, options_.demoPassword, QStringLiteral("Demo"), QStringLiteral("Trader"));
  if (!demo) throw std::invalid_argument("the demo e-mail address is not usable");
  demoUserId_ = *demo;
  // A code given in the options is kept. Otherwise one is drawn once here and stays valid for the
  // life of this object, since the verify route compares against this field.
  if (options_.demoTwoFactorCode.isEmpty()) options_.demoTwoFactorCode = generateTwoFactorCode();
  if (const auto& outage = options_.accountNotFound) {
    lostType_ = outage->type.toUpper();
    // The delay counts from construction, not from the moment the port opens.
    lostFromMs_ = clock_.nowMs() + outage->afterMs;
    lostUntilMs_ = lostFromMs_ + outage->forMs;
  }
  exchange_.openAccounts(demoUserId_, options_.demoLiveBalance, options_.demoDemoBalance);
  server_->setKeepHistory(false);
  // Set before the routes, and all of this happens before start() opens the port, so no request
  // can arrive while the wiring is half done.
  server_->setGate(refuseUnreadableBody);
  installAuthRoutes();
  installTwoFactorRoutes();
  installForexRoutes();
  installFundingRoutes();
  installSupportRoutes();
  installKycRoutes();
  installNotificationRoutes();
  installSockets();
}

SimBackend::~SimBackend() {
  // The timer goes first so that no tick can reach a server that is gone. The server goes here and
  // not with the other members, so that a peerClosed signal raised while it shuts down still finds
  // the peer tables alive.
  ticker_.reset();
  server_.reset();
}

bool SimBackend::start(const QHostAddress& address, quint16 port) {
  // Without a listening port no timer is created, so prices stand still after a failed start.
  if (!server_->start(address, port)) return false;
  ticker_ = clock_.createTimer();
  connect(ticker_.get(), &ClockTimer::timeout, this, &SimBackend::tick);
  ticker_->start(options_.tickMs, false);
  return true;
}

// Resolves the token anew on each call, so a request made after signing out finds no user.
std::optional<QString> SimBackend::userOf(const RecordedRequest& request) const {
  return users_.userForToken(
      SimulatedUsers::tokenFromHeaders(request.header("Authorization"), request.header("accesstoken")));
}

LoopbackBackend::Handler SimBackend::signedIn(SignedInHandler handler) const {
  // The handler is moved into the returned lambda, which the server keeps. It runs only with a
  // resolved user id, so the wrapped routes need no check of their own and must not take the user
  // from the request body.
  return [this, handler = std::move(handler)](const RecordedRequest& request) {
    const auto user = userOf(request);
    if (!user) return message(401, "Unauthorized");
    return handler(request, *user);
  };
}

Reply SimBackend::answer(const SimAnswer& result) {
  // Pushes go out before the reply is returned, so a client can see the changed balance or
  // position on its socket before the HTTP answer to the request that caused it.
  deliver(result.pushes);
  return Reply::json(result.body, result.status);
}

void SimBackend::send(SocketPeer& peer, const Json& frame) {
  // A peer may have closed between being looked up and being written to; the frame is then dropped
  // without an error.
  if (peer.isOpen()) peer.socket->sendTextMessage(QString::fromStdString(frame.dump()));
}

void SimBackend::deliver(const std::vector<SimPush>& pushes) {
  for (const SimPush& push : pushes) {
    // Pushes name an account, not a user. One whose account has no owner is skipped, which also
    // keeps an empty owner out of the comparison below.
    const QString owner = exchange_.ownerOf(push.accountId);
    if (owner.isEmpty()) continue;
    // keys() is a copy, and each peer is looked up again before use, because a send may close a
    // socket and remove its entry while the loop is still running.
    for (SocketPeer* peer : peers_.keys()) {
      // Only the owner's sockets, and only while their session lives.
      const auto state = peers_.constFind(peer);
      if (state != peers_.constEnd() && users_.userForToken(state->token) == owner) send(*peer, push.frame);
    }
  }
}

void SimBackend::tick() {
  // Prices move first, so the pushes caused by the new prices and the quotes sent at the end of
  // this tick belong to the same step.
  deliver(exchange_.advancePrices());
  deliver(exchange_.settleDueDeposits());
  // Holds the frames of this tick by symbol: each is built once, on first need, and all sockets
  // that follow the symbol get the same quote.
  QHash<QString, Json> frames;
  // Over a copy: a socket that fails while being written to leaves the table.
  for (SocketPeer* peer : peers_.keys()) {
    // value() gives an empty Peer when the socket has left the table meanwhile, so the inner loop
    // does not run and the old pointer is not used.
    const QSet<QString> symbols = peers_.value(peer).symbols;
    for (const QString& symbol : symbols) {
      auto frame = frames.find(symbol);
      if (frame == frames.end()) frame = frames.insert(symbol, exchange_.priceFrame(symbol));
      send(*peer, *frame);
    }
  }
}

// ---- Sign-in, profile, settings ------------------------------------------------

void SimBackend::installAuthRoutes() {
  server_->on("POST", "/api/auth/login/flutter", [this](const RecordedRequest& request) {
    const Json body = request.json();
    const auto session = users_.signIn(json::text(json::find(body, "email")), json::text(json::find(body, "password")));
    // One answer for an unknown address and for a wrong password, so the reply does not tell which
    // it was.
    if (!session) return message(401, "Invalid email or password");
    return sessionReply(*session, "You have been logged in successfully");
  });
  server_->on("POST", "/api/auth/register", [this](const RecordedRequest& request) {
    const Json body = request.json();
    const QString email = json::text(json::find(body, "email"));
    // Asked before addUser, which reports failure only as an empty result; without this check a
    // taken address could not get its own 409 and would end in the 400 below.
    if (users_.exists(email)) return message(409, "Email already registered");
    const auto user =
        users_.addUser(email, json::text(json::find(body, "password")), json::text(json::find(body, "firstName")),
                       json::text(json::find(body, "lastName")));
    if (!user)
      return message(400, "Enter a valid e-mail address, your first name and a password of at least 8 characters");
    // A new user starts with a live balance of 0 and a demo balance of 10000. The accounts are
    // opened before the session starts, so the first signed-in request already finds them.
    exchange_.openAccounts(*user, 0, 10000);
    return sessionReply(*users_.startSession(*user), "You have been registered successfully");
  });
  // The same answer whether or not the address is known.
  server_->on("POST", "/api/auth/reset", message(200, "If the address is registered, a reset link has been sent"));
  server_->on("POST", "/api/auth/logout", [this](const RecordedRequest& request) {
    users_.signOut(SimulatedUsers::tokenFromHeaders(request.header("Authorization"), request.header("accesstoken")));
    return message(200, "You have been logged out");
  });
  server_->on("GET", "/api/user/profile", signedIn([this](const RecordedRequest&, const QString& user) {
                return Reply::json(users_.profile(user));
              }));
  server_->on("PUT", "/api/user/profile", signedIn([this](const RecordedRequest& request, const QString& user) {
                const Json body = request.json();
                if (!body.is_object()) return message(400, "Invalid profile");
                users_.updateProfile(user, body);
                return message(200, "Profile updated");
              }));
  server_->on("GET", "/api/settings",
              Reply::json(Json{{"settings",
                                {{{"key", "siteName"}, {"value", "Quovana (simulated)"}},
                                 {{"key", "defaultTradingPair"}, {"value", "EUR/USD"}}}},
                               {"extensions", {"forex"}}}));
}

// ---- Two-factor sign-in -------------------------------------------------------------

void SimBackend::installTwoFactorRoutes() {
  server_->on(
      "POST", "/api/user/profile/otp/secret", signedIn([this](const RecordedRequest&, const QString& user) {
        const QString secret = users_.issueTwoFactorSecret(user);
        return Reply::json(Json{{"secret", json::toStd(secret)}, {"qrCode", json::toStd(twoFactorQrPicture(secret))}});
      }));
  server_->on(
      "POST", "/api/user/profile/otp/verify", signedIn([this](const RecordedRequest& request, const QString& user) {
        const Json body = request.json();
        // The code is compared before the secret is looked at, so a mistyped code leaves the setup
        // as it was and the user can try again with the same secret. Every user is checked against
        // the same code.
        if (json::text(json::find(body, "otp")) != options_.demoTwoFactorCode)
          return message(400, "Invalid verification code");
        if (!users_.enableTwoFactor(user, json::text(json::find(body, "secret")), json::text(json::find(body, "type"))))
          return message(400, "The two-factor secret has expired; start the setup again");
        return message(200, "Two-factor authentication enabled");
      }));
  server_->on("POST", "/api/user/profile/otp/status",
              signedIn([this](const RecordedRequest& request, const QString& user) {
                const Json* status = json::find(request.json(), "status");
                if (!status || !status->is_boolean()) return message(400, "Invalid status");
                // This route only switches the second factor off. Turning it on has to go through
                // the secret and verify routes, or it would be enabled without a confirmed code.
                if (status->get<bool>()) return message(400, "Two-factor authentication is enabled through its setup");
                users_.disableTwoFactor(user);
                return message(200, "Two-factor authentication disabled");
              }));
}

// ---- Forex -------------------------------------------------------------------------

void SimBackend::installForexRoutes() {
  server_->on("GET", "/api/forex/account", signedIn([this](const RecordedRequest&, const QString& user) {
                return Reply::json(Json{{"data", exchange_.accountList(user)}});
              }));
  server_->on("POST", "/api/forex/account/create",
              signedIn([this](const RecordedRequest& request, const QString& user) {
                return answer(exchange_.createAccount(user, json::text(json::find(request.json(), "type"))));
              }));
  // The market list is read once, while the routes are installed, and that reply is reused; later
  // changes in the exchange would not show up here. The status and ticker routes ask the exchange
  // on each request.
  server_->on("GET", "/api/forex/market", Reply::json(Json{{"data", exchange_.marketList()}}));
  server_->on("GET", "/api/forex/market/status", [this](const RecordedRequest& request) {
    const QString symbol = queryValue(request, "symbol");
    if (!exchange_.hasSymbol(symbol)) return message(404, "Unknown symbol");
    return Reply::json(Json{{"data", exchange_.marketStatus(symbol)}});
  });
  server_->on("GET", "/api/forex/market/ticker", [this](const RecordedRequest& request) {
    // Only the first 200 symbols of the comma-separated list are answered; the rest are dropped
    // without an error.
    return Reply::json(Json{{"data", exchange_.tickerRows(queryValue(request, "symbols").split(u',').mid(0, 200))}});
  });
  server_->on("GET", "/api/forex/trading-halt/status", Reply::json(Json{{"data", {{"isHalted", false}}}}));

  // Shared by three routes that differ only in where the symbol comes from. It is copied into each
  // of their handlers, so it may hold nothing but this.
  const auto candles = [this](const RecordedRequest& request, const QString& symbol) {
    bool limitOk = false;
    const int limit = queryValue(request, "limit").toInt(&limitOk);
    const auto from = queryNumber(request, "from");
    const auto to = queryNumber(request, "to");
    // Tells a missing bound from a bad one: no "from" is accepted and leaves the range open, while
    // "from=abc" has text but no number and is refused, as are negative values and values past
    // kLatestEpochMs.
    const auto outOfRange = [&](const QString& key, const std::optional<qint64>& v) {
      return (!v && !queryValue(request, key).isEmpty()) || (v && (*v < 0 || *v > kLatestEpochMs));
    };
    if (outOfRange(QStringLiteral("from"), from) || outOfRange(QStringLiteral("to"), to)) {
      return message(400, "from and to must be epoch milliseconds");
    }
    // A missing or unreadable limit becomes 400 rows rather than an error, unlike the two time
    // bounds.
    const auto rows = exchange_.candles(symbol, queryValue(request, "interval"), limitOk ? limit : 400, from, to);
    if (!rows) return message(400, "Unknown symbol or interval");
    return Reply::json(Json{{"data", *rows}});
  };
  server_->on("GET", "/api/forex/chart",
              [candles](const RecordedRequest& r) { return candles(r, queryValue(r, "symbol")); });
  server_->on("GET", "/api/forex/market/candles",
              [candles](const RecordedRequest& r) { return candles(r, queryValue(r, "symbol")); });
  server_->onPrefix("GET", "/api/forex/market/candles/", [candles](const RecordedRequest& r) {
    // Everything after the prefix is the symbol, so one with a slash in it, such as EUR/USD, stays
    // whole.
    return candles(r, r.path.mid(QStringLiteral("/api/forex/market/candles/").size()));
  });

  server_->on("GET", "/api/forex/trade/positions", signedIn([this](const RecordedRequest& r, const QString& user) {
                // The outage is checked before the exchange is asked, and only here and in the
                // orders read below. Placing, changing and closing trades go on working while
                // these two reads fail.
                if (isAccountLost(user, queryValue(r, "accountId"))) return message(404, "Account not found");
                return answer(exchange_.positions(user, queryValue(r, "accountId"), queryValue(r, "status")));
              }));
  server_->on("GET", "/api/forex/trade/orders", signedIn([this](const RecordedRequest& r, const QString& user) {
                if (isAccountLost(user, queryValue(r, "accountId"))) return message(404, "Account not found");
                return answer(exchange_.orders(user, queryValue(r, "accountId"), queryValue(r, "status")));
              }));
  // For trying the client by hand: {"type": "DEMO", "seconds": 30} makes the reads of
  // the DEMO accounts answer "Account not found" for the next 30 s.
  server_->on("POST", "/sim/account-not-found", [this](const RecordedRequest& r) {
    const QString type = json::text(json::find(r.json(), "type")).toUpper();
    const double seconds = json::numberOrZero(json::find(r.json(), "seconds"));
    // The condition is written as a negated range, so whatever fails to compare as inside it is
    // refused. A missing number reads as 0 and is refused too; fractions work, 0.5 giving 500 ms.
    if ((type != u"LIVE" && type != u"DEMO") || !(seconds > 0 && seconds <= 86'400)) {
      return message(400, "type must be LIVE or DEMO and seconds between 0 and 86400");
    }
    loseAccounts(type, qint64(seconds * 1000));
    return Reply::json(Json{{"message", "Reads of the accounts answer \"Account not found\" for a while"}});
  });
  server_->on("POST", "/api/forex/trade/order", signedIn([this](const RecordedRequest& r, const QString& user) {
                // Kept in a local because data below points into its body, and because the answer
                // is inspected before it is passed on.
                const SimAnswer placed = exchange_.placeOrder(user, r.json(), idempotencyKey(r));
                // A market order that opened a position is told on the user's notification socket too.
                const Json* data = json::find(placed.body, "data");
                if (placed.status == 200 && data && json::find(*data, "positionId")) {
                  // Goes out before answer() delivers the exchange's own pushes. An answer without
                  // a "positionId", or with a status other than 200, sends no notification.
                  notifyUser(user, notifications_.addTradeOpened(user, *data));
                }
                return answer(placed);
              }));
  server_->on("POST", "/api/forex/trade/positions/modify",
              signedIn([this](const RecordedRequest& r, const QString& user) {
                return answer(exchange_.modifyPosition(user, r.json(), idempotencyKey(r)));
              }));
  server_->on("POST", "/api/forex/trade/positions/close",
              signedIn([this](const RecordedRequest& r, const QString& user) {
                return answer(exchange_.closePosition(user, r.json(), idempotencyKey(r)));
              }));
  server_->on("POST", "/api/forex/trade/positions/bulk-close",
              signedIn([this](const RecordedRequest& r, const QString& user) {
                return answer(exchange_.bulkClose(user, r.json(), idempotencyKey(r)));
              }));
  server_->onPrefix("DELETE", "/api/forex/trade/orders/",
                    signedIn([this](const RecordedRequest& r, const QString& user) {
                      const QString id = r.path.mid(QStringLiteral("/api/forex/trade/orders/").size());
                      return answer(exchange_.cancelOrder(user, id, idempotencyKey(r)));
                    }));
  server_->on("GET", "/api/forex/transaction", signedIn([this](const RecordedRequest& r, const QString& user) {
                return Reply::json(exchange_.transactions(user, queryValue(r, "forexAccountId")));
              }));
}

// ---- Funding: gateway deposits that settle 5 s after they start -------------------

void SimBackend::installFundingRoutes() {
  server_->on("GET", "/api/finance/deposit/fiat/epayme/allowed-amounts",
              Reply::json(Json{{"data", {{"usdAmounts", {50, 100, 200, 500, 1000}}}}}));
  for (const QString& gateway : {QStringLiteral("epayme"), QStringLiteral("coinsbuy")}) {
    const QString base = QStringLiteral("/api/finance/deposit/fiat/") + gateway;
    // gateway is captured by value, since the loop variable is gone by the time a request arrives.
    server_->on("POST", base, signedIn([this, gateway](const RecordedRequest& r, const QString& user) {
                  const Json body = r.json();
                  return answer(exchange_.startGatewayDeposit(user, json::text(json::find(body, "forexAccountId")),
                                                              json::numberOrZero(json::find(body, "amount")), gateway,
                                                              idempotencyKey(r)));
                }));
    server_->on("GET", base + QStringLiteral("/status"),
                signedIn([this](const RecordedRequest& r, const QString& user) {
                  return answer(exchange_.gatewayDepositStatus(user, queryValue(r, "reference")));
                }));
  }
  server_->on("POST", "/api/finance/deposit/fiat/coinsbuy/cancel",
              signedIn([this](const RecordedRequest& r, const QString& user) {
                return answer(exchange_.cancelGatewayDeposit(user, json::text(json::find(r.json(), "referenceId"))));
              }));
  // "/api/forex/account/<id>/withdraw"
  server_->onPrefix("POST", "/api/forex/account/", signedIn([this](const RecordedRequest& r, const QString& user) {
                      static const QString prefix = QStringLiteral("/api/forex/account/");
                      static const QString suffix = QStringLiteral("/withdraw");
                      // The prefix matches every POST below it, so other endings are refused here.
                      // The path for creating an account starts the same way and would get this
                      // 404 if its exact route did not take it first.
                      if (!r.path.endsWith(suffix)) return message(404, "Not found");
                      // Cuts out what lies between prefix and suffix: for
                      // "/api/forex/account/abc/withdraw" that is 31 - 19 - 9 = 3 characters from
                      // position 19, "abc".
                      const QString account = r.path.mid(prefix.size(), r.path.size() - prefix.size() - suffix.size());
                      const Json body = r.json();
                      return answer(exchange_.withdraw(user, account, json::numberOrZero(json::find(body, "amount")),
                                                       json::text(json::find(body, "type")), idempotencyKey(r)));
                    }));
  // The payout methods of a fiat currency: a UPI one and a bank transfer.
  server_->onPrefix(
      "GET", "/api/finance/currency/FIAT/", signedIn([](const RecordedRequest& r, const QString&) {
        // Only withdrawals have methods here; any other action gets an empty list and not an
        // error.
        if (queryValue(r, "action") != u"withdraw") return Reply::json(Json{{"methods", Json::array()}});
        return Reply::json(
            Json{{"methods",
                  Json::array({Json{{"id", "sim-upi-payout"}, {"title", "UPI Payout"}, {"status", true}},
                               Json{{"id", "sim-bank-transfer"}, {"title", "Bank Transfer"}, {"status", true}}})}});
      }));
}

void SimBackend::installSupportRoutes() {
  // The paths in this method are static so that the handlers, which outlive this call, can use
  // them without capturing them.
  static const QString chat = QStringLiteral("/api/user/support/chat");
  server_->on("GET", chat, signedIn([this](const RecordedRequest&, const QString& user) {
                return Reply::json(support_.getOrCreateLiveChat(user));
              }));
  server_->on("POST", chat, signedIn([this](const RecordedRequest& r, const QString& user) {
                return answer(support_.sendLiveChatMessage(user, r.json()));
              }));
  server_->on("DELETE", chat, signedIn([this](const RecordedRequest& r, const QString& user) {
                return answer(support_.endLiveChat(user, r.json()));
              }));
  static const QString tickets = QStringLiteral("/api/user/support/ticket");
  server_->on("GET", tickets, signedIn([this](const RecordedRequest& r, const QString& user) {
                return answer(support_.listTickets(user, r.query));
              }));
  server_->on("POST", tickets, signedIn([this](const RecordedRequest& r, const QString& user) {
                return answer(support_.createTicket(user, r.json()));
              }));
  static const QString onePrefix = tickets + QLatin1Char('/');
  server_->onPrefix("GET", onePrefix, signedIn([this](const RecordedRequest& r, const QString& user) {
                      return answer(support_.ticket(user, r.path.mid(onePrefix.size())));
                    }));
  server_->onPrefix("POST", onePrefix, signedIn([this](const RecordedRequest& r, const QString& user) {
                      const QString id = r.path.mid(onePrefix.size());
                      const SimAnswer replied = support_.replyToTicket(user, id, r.json());
                      // Only an accepted reply earns an agent answer; a refused one schedules
                      // nothing.
                      if (replied.status == 200) {
                        // Timers that have fired are cleared out before a new one is added, so the
                        // list holds little more than the answers still to come. It is not done in
                        // the timer's own callback, which would destroy the timer while it runs.
                        std::erase_if(agentAnswers_, [](const auto& timer) { return !timer->isActive(); });
                        agentAnswers_.push_back(clock_.singleShot(kAgentAnswerDelayMs, this, [this, id] {
                          // id is captured by value because the callback runs after this handler
                          // has returned. If the service has no answer to give by then, nothing is
                          // pushed.
                          if (auto frame = support_.answerAsAgent(id)) pushTicketFrame(id, *frame);
                        }));
                      }
                      return answer(replied);
                    }));
  installTicketSocket();
}

// The ticket socket: a peer follows the tickets it subscribes to, only its own.
void SimBackend::installTicketSocket() {
  // The user is resolved once, at connect. A socket without a valid session is still entered, with
  // an empty user id, and onTicketFrame then ignores whatever it sends.
  connect(server_.get(), &LoopbackBackend::peerConnected, this, [this](const QString& path) {
    if (path != kTicketSocketPath) return;
    SocketPeer* peer = server_->lastPeer(path);
    if (!peer) return;
    const auto user = users_.userForToken(
        SimulatedUsers::tokenFromHeaders(peer->header("Authorization"), peer->header("accesstoken")));
    ticketPeers_.insert(peer, TicketPeer{user.value_or(QString()), {}});
  });
  // The table is keyed by raw pointers, so an entry has to leave as soon as its socket closes;
  // pushTicketFrame would otherwise write through a stale one.
  connect(server_.get(), &LoopbackBackend::peerClosed, this, [this](SocketPeer* peer) { ticketPeers_.remove(peer); });
  server_->onFrame(kTicketSocketPath, [this](SocketPeer& peer, const QString& text) { onTicketFrame(peer, text); });
}

void SimBackend::onTicketFrame(SocketPeer& peer, const QString& text) {
  auto state = ticketPeers_.find(&peer);
  // Leaving on an empty user id also means that an unknown ticket, should its owner read as empty,
  // cannot match in the last line.
  if (state == ticketPeers_.end() || state->userId.isEmpty()) return;
  const Json frame = json::parse(text.toUtf8());
  // Expects {"action": "SUBSCRIBE", "payload": {"id": "..."}}. Text that does not parse to an
  // object, other actions and tickets of other users are ignored without a reply.
  if (!frame.is_object() || json::text(json::find(frame, "action")) != QLatin1String("SUBSCRIBE")) return;
  const Json* payload = json::find(frame, "payload");
  const QString id = payload && payload->is_object() ? json::text(json::find(*payload, "id")) : QString();
  if (!id.isEmpty() && support_.ownerOf(id) == state->userId) state->tickets.insert(id);
}

// Relies on the ownership check made at subscription: whoever has the ticket in its set gets the
// frame. As in deliver, each peer of the copied key list is looked up again before use.
void SimBackend::pushTicketFrame(const QString& ticketId, const Json& frame) {
  for (SocketPeer* peer : ticketPeers_.keys()) {
    const auto state = ticketPeers_.constFind(peer);
    if (state != ticketPeers_.constEnd() && state->tickets.contains(ticketId)) send(*peer, frame);
  }
}

// ---- Identity verification -------------------------------------------------------

void SimBackend::installKycRoutes() {
  server_->on("GET", "/api/user/kyc/level", signedIn([this](const RecordedRequest&, const QString&) {
                return Reply::json(Json{{"data", kyc_.levels()}});
              }));
  server_->on("GET", "/api/user/kyc/application", signedIn([this](const RecordedRequest&, const QString& user) {
                return Reply::json(Json{{"data", kyc_.applicationsOf(user)}});
              }));
  server_->on("POST", "/api/user/kyc/application", signedIn([this](const RecordedRequest& r, const QString& user) {
                return answer(kyc_.submit(user, r.json()));
              }));
  server_->on("POST", "/api/user/kyc/document", signedIn([this](const RecordedRequest& r, const QString& user) {
                // The base URL is read on each request, because the routes are installed before
                // start() and the port is not known then.
                return answer(kyc_.storeDocument(user, r.header("Content-Type"), r.body, server_->baseUrl()));
              }));
  server_->onPrefix("GET", SimulatedKyc::kDocumentsPrefix,
                    signedIn([this](const RecordedRequest& r, const QString& user) {
                      // Only its owner reads a document back.
                      const QString path = r.path.mid(SimulatedKyc::kDocumentsPrefix.size());
                      const QByteArray* bytes = kyc_.document(path);
                      // A document that does not exist and one that belongs to someone else get
                      // the same 404, so the answer does not reveal that the path is in use.
                      if (!bytes || kyc_.documentOwner(path) != user) return message(404, "Not found");
                      Reply reply = Reply::text(*bytes);
                      // Replaces the type set by Reply::text, so the bytes go back as plain binary
                      // data whatever kind of file was uploaded.
                      reply.contentType = "application/octet-stream";
                      return reply;
                    }));
}

// ---- The forex socket ------------------------------------------------------------

void SimBackend::installSockets() {
  // Runs beside the ticket socket's handler for the same signal; each of them looks at the path
  // and leaves the other's sockets alone.
  connect(server_.get(), &LoopbackBackend::peerConnected, this, [this](const QString& path) {
    if (path == kNotificationsPath) {
      acceptNotificationSocket(server_->lastPeer(path));
      return;
    }
    if (path != kPricesPath) return;  // other sockets stay quiet
    SocketPeer* peer = server_->lastPeer(path);
    if (!peer) return;
    // The token in the URL comes first and the Authorization header is the fallback. It is stored
    // unchecked: quotes need no session, and frames about accounts or positions resolve it each
    // time they are sent.
    QString token = peer->query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
    if (token.isEmpty()) token = SimulatedUsers::tokenFromHeaders(peer->header("Authorization"), {});
    peers_.insert(peer, Peer{{}, token});
  });
  connect(server_.get(), &LoopbackBackend::peerClosed, this, [this](SocketPeer* peer) {
    // A closed peer may be in either table or in neither; removing a missing key does nothing, so
    // the path need not be known here.
    peers_.remove(peer);
    notificationPeers_.remove(peer);
  });
  server_->onFrame(kPricesPath, [this](SocketPeer& peer, const QString& text) { onFrame(peer, text); });
}

void SimBackend::onFrame(SocketPeer& peer, const QString& text) {
  auto state = peers_.find(&peer);
  // Frames from a socket that is not in the table are ignored, since there is no state to change.
  if (state == peers_.end()) return;
  const Json frame = json::parse(text.toUtf8());
  const QString type = json::text(json::find(frame, "type"));
  if (type == u"ping") {
    send(peer, Json{{"type", "pong"}});
    return;
  }
  // Reads an array of names in the spelling used for lookups: " eur/usd " becomes "EUR/USD". A
  // missing key or a value that is not an array gives an empty list, so the frame has no effect.
  const auto listed = [&](std::string_view key) {
    QStringList items;
    if (const Json* list = json::find(frame, key); list && list->is_array()) {
      for (const Json& item : *list) items.append(json::text(&item).trimmed().toUpper());
    }
    return items;
  };
  if (type == u"subscribe") {
    for (const QString& symbol : listed("symbols")) {
      // Unknown symbols and those beyond the limit are skipped one by one while the others still
      // count. A socket that holds 150 symbols and asks for 100 new ones gets the first 50.
      if (!exchange_.hasSymbol(symbol) || state->symbols.size() >= kMaxSymbolsPerSocket) continue;
      // Subscribing again to a symbol already held sends no second first quote; the next one comes
      // with the tick.
      if (!state->symbols.contains(symbol)) {
        state->symbols.insert(symbol);
        send(peer, exchange_.priceFrame(symbol));  // a first quote at once
      }
    }
  } else if (type == u"unsubscribe") {
    for (const QString& symbol : listed("symbols")) state->symbols.remove(symbol);
  } else if (type == u"subscribe_positions") {
    if (!options_.pushPositionsOnSubscribe) return;
    // The token is resolved at this moment, so a socket whose session has ended gets no positions,
    // though it may go on receiving quotes.
    if (const auto user = users_.userForToken(state->token)) send(peer, exchange_.openPositionsFrame(*user));
  } else if (type == u"subscribe_accounts") {
    if (!options_.pushBalancesOnSubscribe) return;
    // A fresh balance of each listed account of this socket's user.
    const auto user = users_.userForToken(state->token);
    if (!user) return;
    const Json* ids = json::find(frame, "accountIds");
    if (!ids || !ids->is_array()) return;
    for (const Json& id : *ids) {
      const QString accountId = json::text(&id);
      // Each listed id is checked against this user's accounts; ids of others or unknown ones are
      // passed over and the rest are still answered.
      if (exchange_.ownsAccount(*user, accountId)) send(peer, exchange_.balanceFrame(accountId));
    }
  }
}

// ---- Notifications ----------------------------------------------------------------

void SimBackend::installNotificationRoutes() {
  server_->on("GET", "/api/user/notification", signedIn([this](const RecordedRequest&, const QString& user) {
                return Reply::json(notifications_.listAnswer(user));
              }));
  server_->on("POST", "/api/user/notification/mark-all-read",
              signedIn([this](const RecordedRequest&, const QString& user) {
                notifications_.markAllRead(user);
                return Reply::json(Json{{"message", "All notifications marked as read"}});
              }));
  // The blog has no authors here; the client shows its empty state.
  server_->on("GET", "/api/blog/author", [](const RecordedRequest&) { return message(404, "Author not found"); });
}

// Only a socket whose session belongs to the user it names is kept; any other is closed.
void SimBackend::acceptNotificationSocket(SocketPeer* peer) {
  if (!peer) return;
  const QString token = SimulatedUsers::tokenFromHeaders(peer->header("Authorization"), peer->header("accesstoken"));
  const auto user = users_.userForToken(token);
  const QString named = peer->query.queryItemValue(QStringLiteral("userId"), QUrl::FullyDecoded);
  // A missing "userId" leaves named empty, which counts as a mismatch like any other name. Such a
  // socket is closed with the policy violation code and does not enter the table.
  if (!user || *user != named) {
    if (peer->socket) peer->socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Unauthorized"));
    return;
  }
  // Stores the token and not the user id, so that notifyUser can ask again whether the session
  // still lives; after signing out the socket gets no more notifications even while it stays open.
  notificationPeers_.insert(peer, token);
}

void SimBackend::notifyUser(const QString& userId, const Json& item) {
  // Built once and sent unchanged to all sockets of the user, so several open clients see the same
  // item.
  const Json frame = SimulatedNotifications::pushFrame(item);
  // Over a copy, and only while the socket's session still lives.
  const auto peers = notificationPeers_;
  for (auto it = peers.constBegin(); it != peers.constEnd(); ++it) {
    if (users_.userForToken(it.value()) == userId) send(*it.key(), frame);
  }
}

}  // namespace qv::backend

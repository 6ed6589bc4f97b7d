#pragma once
// The trading side of the simulated backend, without sockets: markets whose
// prices wander around a fixed daily path, trading accounts, positions, pending
// orders, profit and margin, and the store that makes a repeated idempotency key
// return its first answer. Time comes from a Clock and chance from a seeded
// generator, so a test replays it exactly.
//
// Answers are the JSON bodies the client's records read; every change that a
// socket should carry comes back as pushes addressed to one trading account.

#include <QHash>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <vector>

#include "core/json/json_reader.h"
#include "core/time/clock.h"

namespace qv::backend {

// A frame for the sockets of the user who owns `accountId`.
struct SimPush {
  QString accountId;
  Json frame;
};

struct SimAnswer {
  int status = 200;
  Json body;
  std::vector<SimPush> pushes;

  static SimAnswer error(int status, const QString& message);
};

struct SimQuote {
  double bid = 0;
  double ask = 0;
  double mid() const { return (bid + ask) / 2; }
};

class SimulatedExchange {
 public:
  // Keys remembered per user for repeated trade actions.
  static constexpr int kIdempotencyMemory = 5000;
  static constexpr double kDefaultLeverage = 100;
  static constexpr qint64 kGatewaySettleMs = 5000;

  SimulatedExchange(Clock& clock, quint64 seed);

  // ---- Markets ----
  QStringList symbols() const;
  bool hasSymbol(const QString& symbol) const;
  Json marketList() const;
  Json marketStatus(const QString& symbol) const;
  SimQuote quote(const QString& symbol) const;
  // The "price" frame of the socket for one symbol.
  Json priceFrame(const QString& symbol) const;
  // The ticker rows of the known symbols among `symbols`.
  Json tickerRows(const QStringList& symbols) const;
  // Rows [time ms, open, high, low, close, volume], oldest first; none for an
  // unknown symbol or interval. Without a range the newest `limit` bars up to now.
  std::optional<Json> candles(const QString& symbol, const QString& interval, int limit,
                              std::optional<qint64> fromMs = std::nullopt,
                              std::optional<qint64> toMs = std::nullopt) const;
  // Moves every price one step (at the clock's time), fills pending orders that
  // the price reached and closes positions at their stop-loss or take-profit.
  std::vector<SimPush> advancePrices();

  // ---- Accounts ----
  // One LIVE and one DEMO account for a new user.
  void openAccounts(const QString& userId, double liveBalance, double demoBalance);
  Json accountList(const QString& userId) const;
  // The account's record id when it belongs to the user.
  bool ownsAccount(const QString& userId, const QString& accountId) const;
  // At most one LIVE and one DEMO account per user; a second of a type is refused.
  SimAnswer createAccount(const QString& userId, const QString& type);
  Json balanceFrame(const QString& accountId) const;
  // The user who owns the account; empty when none does.
  QString ownerOf(const QString& accountId) const;
  Json transactions(const QString& userId, const QString& accountId) const;
  SimAnswer deposit(const QString& userId, const QString& accountId, double amount);
  // A payment started with a gateway ("epayme" or "coinsbuy"): a PENDING deposit row
  // and the gateway's page address, on a host nothing serves.
  // `key` is the idempotency key: a repeated key answers the first payment, starting none.
  SimAnswer startGatewayDeposit(const QString& userId, const QString& accountId, double amount, const QString& gateway,
                                const QString& key = {});
  // Pending gateway deposits `kGatewaySettleMs` old turn COMPLETED and credit their
  // account; the new balances come back as pushes.
  std::vector<SimPush> settleDueDeposits();
  // "PAID" once completed, "CANCELLED", else "PENDING".
  SimAnswer gatewayDepositStatus(const QString& userId, const QString& reference) const;
  // A pending gateway deposit turns CANCELLED.
  SimAnswer cancelGatewayDeposit(const QString& userId, const QString& reference);
  // A payout request up to the free margin: the amount is held from the balance
  // at once (the new balance comes back as a push) and the request waits as a
  // PENDING withdrawal row, its payout rail ("UPI", "CARD", "CRYPTO") as its method.
  // A repeated idempotency key `key` answers the first request and files nothing.
  SimAnswer withdraw(const QString& userId, const QString& accountId, double amount, const QString& method,
                     const QString& key = {});

  // ---- Positions and orders ----
  SimAnswer positions(const QString& userId, const QString& accountId, const QString& status) const;
  SimAnswer orders(const QString& userId, const QString& accountId, const QString& status) const;
  // Trade actions: `key` is the idempotency key (none runs the action every time).
  SimAnswer placeOrder(const QString& userId, const Json& body, const QString& key);
  SimAnswer modifyPosition(const QString& userId, const Json& body, const QString& key);
  SimAnswer closePosition(const QString& userId, const Json& body, const QString& key);
  SimAnswer bulkClose(const QString& userId, const Json& body, const QString& key);
  SimAnswer cancelOrder(const QString& userId, const QString& orderId, const QString& key);

  int openPositionCount(const QString& accountId) const;
  // A "position_update" frame with every open position of the user's accounts.
  Json openPositionsFrame(const QString& userId) const;

 private:
  struct Market {
    QString symbol, name, category;
    int precision = 5;
    double contractSize = 100000;
    double minLot = 0.01, maxLot = 100, lotStep = 0.01;
    double base = 1;             // centre of the daily path
    double spread = 0.0001;      // ask - bid
    double volatility = 0.0005;  // relative size of the path's swings
    double deviation = 0;        // live wander away from the path (log)
    double dayHigh = 0, dayLow = 0;
    qint64 day = -1;
  };
  struct Account {
    QString id, login, userId, type;
    double balance = 0;
    qint64 createdAtMs = 0;
  };
  struct Position {
    QString id, accountId, symbol, side;
    double lots = 0, entryPrice = 0;
    std::optional<double> stopLoss, takeProfit;
    qint64 openedAtMs = 0;
    std::optional<qint64> closedAtMs;
    std::optional<double> exitPrice;
    double realized = 0;
    bool open() const { return !closedAtMs; }
  };
  struct Order {
    QString id, accountId, symbol, side, type;
    double lots = 0, price = 0;
    std::optional<double> stopLoss, takeProfit;
    QString status = QStringLiteral("OPEN");
    qint64 createdAtMs = 0;
    std::optional<qint64> closedAtMs;
  };
  struct Transaction {
    QString id, accountId, type;
    double amount = 0;
    qint64 atMs = 0;
    QString status = QStringLiteral("COMPLETED");
    QString gateway;  // set for payments started with a gateway
    QString method;   // the payout rail of a withdrawal request
  };

  void addMarket(Market m);
  Account& addAccount(const QString& userId, const QString& type, double balance);
  const Market* market(const QString& symbol) const;
  double pathPrice(const Market& m, qint64 ms) const;
  double historyPrice(const Market& m, qint64 ms) const;
  double liveMid(const Market& m) const;
  double round(const Market& m, double price) const;
  void rollDay(Market& m, double mid);

  double quoteToUsd(const QString& symbol) const;
  double profitOf(const Position& p, double closePrice) const;
  double closePriceOf(const Position& p) const;
  double marginOf(const Position& p) const;
  Json positionJson(const Position& p) const;
  Json orderJson(const Order& o) const;
  Json accountJson(const Account& a) const;

  Account* accountOf(const QString& userId, const QString& accountId);
  // The index of the user's gateway deposit with this reference.
  std::optional<size_t> gatewayDepositOf(const QString& userId, const QString& reference) const;
  Position* positionOf(const QString& userId, const QString& accountId, const QString& positionId);
  SimAnswer once(const QString& userId, const QString& key, const std::function<SimAnswer()>& run);
  SimAnswer startGatewayDepositOnce(const QString& userId, const QString& accountId, double amount,
                                    const QString& gateway);
  SimAnswer withdrawOnce(const QString& userId, const QString& accountId, double amount, const QString& method);
  QString nextId();
  std::vector<SimPush> closeWithPushes(Position& p, double price);
  std::vector<SimPush> openWithPushes(Position p);
  std::optional<QString> levelError(const QString& side, double reference, std::optional<double> sl,
                                    std::optional<double> tp) const;
  double freeMargin(const QString& accountId) const;

  Clock& clock_;
  std::mt19937_64 rng_;
  std::vector<Market> markets_;
  QHash<QString, int> marketIndex_;
  std::vector<Account> accounts_;
  std::vector<Position> positions_;
  std::vector<Order> orders_;
  std::vector<Transaction> transactions_;
  quint64 nextId_ = 0x65f1a2b300000000ULL;
  QHash<QString, SimAnswer> answered_;  // user + key -> first answer
  std::deque<QString> answeredOrder_;
};

}  // namespace qv::backend

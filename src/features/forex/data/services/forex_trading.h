#pragma once
// The terminal's one way to trade: place a market or pending order, change a
// position's stop-loss and take-profit, close one position or several, cancel a
// pending order. Each operation sends its request once (a second call for the
// same position, order or identical order while the first runs sends nothing),
// changes the session's lists at once where its screen shows the change before
// the answer, puts them back when the backend refuses, and asks the session for
// fresh tickets afterwards, also after a refusal. Each operation names the account
// it is sent for, and its answer marks that account alone. Nothing is sent for an
// account the backend last answered "not found" for, or one it no longer lists: the
// operation fails at once with the session's words (`ForexSession::tradeRefusal`). Screens keep only
// their own state (busy flags, notices, which sheet is open) and show the typed result.
//
//   ForexTrading& trading = session->trading();
//   const ForexTradeResult r = co_await trading.close(accountId, positionId);
//   if (r.failed()) showError(r.message);
//   if (r.checking()) showNotice(r.message);  // no answer: fresh tickets will tell
//
// Idempotency keys belong to the intent, not to the screen: the REST client
// keys each action by exactly what it does (the order's fields, the levels of a
// change, the volume of a close, the order cancelled) and gives the key of a
// running action, or of one that got no answer, to a repeat of it. A repeat of an
// order that got no answer adds no row of its own: the first one's row, or the
// position a read found for it, stands for it. A backend may refuse such a repeat
// as a key it has seen: the book is read then, and what it shows is said (done,
// or refused in the backend's words, ending the key); a read that fails leaves it
// being checked.

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "features/forex/data/models/forex_order.h"
#include "features/forex/data/models/forex_position.h"

namespace qv {

class ForexService;
class ForexSession;

// When a screen shows a trade before the backend has answered.
enum class ForexShowRule {
  // At once; the change is undone when the backend refuses (the chart's one-click
  // bar enters a temporary position, the trade book shows new levels).
  beforeAnswer,
  // Only once the backend took it (the order ticket, the chart's dragged levels).
  onSuccess,
};

enum class ForexTradeOutcome {
  done,     // the backend took it
  failed,   // refused or not reached; `message` says why
  skipped,  // the same operation was already running: nothing was sent
  // No answer came (a time-out, a dropped connection), or a resend of it was refused
  // as a key already seen and no read has told what the backend did: it may have
  // taken it. The session is asked for fresh tickets at once; `message` says so.
  checking,
};

struct ForexTradeResult {
  ForexTradeOutcome outcome = ForexTradeOutcome::done;
  // The backend's own text: its message on success, the error's text on failure.
  QString message;
  // What the session now shows for a placed order: the position or the pending order.
  std::optional<ForexPosition> position;
  std::optional<ForexOrder> order;
  // The ids the backend closed (one close or several).
  QStringList closed;

  bool ok() const { return outcome == ForexTradeOutcome::done; }
  bool failed() const { return outcome == ForexTradeOutcome::failed; }
  bool checking() const { return outcome == ForexTradeOutcome::checking; }
};

struct ForexEntryIntent {
  QString accountId;
  std::optional<qint64> leverage;  // the account's; the session's default without one
  QString symbol;
  QString side;  // "BUY" or "SELL"
  QString type;  // "MARKET", "LIMIT" or "STOP"
  double lots = 0;
  // The price shown for the entry until the backend's answer gives its own (the
  // market side for a market order, the typed price for a pending one).
  double shownPrice = 0;
  std::optional<double> price;  // sent for pending orders
  std::optional<double> stopLoss;
  std::optional<double> takeProfit;
};

struct ForexLevelsIntent {
  QString accountId;
  QString positionId;
  std::optional<double> stopLoss;  // none removes the level
  std::optional<double> takeProfit;
  // The levels shown before, put back when the backend refuses.
  std::optional<double> formerStopLoss;
  std::optional<double> formerTakeProfit;
};

class ForexTrading : public QObject {
  Q_OBJECT
 public:
  // The session owns its one instance (`ForexSession::trading()`); an operation
  // whose session goes while it runs changes nothing more.
  ForexTrading(std::shared_ptr<ForexService> service, ForexSession* session, QObject* parent = nullptr);
  ~ForexTrading() override;

  // Each operation outlives a screen that goes while it runs: the session still
  // gets the result. None throws.
  QCoro::Task<ForexTradeResult> placeOrder(ForexEntryIntent intent, ForexShowRule rule);
  QCoro::Task<ForexTradeResult> modifyLevels(ForexLevelsIntent intent, ForexShowRule rule);
  // `lots`: the volume shown on the row the trader closes, which keys the close (the
  // session's when none is given).
  QCoro::Task<ForexTradeResult> close(QString accountId, QString positionId, std::optional<double> lots = std::nullopt);
  // Never fails as a whole: `closed` lists what went, `message` says what to show.
  QCoro::Task<ForexTradeResult> closeSeveral(QString accountId, QStringList positionIds);
  // Ends once the tickets asked for afterwards have arrived, so a screen may keep
  // the cancelled row in its place until then. `accountId`: the account the order
  // is cancelled for, the only one its answer may mark.
  QCoro::Task<ForexTradeResult> cancelOrder(QString accountId, QString orderId);

  // True while an operation with this key runs ("close:<id>", "modify:<id>", ...).
  bool isRunning(const QString& key) const { return runningKeys_->contains(key); }

  // What a screen shows for an order, change, close or cancel that got no answer.
  static inline const QString kCheckingText =
      QStringLiteral("No answer from the server: checking whether the order was placed\u2026");

  // The text of a failure as the backend or the transport gave it.
  static QString errorText(const std::exception& e);

 signals:
  // An operation started or ended: screens that show busy rows redraw.
  void runningChanged();
  // The backend closed these positions; the session drops them right after this
  // signal, so a screen that keeps closed rows in place takes them first.
  void closing(const QStringList& positionIds);

 private:
  static QString entryKey(const ForexEntryIntent& intent);

  std::shared_ptr<ForexService> service_;
  QPointer<ForexSession> session_;
  // Outlives this object in the coroutines that still run.
  std::shared_ptr<QSet<QString>> runningKeys_ = std::make_shared<QSet<QString>>();
  // Per order whose send got no answer (by its action key): the ids of the rows held
  // before that send, so a read tells the order's own row from older ones.
  std::shared_ptr<QHash<QString, QSet<QString>>> heldBeforeOpenOrders_ =
      std::make_shared<QHash<QString, QSet<QString>>>();
};

}  // namespace qv

#pragma once
// The quotes tab without widgets: the symbols shown (the watchlist, or every
// active market while it is empty) in the server's order, and what the page
// derives from every tick it sees: the last tick, the first positive bid as the
// reference of the change, the running high and low, and the direction of each
// side's last move. Every tick is recorded at once (also of symbols off the
// board, so one added later starts from them); the rows are worked out again at
// most once per frame, and only those whose symbol ticked unless the list itself
// changed; each such row says which of its parts changed, so the page paints only those.

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

#include "features/forex/data/models/forex_market.h"
#include "features/forex/data/models/forex_market_status.h"
#include "features/forex/data/models/forex_price_tick.h"
#include "features/forex/presentation/models/forex_terminal_services.h"

namespace qv {

class FrameCoalescer;

// The colour a text of a row takes: the fixed up blue or down red, or a theme text colour.
enum class QuoteTone { up, down, primary, secondary };

// The direction of a side's last change; none before its first change.
enum class QuoteSideMove { none, up, down };

// What a row is worked out from.
struct QuoteRowInput {
  ForexMarket market;
  std::optional<ForexPriceTick> tick;
  std::optional<double> referenceBid;
  std::optional<double> runningHigh;
  std::optional<double> runningLow;
  std::optional<ForexMarketStatus> status;
  QuoteSideMove bidMove = QuoteSideMove::none;
  QuoteSideMove askMove = QuoteSideMove::none;
};

// Everything one row shows, worked out without painting.
struct QuoteRowLook {
  QString symbol;  // as the market lists it
  QString displayName;
  int digits = 5;  // the market's precision clamped to 0..8
  bool closed = false;
  std::optional<double> bid;  // none without a tick
  std::optional<double> ask;
  qint64 changePoints = 0;
  double changePercent = 0;
  QString pointsText;   // "+120 ": the points, "+" above 0, one space after
  QString percentText;  // "+0.15%"
  QuoteTone percentTone = QuoteTone::up;
  QuoteTone symbolTone = QuoteTone::primary;
  QuoteTone bidTone = QuoteTone::up;
  QuoteTone askTone = QuoteTone::up;
  QString timeText;  // local "HH:mm:ss", or "--:--:--"
  qint64 spreadPoints = 0;
  QString spreadText;  // "⇄ 12"
  std::optional<double> low;
  std::optional<double> high;
  QString lowText;  // "L: 1.08412"
  QString highText;

  bool operator==(const QuoteRowLook&) const = default;

  static QuoteRowLook of(const QuoteRowInput& input);
};

// The parts of a row that change on their own: a tick mostly moves only the prices,
// and only the parts whose text or colour changed are painted again.
struct QuoteRowParts {
  bool change = true;  // the points and percent line
  bool symbol = true;
  bool time = true;  // the time and spread line
  bool bid = true;
  bool low = true;  // the "L: " line under the bid
  bool ask = true;
  bool high = true;  // the "H: " line under the ask

  bool any() const { return change || symbol || time || bid || low || ask || high; }
  bool operator==(const QuoteRowParts&) const = default;
  // What differs between two looks of the same row.
  static QuoteRowParts between(const QuoteRowLook& before, const QuoteRowLook& now);
};

// One line of the symbol properties sheet.
struct QuotePropertyLine {
  QString label;
  QString value;
  bool operator==(const QuotePropertyLine&) const = default;
};

class ForexQuotesModel : public QObject {
  Q_OBJECT
 public:
  static inline const QString kLoadingText = QStringLiteral("Loading symbols\u2026");
  static inline const QString kNoQuotesText = QStringLiteral("No quotes listed. Tap + to add a symbol.");
  // The accounts load answered with none: no symbols will come until there is one.
  static inline const QString kNeedsAccountText = QStringLiteral(
      "A trading account is needed to list symbols. Create one on the Accounts page (Profile \u203A Trading "
      "Accounts & Wallet).");
  static inline const QString kAllListedText = QStringLiteral("All allowed symbols are already listed");
  static constexpr int kNarrowWindow = 380;

  // Works without a session and socket: no rows, nothing followed.
  explicit ForexQuotesModel(ForexTerminalServices services, QObject* parent = nullptr);
  ~ForexQuotesModel() override;

  bool isConnected() const { return services_.session && services_.socket; }
  const ForexTerminalServices& services() const { return services_; }

  // ---- What the page shows ----
  // The rows as of the last rebuild, in the order of the displayed markets.
  const QList<QuoteRowLook>& rows() const { return rows_; }
  int indexOf(const QString& symbol) const;
  std::optional<ForexMarket> marketOf(const QString& symbol) const;
  // The text shown instead of the rows; empty while there are rows.
  QString emptyText() const;
  // The empty text is the session's words on the account (the saved choice is no
  // longer listed, so none is active and no symbols come): the page offers the
  // account choice under them, as the trade book does.
  bool offersAccountChoice() const;
  // Why the symbols did not come while the page waits for them (shown with a
  // retry button instead of the loading text); none otherwise.
  std::optional<QString> loadError() const;
  // The retry button: the failed load is asked for again now.
  void retryLoad();
  bool editMode() const { return editMode_; }
  // Width of each price column in a window `windowWidth` wide.
  static int priceColumnWidth(int windowWidth) { return windowWidth < kNarrowWindow ? 96 : 108; }

  // ---- Recorded values, by normalised symbol ----
  std::optional<ForexPriceTick> lastTick(const QString& symbol) const;
  std::optional<double> referenceBid(const QString& symbol) const;
  std::optional<double> runningHigh(const QString& symbol) const;
  std::optional<double> runningLow(const QString& symbol) const;
  QuoteSideMove bidMove(const QString& symbol) const;
  QuoteSideMove askMove(const QString& symbol) const;

  // ---- Rebuilds ----
  int rebuilds() const { return rebuilds_; }
  // The parts of `row` the last rebuild changed (every part unless it named the row).
  QuoteRowParts changedParts(int row) const { return changedParts_.value(row); }
  bool isRebuildPending() const;
  // Works the rows out at once (the pending rebuild is dropped).
  void rebuildNow();

  // ---- Input ----
  void toggleEditMode();
  // The watchlist without `symbol`, at once; the message of a failure to save it.
  std::optional<QString> removeQuote(const QString& symbol);
  std::optional<QString> addQuote(const QString& symbol);
  // The markets the add-symbol sheet offers, read once when it opens.
  QList<ForexMarket> candidatesToAdd() const;
  // Those whose symbol or display name contains `query`, ignoring case; all for an empty query.
  static QList<ForexMarket> matchingCandidates(const QList<ForexMarket>& candidates, const QString& query);
  // Makes `symbol` the session's active one (before a new order or the chart).
  void selectSymbol(const QString& symbol);

  // ---- Sheets ----
  static QString actionsTitle(const ForexMarket& market);
  static QString propertiesTitle(const ForexMarket& market);
  // The seven lines of the properties sheet, the status and digits taken now.
  QList<QuotePropertyLine> propertiesOf(const ForexMarket& market) const;

 signals:
  // The list changed beyond prices (rows came or went, edit mode, a status): render all.
  void changed();
  // Only the prices of these rows changed (ascending, each once); changedParts says
  // which parts of each.
  void rowsChanged(const QList<int>& rows);

 private:
  void record(const ForexPriceTick& tick);
  void onTick(const ForexPriceTick& tick);
  void resubscribe();
  void followDisplayed();
  void requestFullRebuild();
  QuoteRowInput inputFor(const ForexMarket& market) const;

  ForexTerminalServices services_;
  FrameCoalescer* frame_ = nullptr;
  bool editMode_ = false;

  QHash<QString, ForexPriceTick> lastTicks_;
  QHash<QString, double> referenceBids_;
  QHash<QString, double> runningHighs_;
  QHash<QString, double> runningLows_;
  QHash<QString, QuoteSideMove> bidMoves_;
  QHash<QString, QuoteSideMove> askMoves_;

  QList<ForexMarket> shown_;
  QHash<QString, int> shownIndex_;  // normalised symbol -> row
  QList<QuoteRowLook> rows_;
  bool fullRebuild_ = true;
  QSet<int> dirtyRows_;
  QHash<int, QuoteRowParts> changedParts_;
  int rebuilds_ = 0;
};

}  // namespace qv

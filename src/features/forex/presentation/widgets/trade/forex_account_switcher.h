#pragma once
// The account chip of the terminal's title bars: a LIVE or DEMO tag, the account
// number and a drop-down mark. A tap opens the account picker, a sheet listing
// every account (LIVE first) with its balance and equity; choosing one makes it
// the session's active account. With no accounts even after a refresh, the chip
// calls its owner's `onEmpty` instead (the trade book sends the trader to the
// profile tab).
//
// The chip follows the session's accounts and active account; the picker lists
// the accounts as the session lists them now, so no row offers one it dropped.
// Its figures follow the session: the active account's as the terminal's headers
// show them, live with the prices of its positions; the others' freshest known.

#include <QCoro/QCoroTask>
#include <QList>
#include <functional>
#include <memory>
#include <optional>

#include "features/forex/data/models/forex_account.h"
#include "features/forex/presentation/models/forex_terminal_services.h"
#include "features/forex/presentation/utils/forex_live_values.h"
#include "features/forex/presentation/widgets/trade/mt5_pressable_row.h"

class QAbstractButton;

namespace qv {

class ForexPriceSubscription;
class ForexSession;
class ThemedLabel;
class ThinProgressBar;

struct ForexAccountColors {
  static constexpr QRgb kLiveBlue = 0xFF1A73E8;
  static constexpr QRgb kDemoOrange = 0xFFD97724;
  // The terminal's red: the mark of an account the backend lists as blocked.
  static constexpr QRgb kBlockedRed = 0xFFD93025;
  // The tag colour of an account of `type` (anything but "LIVE" is shown as DEMO).
  static QRgb of(const QString& type);
};

// What the chip shows.
struct ForexAccountChipLook {
  std::optional<QString> tag;  // "LIVE" or "DEMO"; none without an account
  QRgb tagColor = ForexAccountColors::kDemoOrange;
  QString label;  // the account number, else its id, else "Select account"
  double labelSize = 13.5;
  qreal labelMaxWidth = 180;

  static ForexAccountChipLook of(const std::optional<ForexAccount>& account, bool compact);
};

class ForexAccountSwitcher : public Mt5PressableRow {
  Q_OBJECT
 public:
  static inline const QString kSelectAccount = QStringLiteral("Select account");

  // Shows `account`, else the session's active account.
  ForexAccountSwitcher(ForexTerminalServices services, std::optional<ForexAccount> account,
                       std::function<void()> onEmpty, bool compact = false, QWidget* parent = nullptr);

  void setAccount(std::optional<ForexAccount> account);
  ForexAccountChipLook look() const;

  // The tap: refreshes the accounts while none are held, then calls `onEmpty` when
  // there are still none, else opens the picker and waits until it closes.
  QCoro::Task<void> open();

  // Opens the picker over the window of `context`; completes when it closes.
  static QCoro::Task<void> showPicker(QWidget* context, ForexTerminalServices services, std::function<void()> onEmpty);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  ForexTerminalServices services_;
  std::optional<ForexAccount> account_;
  std::function<void()> onEmpty_;
  bool compact_;
  bool hovered_ = false;
};

// One account of the picker.
struct ForexAccountPickerRowLook {
  static inline const QString kBlockedTag = QStringLiteral("BLOCKED");

  bool active = false;
  bool live = false;
  // The backend lists it as blocked (suspended, closed ...): marked, nothing is traded on it.
  bool blocked = false;
  QString number;                // the account number, else its id
  QString tag;                   // "LIVE" or "DEMO"
  std::optional<QString> ratio;  // "1:100" when the account has a leverage
  QString figures;               // "Balance: 1 250.00 USD  ·  Equity: 1 262.45"

  bool operator==(const ForexAccountPickerRowLook&) const = default;

  // The active account's figures as the terminal's headers show them: its pushed
  // balance, and its equity from the live profit of its positions at `latest`
  // ("–" until they are read). Another account's from its balance pushed since the
  // accounts were read, else from the accounts' answer.
  static ForexAccountPickerRowLook of(const ForexSession& session, const ForexAccount& account,
                                      const ForexLatestPrices& latest, const Clock& clock);
};

class ForexAccountPickerRow : public Mt5PressableRow {
  Q_OBJECT
 public:
  ForexAccountPickerRow(ForexAccountPickerRowLook look, std::function<void()> onTap, QWidget* parent = nullptr);
  const ForexAccountPickerRowLook& look() const { return look_; }
  void setLook(ForexAccountPickerRowLook look);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Screen readers hear the account number, and that it is blocked.
  void nameForReaders();

  ForexAccountPickerRowLook look_;
};

// The sheet's content: the title with its reload, the list of accounts or the empty text.
class ForexAccountPickerSheet : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kEmptyText = QStringLiteral("No trading accounts loaded yet.");
  // The list is at most this share of the window's height; it scrolls beyond.
  static constexpr double kMaxListShare = 0.48;

  ForexAccountPickerSheet(ForexTerminalServices services, std::function<void()> onEmpty, QWidget* parent = nullptr);

  bool isLoading() const { return loading_; }
  QAbstractButton* refreshButton() const { return refresh_; }
  QList<ForexAccountPickerRow*> rows() const { return rows_; }
  // The text shown instead of rows; empty while rows show.
  QString emptyText() const;
  // Why the last tap chose nothing (the session's words); empty otherwise.
  QString noticeText() const;

  // The refresh button: reloads the accounts; none left closes the sheet and calls `onEmpty`.
  QCoro::Task<void> reload();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void render();
  // The rows' figures again, from the session and the latest prices.
  void refreshFigures();
  // The prices the active account's positions are valued at.
  void followPrices();
  // As tall as the rows, at most a share of the window's height.
  void fitList();
  void choose(const QString& accountId);

  ForexTerminalServices services_;
  std::shared_ptr<ForexSession> session_;
  std::function<void()> onEmpty_;
  ForexPriceSubscription* prices_;
  ForexLatestPrices latest_;
  bool loading_ = false;
  QAbstractButton* refresh_;
  ThinProgressBar* progress_;
  ThemedLabel* empty_;
  ThemedLabel* notice_;
  QWidget* list_;
  QList<ForexAccountPickerRow*> rows_;
  QList<ForexAccount> rowAccounts_;  // the account of each row
  int rowsHeight_ = 0;
};

}  // namespace qv

#pragma once
// One row of the account ledger in full, pushed from the history tab: a header
// with the kind, status and signed amount, the transaction record (its reference
// copied by a tap), the account's equity split into balance, bonus and credit
// with their sum as the margin power, Deposit and Withdraw for a LIVE account,
// and the way to the accounts page. It shows what it was given and never reloads.

#include <QList>
#include <QWidget>
#include <optional>

#include "core/json/json_reader.h"
#include "features/forex/data/models/forex_account.h"
#include "features/forex/presentation/models/forex_terminal_services.h"
#include "features/forex/presentation/utils/forex_ledger_look.h"

class QPushButton;

namespace qv {

class BackAppBar;
class Mt5DottedSummaryRow;
class Mt5PressableRow;
class ThemedLabel;

class ForexLedgerDetailPage : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kCopiedMessage = QStringLiteral("Reference ID copied");
  static constexpr int kCopiedMs = 4000;

  ForexLedgerDetailPage(ForexTerminalServices services, Json row, std::optional<ForexAccount> account, double balance,
                        double bonus, double credit, QWidget* parent = nullptr);

  const ForexLedgerRowLook& look() const { return look_; }
  const Json& row() const { return row_; }
  QString title() const;
  // The header card's texts.
  QString tagText() const;
  QString statusText() const;
  QString amountText() const;
  QString descriptionText() const;
  // "Type:", "Account:", "Status:", "Date / Time:", "Reference:".
  const QList<Mt5DottedSummaryRow*>& recordRows() const { return recordRows_; }
  // "Balance:", "Bonus:", "Credit:", "Total Margin Power:".
  const QList<Mt5DottedSummaryRow*>& equityRows() const { return equityRows_; }
  Mt5PressableRow* referenceRow() const { return referenceRow_; }
  // Null unless the account is LIVE.
  QPushButton* depositButton() const { return deposit_; }
  QPushButton* withdrawButton() const { return withdraw_; }
  QPushButton* walletButton() const { return wallet_; }
  BackAppBar* appBar() const { return appBar_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* buildHeader();
  QWidget* buildRecord();
  QWidget* buildEquity(double balance, double bonus, double credit);
  QWidget* buildFunding();
  void copyReference();
  void push(QWidget* page);

  ForexTerminalServices services_;
  Json row_;
  std::optional<ForexAccount> account_;
  ForexLedgerRowLook look_;
  BackAppBar* appBar_ = nullptr;
  ThemedLabel* status_ = nullptr;
  ThemedLabel* amount_ = nullptr;
  ThemedLabel* description_ = nullptr;
  QList<Mt5DottedSummaryRow*> recordRows_;
  QList<Mt5DottedSummaryRow*> equityRows_;
  Mt5PressableRow* referenceRow_ = nullptr;
  QPushButton* deposit_ = nullptr;
  QPushButton* withdraw_ = nullptr;
  QPushButton* wallet_ = nullptr;
};

}  // namespace qv

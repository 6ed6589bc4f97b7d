#pragma once
// The trading accounts page ("Accounts"): the live total over the LIVE accounts,
// one account card per account (two per row from 720 px), the Deposit, Withdraw
// and Trade actions of each card, account creation (at most one LIVE and one DEMO
// account), pull to refresh, and the loading, empty and error bodies.

#include <QCoro/QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QWidget>
#include <optional>

#include "features/forex/presentation/models/forex_wallet_model.h"
#include "features/forex/presentation/widgets/forex_account_card.h"
#include "features/forex/presentation/widgets/trade/mt5_pressable_row.h"

class QAbstractButton;
class QGridLayout;
class QScrollArea;

namespace qv {

class EmptyStateWidget;
class BackAppBar;
class LiveEquityHeader;
class LoadingWidget;
class PullToRefresh;
class QvSectionHeader;

class ForexWalletPage : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Accounts");
  static constexpr int kCardGap = 16;
  static constexpr int kTwoColumnsFrom = 720;

  explicit ForexWalletPage(ForexTerminalServices services, QWidget* parent = nullptr);
  ~ForexWalletPage() override;

  ForexWalletModel* model() const { return model_; }

  // The create-account flow: the limit message, else the sheet and the request.
  QCoro::Task<void> createAccount();

  // What is on screen, for tests.
  BackAppBar* appBar() const { return appBar_; }
  QAbstractButton* refreshAction() const { return refresh_; }
  LiveEquityHeader* header() const { return header_; }
  QList<ForexAccountCard*> cards() const { return cards_; }
  QString sectionTitle() const;
  // Null while not shown.
  QAbstractButton* createButton() const;
  bool isLoadingShown() const;
  bool isErrorShown() const;
  bool isEmptyShown() const;
  EmptyStateWidget* errorView() const { return errorView_; }
  EmptyStateWidget* emptyView() const { return emptyView_; }
  PullToRefresh* pullToRefresh() const { return pull_; }
  // The width of the centred column for an available width.
  static int columnWidthFor(int available);
  int cardColumns() const { return columns_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void render();
  void renderCards();
  void layoutCards();
  QCoro::Task<void> openFunding(ForexAccount account, bool deposit);
  void trade(const ForexAccount& account);

  // What a shown card was built from; a card is rebuilt only when this changes.
  struct CardKey {
    Json account;
    ForexAccountCardFigures figures;
    bool selected = false;
    std::optional<double> floatingPnl;
    bool operator==(const CardKey&) const = default;
  };

  ForexWalletModel* model_;
  BackAppBar* appBar_;
  QAbstractButton* refresh_;
  QScrollArea* scroll_;
  PullToRefresh* pull_;
  LoadingWidget* loading_;
  EmptyStateWidget* errorView_;
  EmptyStateWidget* emptyView_;
  QWidget* content_;
  QWidget* column_;
  LiveEquityHeader* header_;
  QvSectionHeader* section_;
  QWidget* cardBox_;
  QGridLayout* cardGrid_;
  QWidget* createRow_;
  QAbstractButton* create_;
  QList<ForexAccountCard*> cards_;
  QList<CardKey> cardKeys_;
  int columns_ = 1;
};

// One choice of the create-account sheet: icon, title and subtitle; dimmed and
// not tappable when disabled.
class CreateAccountChoiceRow : public Mt5PressableRow {
  Q_OBJECT
 public:
  CreateAccountChoiceRow(QString icon, QString title, QString subtitle, bool enabled, std::function<void()> onTap,
                         QWidget* parent = nullptr);
  const QString& title() const { return title_; }
  const QString& subtitle() const { return subtitle_; }
  QSize sizeHint() const override { return QSize(360, 64); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString icon_;
  QString title_;
  QString subtitle_;
};

// The sheet's content: "Demo account" and "Live account", each enabled only while
// the user has no account of that type; a choice closes the sheet with "DEMO" or "LIVE".
class CreateAccountSheet : public QWidget {
  Q_OBJECT
 public:
  CreateAccountSheet(bool hasDemo, bool hasLive, QWidget* parent = nullptr);
  QList<CreateAccountChoiceRow*> rows() const { return rows_; }

 private:
  QList<CreateAccountChoiceRow*> rows_;
};

}  // namespace qv

/*
 * Shows the trader's accounts as cards under a totals header and leads from them to account
 * creation, deposit, withdrawal and the chart. The model holds the data; its changed signal runs
 * render(), which picks one of four bodies (loading, error, empty or the account column), brings
 * the cards in line with the model and then lays them out. Cards are compared by key so that price
 * updates touch as little as possible, and a column count of 0 is the sign from renderCards() to
 * layoutCards() that the grid must be filled again. Actions that wait run as detached coroutines,
 * which check that the page still exists before using it again.
 */
#include "features/forex/presentation/pages/forex_wallet_page.h"

#include <QGridLayout>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/async/detached.h"
#include "core/theme/app_breakpoints.h"
#include "core/theme/app_fonts.h"
#include "core/theme/global_theme_extensions.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/content_column.h"
#include "core/widgets/empty_state_widget.h"
#include "core/widgets/loading_widget.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/pull_to_refresh.h"
#include "core/widgets/qv_icons.h"
#include "core/widgets/qv_secondary_button.h"
#include "core/widgets/qv_section_header.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/tab_navigator.h"
#include "core/widgets/themed_label.h"
#include "features/forex/presentation/pages/forex_deposit_page.h"
#include "features/forex/presentation/pages/forex_withdraw_page.h"
#include "features/forex/presentation/widgets/funding_app_bar.h"
#include "features/forex/presentation/widgets/funding_controls.h"
#include "features/forex/presentation/widgets/live_equity_header.h"

namespace qv {

namespace {

// The error and empty bodies fill this share of the window's height, so they can be pulled.
constexpr double kEmptyBodyShare = 0.65;
// Added to the page's own bottom padding, below the last card or button.
constexpr int kWalletBottomInset = 72;
constexpr int kWidestColumn = 1320;
constexpr int kWideColumn = 1120;
constexpr int kWidestColumnFrom = 1440;
constexpr int kWideColumnFrom = 1200;

}  // namespace

// ---- The create-account sheet ----------------------------------------------------

CreateAccountChoiceRow::CreateAccountChoiceRow(QString icon, QString title, QString subtitle, bool enabled,
                                               std::function<void()> onTap, QWidget* parent)
    : Mt5PressableRow(parent), icon_(std::move(icon)), title_(std::move(title)), subtitle_(std::move(subtitle)) {
  // paintEvent() places both text lines around the middle of this height: the title's baseline
  // lands at 29, the subtitle's top at 35.
  setFixedHeight(64);
  setAccessibleName(title_);
  // Makes Qt repaint the row when the pointer enters or leaves; the tint in paintEvent() depends
  // on that.
  setAttribute(Qt::WA_Hover);
  setEnabled(enabled);
  setPressEnabled(enabled);
  // A disabled row never receives its handler, so an account type that already exists cannot be
  // chosen.
  if (enabled) setOnTap(std::move(onTap));
}

void CreateAccountChoiceRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const GlobalThemeExtensions t(this);
  // Set before anything is drawn, so it dims the icon and both texts alike.
  if (!isEnabled()) p.setOpacity(0.45);
  if (isEnabled() && underMouse()) {
    QColor tint = t.textPrimary();
    tint.setAlphaF(0.05);
    p.fillRect(rect(), tint);
  }
  const QRectF icon(20, (height() - 24) / 2.0, 24, 24);
  QvIcons::paint(p, icon, icon_, t.textPrimary());
  // QRectF's right edge is x plus width, here 44, so the text starts at 62.
  const qreal left = icon.right() + 18;
  const QFont titleFont = AppFonts::inter(t.textPrimary(), 600, 15).font();
  const QFont subtitleFont = AppFonts::inter(t.textSecondary(), 400, 12.5).font();
  const QFontMetricsF titleMetrics(titleFont);
  const QFontMetricsF subtitleMetrics(subtitleFont);
  // In a row 360 wide this leaves 360 - 62 - 16 = 282 for the text; the clamp keeps a very narrow
  // row from asking for a negative width.
  const qreal room = std::max(0.0, width() - left - 16);
  p.setFont(titleFont);
  p.setPen(t.textPrimary());
  p.drawText(QPointF(left, height() / 2.0 - 3), titleMetrics.elidedText(title_, Qt::ElideRight, room));
  p.setFont(subtitleFont);
  p.setPen(t.textSecondary());
  // drawText() with a point takes the baseline, so the ascent is added to put the top of the
  // subtitle 3 below the middle.
  p.drawText(QPointF(left, height() / 2.0 + 3 + subtitleMetrics.ascent()),
             subtitleMetrics.elidedText(subtitle_, Qt::ElideRight, room));
}

CreateAccountSheet::CreateAccountSheet(bool hasDemo, bool hasLive, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 12, 0, 16);
  column->setSpacing(0);
  // Makes a tap handler for one account type. The handler captures the type by value because it
  // outlives this constructor, and completes the sheet with a QString, the type createAccount()
  // waits for.
  const auto choose = [this](const QString& type) {
    return [this, type] {
      if (BottomSheet* sheet = BottomSheet::containing(this)) sheet->complete(type);
    };
  };
  rows_.append(new CreateAccountChoiceRow(
      QStringLiteral("school"), QStringLiteral("Demo account"),
      hasDemo ? QStringLiteral("You already have a Demo account") : QStringLiteral("Practice with virtual funds"),
      !hasDemo, choose(QStringLiteral("DEMO"))));
  rows_.append(new CreateAccountChoiceRow(
      QStringLiteral("savings"), QStringLiteral("Live account"),
      hasLive ? QStringLiteral("You already have a Live account") : QStringLiteral("Real money trading"), !hasLive,
      choose(QStringLiteral("LIVE"))));
  for (CreateAccountChoiceRow* row : rows_) column->addWidget(row);
}

// ---- The page --------------------------------------------------------------------

ForexWalletPage::ForexWalletPage(ForexTerminalServices services, QWidget* parent)
    : QWidget(parent), model_(new ForexWalletModel(services, this)) {
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);

  appBar_ = new BackAppBar(kTitle, fundingBarLook());
  refresh_ = appBar_->addAction(QStringLiteral("refresh"), QStringLiteral("Refresh"),
                                [this] { runDetached(model_->refresh()); });
  page->addWidget(appBar_);

  content_ = new FundingBackground;
  auto* body = new QVBoxLayout(content_);
  body->setSpacing(0);
  body->addWidget(loading_ = new LoadingWidget(QStringLiteral("Loading your accounts\u2026")));
  // The retry button and the pull gesture hold the model weakly, so a call that comes after its
  // deletion does nothing.
  QPointer<ForexWalletModel> model(model_);
  const auto reload = [model] {
    if (model) runDetached(model->refresh());
  };
  body->addWidget(errorView_ = new EmptyStateWidget(
                      QStringLiteral("cloud_off"), QStringLiteral("Accounts are unavailable"),
                      QStringLiteral("Check your connection and try again."), QStringLiteral("Retry"), reload));
  body->addWidget(
      emptyView_ = new EmptyStateWidget(QStringLiteral("wallet"), QStringLiteral("No trading accounts"),
                                        QStringLiteral("Create a demo account to practise or a live account to trade."),
                                        QStringLiteral("Create account"), [this] { runDetached(createAccount()); }));

  column_ = new QWidget;
  auto* column = new QVBoxLayout(column_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(header_ = new LiveEquityHeader(*services.clock));
  column->addWidget(section_ = new QvSectionHeader(QString()));
  cardBox_ = new QWidget;
  cardGrid_ = new QGridLayout(cardBox_);
  cardGrid_->setContentsMargins(0, 0, 0, 0);
  cardGrid_->setSpacing(kCardGap);
  column->addWidget(cardBox_);
  // The button sits in its own box with the 24 of space above it, so hiding the box at the account
  // limit removes the gap too.
  createRow_ = new QWidget;
  auto* createColumn = new QVBoxLayout(createRow_);
  createColumn->setContentsMargins(0, 24, 0, 0);
  auto* create = new QvSecondaryButton(QStringLiteral("Create account"), QStringLiteral("add"),
                                       [this] { runDetached(createAccount()); });
  create_ = create;
  createColumn->addWidget(create_);
  column->addWidget(createRow_);
  body->addWidget(centredContentColumn(column_, kWidestColumn), 0, Qt::AlignHCenter);
  // Takes up the spare height, which keeps the visible body at the top.
  body->addStretch(1);

  scroll_ = new QScrollArea;
  // Lets the content follow the viewport's width; layoutCards() then sizes the column from that
  // viewport.
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setWidget(content_);
  // Awaits the reload instead of detaching it as the retry button does, so the task given to the
  // pull gesture lasts as long as the refresh.
  pull_ = new PullToRefresh(scroll_, [model]() -> QCoro::Task<void> {
    if (model) co_await model->refresh();
  });
  page->addWidget(pull_, 1);

  // Open positions reload every 45 s while this page is the one in front.
  model_->setInFront([this] {
    // Outside a page stack the page counts as not in front.
    const PageStack* stack = PageStack::of(this);
    return stack && stack->top() == this;
  });
  connect(model_, &ForexWalletModel::changed, this, &ForexWalletPage::render);
  connect(model_, &ForexWalletModel::notice, this, [this](const ForexWalletNotice& notice) {
    SnackBarSpec spec{.message = notice.message, .durationMs = notice.durationMs};
    // Only a failure sets a background; other notices keep the snack bar's default.
    if (notice.failure) spec.background = GlobalThemeExtensions(this).colors().error;
    SnackBarHost::of(this)->show(spec);
  });
  // The first drawing, since the signal only covers changes from here on.
  render();
}

ForexWalletPage::~ForexWalletPage() = default;

// The cap steps with the space: 1199 stays 1199, 1200 to 1439 give 1120, and from 1440 on the
// column is 1320.
int ForexWalletPage::columnWidthFor(int available) {
  if (available >= kWidestColumnFrom) return std::min(available, kWidestColumn);
  if (available >= kWideColumnFrom) return std::min(available, kWideColumn);
  return available;
}

QString ForexWalletPage::sectionTitle() const {
  return section_->text();
}

QAbstractButton* ForexWalletPage::createButton() const {
  // isVisibleTo() asks whether the button's box would show if the page did, so the answer holds
  // before the page is on screen. The result is null at the account limit and while another body
  // replaces the column.
  return createRow_->isVisibleTo(this) && column_->isVisibleTo(this) ? create_ : nullptr;
}

bool ForexWalletPage::isLoadingShown() const {
  return loading_->isVisibleTo(this);
}

bool ForexWalletPage::isErrorShown() const {
  return errorView_->isVisibleTo(this);
}

bool ForexWalletPage::isEmptyShown() const {
  return emptyView_->isVisibleTo(this);
}

// The width decides the column's size and the number of card columns, so each resize goes through
// layoutCards().
void ForexWalletPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutCards();
}

void ForexWalletPage::render() {
  const ForexWalletModel& m = *model_;
  refresh_->setEnabled(!m.isLoading());
  // The flags exclude one another in this order: loading hides an error, an error hides the empty
  // state, and the column shows only when none of the three applies.
  const bool loading = m.showsLoading();
  const bool error = !loading && m.showsErrorView();
  const bool empty = !loading && !error && m.accounts().isEmpty();
  loading_->setVisible(loading);
  errorView_->setVisible(error);
  emptyView_->setVisible(empty);
  column_->setVisible(!loading && !error && !empty);
  header_->setTotals(m.totals());
  section_->setText(QStringLiteral("Your accounts (") + QString::number(m.accounts().size()) + u')');
  createRow_->setVisible(!m.atLimit());
  // Must come before layoutCards(): it may make new cards and reset columns_, which the layout
  // then reads.
  renderCards();
  layoutCards();
}

// Brings the cards in line with the accounts, slot by slot. An unchanged key leaves its card
// alone, changed figures are put into the card in place, and anything else builds a new card.
void ForexWalletPage::renderCards() {
  const ForexWalletModel& m = *model_;
  QList<CardKey> keys;
  for (const ForexAccount& account : m.accounts()) {
    const std::optional<double> pnl = m.livePnlFor(account);
    keys.append({.account = account.toJson(),
                 .figures = ForexAccountCardFigures::of(account, m.balanceFor(account), pnl),
                 .selected = m.isSelected(account),
                 .floatingPnl = pnl});
  }
  if (keys == cardKeys_) return;
  // Compares only the counts. A different account in the same slot shows up in its JSON and gets a
  // new card there.
  const bool sameAccounts = keys.size() == cardKeys_.size();
  // Starts true when the count changed, so a list that only shrinks, even to nothing, is laid out
  // again as well.
  bool replaced = !sameAccounts;
  for (qsizetype i = 0; i < keys.size(); ++i) {
    if (sameAccounts && keys[i] == cardKeys_[i]) continue;
    const ForexAccount account = m.accounts()[i];
    // Figures that move with every price redraw go into the card in place: a card
    // built again between a press and its release would lose the click.
    if (sameAccounts && keys[i].account == cardKeys_[i].account && keys[i].selected == cardKeys_[i].selected &&
        cards_[i]->setFigures(m.balanceFor(account), keys[i].floatingPnl)) {
      continue;
    }
    // Reached when the card cannot be kept, which includes setFigures() returning false. The
    // handlers capture the account by value; that stays right because a change in the account's
    // JSON always leads to a new card.
    ForexAccountCardInput input{.account = account,
                                .balanceUpdate = m.balanceFor(account),
                                .selected = keys[i].selected,
                                .onTap = [this, account] { model_->selectAccount(account); },
                                .onTrade = [this, account] { trade(account); },
                                .onDeposit = [this, account] { runDetached(openFunding(account, true)); },
                                .onWithdraw = [this, account] { runDetached(openFunding(account, false)); },
                                .floatingPnl = keys[i].floatingPnl};
    // Has no parent yet: layoutCards() gives it one by adding it to the grid.
    auto* card = new ForexAccountCard(std::move(input));
    replaced = true;
    if (sameAccounts) {
      cards_[i]->hide();
      // Hidden at once but deleted only back in the event loop, so a click on this very card that
      // leads here can still finish.
      cards_[i]->deleteLater();
      cards_[i] = card;
    } else {
      // New cards queue up behind the old ones. Going from 2 accounts to 3 leaves 5 in the list
      // for a moment; the last 3 are then kept and the first 2 retired.
      cards_.append(card);
    }
  }
  if (!sameAccounts) {
    // A different list: the first `keys.size()` cards just made replace all the old ones.
    const QList<ForexAccountCard*> made = cards_.mid(cardKeys_.size());
    for (ForexAccountCard* old : cards_.mid(0, cardKeys_.size())) {
      old->hide();
      old->deleteLater();
    }
    cards_ = made;
  }
  // Assigned last, because the size of the old keys marks where the old cards end in the step
  // above.
  cardKeys_ = keys;
  // Without the reset an unchanged column count would make layoutCards() return early, and the new
  // cards would never enter the grid.
  if (replaced) columns_ = 0;  // lays the cards out again
}

// Padding, column width and minimum heights are set on every call; the grid is refilled only when
// the column count differs from the last one.
void ForexWalletPage::layoutCards() {
  const QMargins padding = AppBreakpoints::pagePadding(this);
  content_->layout()->setContentsMargins(padding.left(), padding.top(), padding.right(),
                                         padding.bottom() + kWalletBottomInset);
  // The viewport's width already leaves out a scroll bar that takes up space; the clamp covers a
  // window narrower than its padding.
  const int available = std::max(0, scroll_->viewport()->width() - padding.left() - padding.right());
  column_->setFixedWidth(columnWidthFor(available));
  // Decided by the space available, not by the capped column width.
  const int columns = available >= kTwoColumnsFrom ? 2 : 1;
  // A window 800 high gives these bodies at least 520.
  const int emptyHeight = int(window()->height() * kEmptyBodyShare);
  errorView_->setMinimumHeight(emptyHeight);
  emptyView_->setMinimumHeight(emptyHeight);
  if (columns == columns_) return;
  // Emptying the grid deletes only its layout items; the card widgets live on and are added again
  // below.
  columns_ = columns;
  while (cardGrid_->count() > 0) delete cardGrid_->takeAt(0);
  for (qsizetype i = 0; i < cards_.size(); ++i) {
    // Fills row by row: with two columns, card 3 goes to row 1, column 1.
    cardGrid_->addWidget(cards_[i], int(i / columns), int(i % columns), Qt::AlignTop);
  }
  // Goes over both columns even when one is used: the second must drop back to 0, or it would keep
  // its share of the width while empty.
  for (int c = 0; c < 2; ++c) cardGrid_->setColumnStretch(c, c < columns ? 1 : 0);
}

// Checks the limit before opening the sheet, then creates the chosen type. The sheet greys out the
// types the trader already has.
QCoro::Task<void> ForexWalletPage::createAccount() {
  QPointer<ForexWalletPage> self(this);
  if (model_->atLimit()) {
    SnackBarHost::of(this)->show({.message = ForexWalletModel::kAtLimit, .durationMs = 4000});
    co_return;
  }
  auto* sheet = BottomSheet::open(this, new CreateAccountSheet(model_->hasDemo(), model_->hasLive()));
  sheet->setTopCornerRadius(10);
  const std::optional<QString> type = co_await sheet->result<QString>();
  // The page may have been closed while the sheet was open, so this comes before any member is
  // used. A dismissed sheet ends here too.
  if (!self || !type) co_return;
  QPointer<ForexWalletModel> model(model_);
  // Nothing of the page is used after this wait, so it may close while the account is being
  // created.
  QCoro::Task<void> creating = model->createAccount(*type);
  co_await std::move(creating);
}

// Takes the account by value: the coroutine outlasts the call, and the card that started it may be
// replaced meanwhile.
QCoro::Task<void> ForexWalletPage::openFunding(ForexAccount account, bool deposit) {
  QPointer<ForexWalletPage> self(this);
  PageStack* stack = PageStack::of(this);
  if (!stack) co_return;
  // Copied before the wait, so the page that opens does not depend on the model for them.
  const ForexTerminalServices services = model_->services();
  if (deposit) {
    co_await openForexDepositPage(this, services, account);
  } else {
    co_await stack->pushForResult<bool>(new ForexWithdrawPage(services, account));
  }
  // Whatever came of the deposit or withdrawal, the accounts are reloaded on return, provided this
  // page is still there.
  if (!self) co_return;
  QPointer<ForexWalletModel> model(model_);
  QCoro::Task<void> reload = model->refresh();
  co_await std::move(reload);
}

void ForexWalletPage::trade(const ForexAccount& account) {
  // A refused choice: the words show here, over the cards to choose from.
  if (!model_->selectAccount(account)) return;
  // The chart tab lives in the shell under this page: close the pushed pages and bring it forward.
  PageStack* stack = PageStack::of(this);
  if (!stack) return;
  // From here on only the local stack is used, because this page may be among those being closed.
  stack->popToFirst();
  // If no tab navigator is found under the first page, the pages are closed and no tab is
  // switched.
  if (TabNavigator* shell = TabNavigator::under(stack->first())) shell->navigateToTab(QStringLiteral("chart"));
}

}  // namespace qv

/*
 * Lays out the profile tab and keeps it in step with three sources: the trading model, the profile
 * bloc and the profile service. A change in one of them leads to render(), which reads all three
 * again and passes the values to the title bar, header, account card, funding tracker and menu.
 * User actions go the other way, as pages pushed on the PageStack, a switch of tab or a refresh.
 * Coroutines that outlive a suspension hold the page through a QPointer, since it may be destroyed
 * meanwhile. The builder methods create the widgets once; the summary rows and the tracker come
 * and go with the data.
 */
#include "features/profile/presentation/pages/profile_page.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "core/async/detached.h"
#include "core/config/app_config.h"
#include "core/theme/app_breakpoints.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/global_theme_extensions.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/pull_to_refresh.h"
#include "core/widgets/qv_icons.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/tab_title_bar.h"
#include "core/widgets/themed_label.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/presentation/pages/forex_funding_pages.h"
#include "features/forex/presentation/widgets/trade/forex_account_switcher.h"
#include "features/forex/presentation/widgets/trade/mt5_live_funding_tracker.h"
#include "features/forex/presentation/widgets/trade/mt5_trade_rows.h"
#include "features/forex/presentation/widgets/trade/section_band.h"
#include "features/profile/presentation/pages/edit_profile_page.h"
#include "features/profile/presentation/profile_bloc.h"
#include "features/profile/presentation/profile_service.h"
#include "features/profile/presentation/widgets/profile_menu.h"
#include "features/profile/presentation/widgets/trader_header_row.h"

namespace qv {

namespace {

constexpr int kProfileTitleBarHeight = 56;
constexpr int kProfileButtonHeight = 33;
constexpr int kCopiedSnackMs = 1200;

// The product's name from the configuration; the built-in title before it loads.
QString profileAppName() {
  return AppConfig::isInitialized() ? AppConfig::appName() : QStringLiteral("Quovana Dezivoz");
}

// Creates a flat icon button that redraws its icon when the theme changes. The colour is read
// through owner, which therefore has to live as long as the button; the connection ends with the
// button.
QToolButton* profileIconButton(const QString& icon, const QString& tip, QWidget* owner) {
  auto* button = new QToolButton;
  button->setToolTip(tip);
  button->setAccessibleName(tip);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setIconSize(QSize(22, 22));
  const auto paint = [button, icon, owner] {
    button->setIcon(QvIcons::icon(icon, GlobalThemeExtensions(owner).textPrimary(), 22));
  };
  paint();
  QObject::connect(&AppThemeHost::instance(), &AppThemeHost::themeChanged, button, paint);
  return button;
}

// The card's buttons: a filled blue one, or outlined in the border (or in blue).
void styleProfileButton(QPushButton* button, bool filled, bool blueOutline, const QString& icon, const QWidget* owner) {
  // The three looks come from two flags: filled gives white on blue, blueOutline gives blue text
  // and border, and neither gives the primary text colour in a neutral border. When filled is set,
  // blueOutline has no effect.
  const GlobalThemeExtensions t(owner);
  const QColor blue = QColor::fromRgba(ProfileTabColors::kAccentBlue);
  // The second marker appears twice and is filled both times, so a height of 33 sets the minimum
  // and the maximum to 33px.
  const QString base = QStringLiteral(
                           "font-family: \"%1\"; font-size: 12.5px; font-weight: 700; border-radius: 4px; "
                           "min-height: %2px; max-height: %2px; padding: 0px 10px;")
                           .arg(AppFonts::family())
                           .arg(kProfileButtonHeight);
  const QColor text = filled ? QColor(Qt::white) : blueOutline ? blue : t.textPrimary();
  if (filled) {
    button->setStyleSheet(
        QStringLiteral("QPushButton { %1 background: %2; color: white; border: none; }").arg(base, blue.name()));
  } else {
    button->setStyleSheet(QStringLiteral("QPushButton { %1 background: transparent; color: %2; border: 1px solid %3; }")
                              .arg(base, text.name(), (blueOutline ? blue : t.borderColor()).name()));
  }
  // The icon is drawn in the text colour, so it has to be made again whenever the button is
  // restyled.
  if (!icon.isEmpty()) button->setIcon(QvIcons::icon(icon, text, 16));
}

}  // namespace

// Builds the page from top to bottom, then connects the sources and renders once. The model must
// exist before buildTitleBar(), which reads its account, and all widgets must exist before the
// first render().
ProfilePage::ProfilePage(ProfilePageDependencies dependencies, QWidget* parent)
    : QWidget(parent), deps_(std::move(dependencies)), model_(new ProfileTabModel(deps_.services, this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(buildTitleBar());

  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("profileTabList"));
  auto* list = new QVBoxLayout(content);
  list->setContentsMargins(0, 0, 0, 32);
  list->setSpacing(0);
  const QMargins pad = AppBreakpoints::pagePadding(this);

  header_ = new TraderHeaderRow(
      {.onEdit = [this] { openEditProfile(); }, .onKyc = [this] { openKyc(); }, .onCopy = [this] { copyAccountId(); }});
  header_->layout()->setContentsMargins(pad.left(), 12, pad.right() - 4, 12);
  list->addWidget(header_);

  // Starts with the caption for no account; render() sets the one that fits the current account.
  band_ = new SectionBand(tradingAccountCaption(std::nullopt));
  band_->setBandHeight(kBandHeight);
  allAccounts_ = band_->addTextAction(kAllAccounts, [this] { openAccounts(); });
  allAccounts_->setObjectName(QStringLiteral("allAccounts"));
  list->addWidget(band_);

  // Takes the place of the account card while there is no account; render() shows exactly one of
  // the two.
  noAccount_ = new QWidget;
  auto* noAccountRow = new QHBoxLayout(noAccount_);
  noAccountRow->setContentsMargins(pad.left(), 14, pad.right(), 14);
  auto* noAccountText = new ThemedLabel(kNoAccountText, &GlobalThemeExtensions::bodyM);
  noAccountText->setWordWrap(true);
  noAccountRow->addWidget(noAccountText, 1);
  accountsButton_ = new QPushButton(QStringLiteral("Accounts"));
  accountsButton_->setObjectName(QStringLiteral("accountsButton"));
  accountsButton_->setCursor(Qt::PointingHandCursor);
  connect(accountsButton_, &QPushButton::clicked, this, [this] { openAccounts(); });
  noAccountRow->addWidget(accountsButton_);
  list->addWidget(noAccount_);

  list->addWidget(buildCard());
  // An empty box that keeps the tracker's place between the card and the menu, because
  // renderTracker() creates and deletes the tracker later.
  auto* trackerBox = new QWidget;
  trackerSlot_ = new QVBoxLayout(trackerBox);
  trackerSlot_->setContentsMargins(0, 0, 0, 0);
  list->addWidget(trackerBox);

  // The menu gets its pages and reports their closing through callbacks, so what a row opens and
  // what follows is decided here, in menuPage() and menuPageClosed().
  menu_ = new ProfileMenu({.theme = deps_.theme,
                           .auth = deps_.authBloc.get(),
                           .pageFor = [this](ProfileMenuAction action) { return menuPage(action); },
                           .pageClosed = [this](ProfileMenuAction action) { menuPageClosed(action); }});
  menu_->setObjectName(QStringLiteral("profileMenu"));
  list->addWidget(menu_);

  list->addWidget(buildFooter());
  list->addStretch(1);

  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(content);
  // The pointer turns null when the page is destroyed, so a pull that arrives after that does
  // nothing. refresh() makes its own check after it has suspended.
  QPointer<ProfilePage> self(this);
  pull_ = new PullToRefresh(scroll, [self]() -> QCoro::Task<void> {
    if (self) co_await self->refresh();
  });
  column->addWidget(pull_, 1);

  // Styles and icons hold fixed colours, so this runs once now and again after a theme change. It
  // needs the buttons from buildCard() as well as accountsButton_.
  const auto restyle = [this] {
    styleProfileButton(deposit_, true, false, QStringLiteral("add_circle"), this);
    styleProfileButton(withdraw_, false, false, QStringLiteral("north_east"), this);
    styleProfileButton(history_, false, true, QString(), this);
    styleProfileButton(accountsButton_, true, false, QString(), this);
  };
  restyle();
  connect(&AppThemeHost::instance(), &AppThemeHost::themeChanged, this, restyle);

  // The connections share one slot, which does not need to know what changed because it reads
  // everything anew. The bloc and the service are optional, so each is tested first.
  connect(model_, &ProfileTabModel::changed, this, &ProfilePage::render);
  if (deps_.profileBloc) connect(deps_.profileBloc.get(), &StateHolderBase::changed, this, &ProfilePage::render);
  if (deps_.profileService) {
    connect(deps_.profileService.get(), &ProfileService::profileStream, this, &ProfilePage::render);
  }
  // Signals report later changes only, so the values already held are shown here.
  render();
}

ProfilePage::~ProfilePage() = default;

QWidget* ProfilePage::buildTitleBar() {
  auto* bar = new TabTitleBar({.height = kProfileTitleBarHeight, .margins = TabTitleBar::paddedMargins(this)});
  bar->setObjectName(QStringLiteral("profileTitleBar"));
  title_ =
      new ThemedLabel({}, [](const GlobalThemeExtensions& t) { return AppFonts::inter(t.textPrimary(), 800, 17); });
  title_->setElided(true);
  subtitle_ =
      new ThemedLabel({}, [](const GlobalThemeExtensions& t) { return AppFonts::inter(t.textSecondary(), 500, 11.5); });
  subtitle_->setElided(true);
  bar->addLeading(TabTitleBar::titleColumn(title_, subtitle_), 1);

  // The switcher begins with the model's current account; render() hands it the later ones.
  switcher_ = new ForexAccountSwitcher(
      deps_.services, model_->account(), [this] { openAccounts(); }, true);
  bar->addTrailing(switcher_);
  auto* refresh = profileIconButton(QStringLiteral("refresh"), kRefreshTip, this);
  refresh->setObjectName(QStringLiteral("profileRefresh"));
  // The handler cannot await the coroutine, so it runs detached, just as the funding buttons do.
  connect(refresh, &QToolButton::clicked, this, [this] { runDetached(this->refresh()); });
  refresh_ = refresh;
  bar->addTrailing(refresh);
  return bar;
}

// Creates the frame of the account card: a summary column that stays empty until renderSummary()
// adds rows, and the button row below it.
QWidget* ProfilePage::buildCard() {
  card_ = new QWidget;
  auto* column = new QVBoxLayout(card_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const QMargins pad = AppBreakpoints::pagePadding(this);
  auto* summary = new QWidget;
  summaryColumn_ = new QVBoxLayout(summary);
  summaryColumn_->setContentsMargins(pad.left(), 8, pad.right(), 8);
  summaryColumn_->setSpacing(0);
  column->addWidget(summary);

  buttons_ = new QWidget;
  auto* row = new QHBoxLayout(buttons_);
  row->setContentsMargins(pad.left(), 4, pad.right(), 12);
  row->setSpacing(8);
  deposit_ = new QPushButton(QStringLiteral("DEPOSIT"));
  deposit_->setObjectName(QStringLiteral("depositButton"));
  withdraw_ = new QPushButton(QStringLiteral("WITHDRAW"));
  withdraw_->setObjectName(QStringLiteral("withdrawButton"));
  history_ = new QPushButton(QStringLiteral("HISTORY"));
  history_->setObjectName(QStringLiteral("historyButton"));
  for (QPushButton* b : {deposit_, withdraw_, history_}) {
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedHeight(kProfileButtonHeight);
  }
  // The widths are shared 3 to 3 to 2: if 320 pixels remain after the gaps, the buttons get 120,
  // 120 and 80. When render() hides the first two for an account that is not live, History has the
  // row to itself.
  row->addWidget(deposit_, 3);
  row->addWidget(withdraw_, 3);
  row->addWidget(history_, 2);
  connect(deposit_, &QPushButton::clicked, this, [this] { runDetached(openFunding(true)); });
  connect(withdraw_, &QPushButton::clicked, this, [this] { runDetached(openFunding(false)); });
  connect(history_, &QPushButton::clicked, this, [this] { openHistory(); });
  column->addWidget(buttons_);
  return card_;
}

QWidget* ProfilePage::buildFooter() {
  auto* footer = new QWidget;
  footer->setObjectName(QStringLiteral("profileFooter"));
  auto* row = new QHBoxLayout(footer);
  const QMargins pad = AppBreakpoints::pagePadding(this);
  row->setContentsMargins(pad.left(), 16, pad.right(), 0);
  const auto small = [](const GlobalThemeExtensions& t) { return AppFonts::inter(t.textTertiary(), 500, 11); };
  auto* left = new ThemedLabel(profileAppName() + QStringLiteral(" MT5 Terminal"), small);
  left->setObjectName(QStringLiteral("footerApp"));
  left->setElided(true);
  // The left text takes the spare width and is shortened when space runs out, so the right one
  // keeps its full length.
  row->addWidget(left, 1);
  auto* right = new ThemedLabel(QStringLiteral("Single-Socket Real-Time Engine"), small);
  right->setObjectName(QStringLiteral("footerEngine"));
  row->addWidget(right, 0, Qt::AlignRight);
  return footer;
}

// Brings the whole page in line with the model, bloc and service. It keeps no memory of what
// changed, so it may be called at any time once the widgets exist.
void ProfilePage::render() {
  const ProfileTabView& view = model_->view();
  const std::optional<ProfileEntity> profile =
      shownProfile(deps_.profileBloc ? deps_.profileBloc->state() : ProfileState{},
                   deps_.profileService ? deps_.profileService->currentProfile() : std::nullopt);
  identity_ = ProfileIdentity::of(profile);
  menu_->setProfile(profile);
  title_->setText(identity_.displayName);
  // Without an e-mail address the line falls back to the product's name, so the subtitle is not
  // left blank.
  subtitle_->setText(identity_.email.isEmpty() ? profileAppName() + QStringLiteral(" Terminal Profile")
                                               : identity_.email);
  switcher_->setAccount(view.account);
  header_->set(identity_, view.account);
  band_->setLabel(tradingAccountCaption(view.account));
  noAccount_->setVisible(!view.hasAccount());
  card_->setVisible(view.hasAccount());
  // With no account the old summary rows are left as they are in the hidden card, and
  // summaryShown() does not report them.
  if (view.hasAccount()) {
    renderSummary(view);
    deposit_->setVisible(view.isLive);
    withdraw_->setVisible(view.isLive);
  }
  renderTracker(view);
  // Counted after the work is done, so the number stands for completed renders.
  ++renders_;
}

void ProfilePage::renderSummary(const ProfileTabView& view) {
  // Rows are built again only when the set of lines changes; figures only repaint.
  bool sameLabels = summaryRows_.size() == view.summary.size();
  // The sizes are compared first and the loop stops at the first difference, so no index passes
  // the end of the shorter list. Rows labelled A, B against lines A, C differ at index 1 and are
  // rebuilt; A, B with new figures keeps its rows.
  for (qsizetype i = 0; sameLabels && i < summaryRows_.size(); ++i) {
    sameLabels = summaryRows_[i]->label() == view.summary[i].label;
  }
  if (!sameLabels) {
    // Deleting a widget also takes it out of its layout; the list is cleared afterwards so that no
    // dangling pointers remain.
    for (Mt5DottedSummaryRow* row : summaryRows_) delete row;
    summaryRows_.clear();
    for (const ProfileSummaryLine& line : view.summary) {
      auto* row = new Mt5DottedSummaryRow(line.label, {});
      summaryRows_.append(row);
      summaryColumn_->addWidget(row);
    }
  }
  // From here on rows and lines match in number and order, whether or not the rows were rebuilt,
  // so one index serves both.
  for (qsizetype i = 0; i < summaryRows_.size(); ++i) {
    const ProfileSummaryLine& line = view.summary[i];
    const std::optional<QColor> color =
        line.color ? std::optional<QColor>(QColor::fromRgba(*line.color)) : std::nullopt;
    if (summaryRows_[i]->value() != line.value || summaryRows_[i]->valueColor() != color.value_or(QColor())) {
      summaryRows_[i]->setValue(line.value, color);
    }
  }
}

// Decides whether the funding tracker exists: it is created with the first account, given new
// options when the account changes and deleted when there is none.
void ProfilePage::renderTracker(const ProfileTabView& view) {
  if (!view.hasAccount()) {
    if (tracker_) {
      delete tracker_;
      // refresh() and openFunding() test this pointer before they use the tracker, so it must not
      // outlive the widget.
      tracker_ = nullptr;
    }
    return;
  }
  Mt5LiveFundingTrackerOptions options{.account = *view.account,
                                       .typeFilter = std::nullopt,
                                       .limit = kFundingRows,
                                       .title = kFundingTitle,
                                       .trackedReference = std::nullopt,
                                       .trackedGateway = std::nullopt};
  // The options are prepared at each call but used only for a new tracker or another account id. A
  // render that merely brings new figures therefore does not disturb the running tracker.
  if (!tracker_) {
    tracker_ = new Mt5LiveFundingTracker(deps_.services, std::move(options));
    tracker_->setObjectName(QStringLiteral("profileFundingTracker"));
    trackerSlot_->addWidget(tracker_);
  } else if (tracker_->state()->options().account.id != view.account->id) {
    tracker_->setOptions(std::move(options));
  }
}

// Refreshes the profile, the trading data and the funding rows. Only the trading data is awaited,
// so a pull to refresh ends when that part is done.
QCoro::Task<void> ProfilePage::refresh() {
  QPointer<ProfilePage> self(this);
  if (deps_.profileService) deps_.profileService->refreshProfile();
  co_await model_->refreshTrading();
  // The page may have been destroyed, or the tracker removed by a render, during the wait, so both
  // are checked before the tracker is used.
  if (!self || !self->tracker_) co_return;
  runDetached(self->tracker_->state()->refresh());
}

// Opens the deposit or withdrawal page for the current account and brings the balances up to date
// once it closes. Without an account or a page stack nothing happens.
QCoro::Task<void> ProfilePage::openFunding(bool deposit) {
  // A copy, because the model's view may move to another account while the coroutine is suspended.
  const std::optional<ForexAccount> account = model_->view().account;
  PageStack* stack = PageStack::of(this);
  if (!account || !stack) co_return;
  QPointer<ProfilePage> self(this);
  // Shared ownership taken before the suspension keeps the session alive for the refresh that
  // follows.
  const std::shared_ptr<ForexSession> session = deps_.services.session;
  QWidget* page =
      deposit ? makeForexDepositPage(deps_.services, *account) : makeForexWithdrawPage(deps_.services, *account);
  // The result is not used: the refresh below follows however the page was closed.
  co_await stack->pushForResult<bool>(page);
  if (!self) co_return;
  // Money may have moved: the accounts hold the new balances, the tracker the new rows.
  runDetached(session->refreshAccounts());
  if (self->tracker_) runDetached(self->tracker_->state()->refresh());
}

// Returns the page for a menu entry, or null when what it needs was not supplied, so callers must
// test the result before pushing it. Editing and the wallet are built here; other actions go to
// the makePage callback.
QWidget* ProfilePage::menuPage(ProfileMenuAction action) {
  switch (action) {
    case ProfileMenuAction::editProfile:
      return deps_.profileBloc ? new EditProfilePage(deps_.profileBloc) : nullptr;
    case ProfileMenuAction::wallet:
      return makeForexWalletPage(deps_.services);
    default:
      return deps_.makePage ? deps_.makePage(action) : nullptr;
  }
}

void ProfilePage::menuPageClosed(ProfileMenuAction action) {
  // The two-factor wizard leaves the profile alone: the server's new two-factor
  // state (the row's badge) is loaded anew, however the wizard closed.
  if (action == ProfileMenuAction::twoFactor && deps_.profileBloc) deps_.profileBloc->add(ProfileLoadRequested{true});
}

void ProfilePage::openAccounts() {
  // Outside a PageStack there is nowhere to push a page, so the request is dropped before one is
  // created.
  if (PageStack* stack = PageStack::of(this)) stack->push(makeForexWalletPage(deps_.services));
}

void ProfilePage::openEditProfile() {
  PageStack* stack = PageStack::of(this);
  if (!stack) return;
  // Goes through menuPage(), so the header's edit button opens the same page as the menu entry.
  if (QWidget* page = menuPage(ProfileMenuAction::editProfile)) stack->push(page);
}

void ProfilePage::openKyc() {
  PageStack* stack = PageStack::of(this);
  if (!stack) return;
  // Verification is not built in this class: menuPage() passes it to makePage, and without that
  // callback nothing opens.
  if (QWidget* page = menuPage(ProfileMenuAction::kyc)) stack->push(page);
}

void ProfilePage::openHistory() {
  // History is an existing tab rather than a page, so the owner of the tabs is asked to switch and
  // nothing is pushed.
  if (deps_.showTab) deps_.showTab(this, QStringLiteral("history"));
}

void ProfilePage::copyAccountId() {
  const std::optional<ForexAccount>& account = model_->view().account;
  // Without an account the clipboard keeps its content and no notice appears.
  if (!account) return;
  QGuiApplication::clipboard()->setText(account->accountId);
  SnackBarHost::of(this)->show(
      {.message = QStringLiteral("Copied ") + account->accountId, .durationMs = kCopiedSnackMs});
}

void ProfilePage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // exchange() returns the old flag while setting it, so first is true for the first show and
  // false for later ones. The timer below has the page as its context, so its work is dropped if
  // the page is destroyed before it fires.
  const bool first = !std::exchange(firstShowDone_, true);
  // After the frame: the profile each time the tab opens (from the cache while it
  // is fresh, so a load that failed before is asked for again) and, the first
  // time with no accounts held, the accounts.
  QTimer::singleShot(0, this, [this, first] {
    if (deps_.profileService) deps_.profileService->autoFetchProfile();
    // Later shows do not ask for the accounts again, even if the list is still empty; refresh()
    // remains the way to do that.
    if (first && deps_.services.session && deps_.services.session->accounts().isEmpty()) {
      runDetached(deps_.services.session->refreshAccounts());
    }
  });
}

QString ProfilePage::titleText() const {
  return title_->text();
}

QString ProfilePage::subtitleText() const {
  return subtitle_->text();
}

QString ProfilePage::headerLineText() const {
  return header_->lineText();
}

bool ProfilePage::showsNoAccount() const {
  // Tests visibility relative to the page, so the answer does not depend on the page being on
  // screen.
  return noAccount_->isVisibleTo(this);
}

// Rebuilds the summary from the rows on display rather than from the model, so it tells what the
// user sees. A hidden card gives an empty list.
QList<ProfileSummaryLine> ProfilePage::summaryShown() const {
  QList<ProfileSummaryLine> shown;
  if (!card_->isVisibleTo(this)) return shown;
  for (const Mt5DottedSummaryRow* row : summaryRows_) {
    const QColor color = row->valueColor();
    // A row in the theme's primary text colour is reported as having no colour of its own, which
    // is how the model describes a plain line. A line explicitly given that same colour would also
    // read as none.
    const bool primary = color == GlobalThemeExtensions(row).textPrimary();
    shown.append({row->label(), row->value(), primary ? std::nullopt : std::optional<QRgb>(color.rgba())});
  }
  return shown;
}

QAbstractButton* ProfilePage::editButton() const {
  return header_->editButton();
}

QWidget* ProfilePage::avatar() const {
  return header_->avatar();
}

QAbstractButton* ProfilePage::kycBadge() const {
  return header_->badge();
}

QWidget* ProfilePage::loginLine() const {
  return header_->loginLine();
}

void ProfilePage::paintEvent(QPaintEvent*) {
  const GlobalThemeExtensions t(this);
  QPainter p(this);
  p.fillRect(rect(), t.background());
  // The divider lies on the last pixel row of the title bar's height: 56 minus 1 puts it at y 55.
  p.fillRect(QRect(0, kProfileTitleBarHeight - 1, width(), 1), t.dividerColor());
}

}  // namespace qv

/*
 * Hosts the tab pages and the navigation around them. What is on screen follows from render: it
 * picks the loading screen or the frame, fits the navigation to the width, builds the pages of
 * visited tabs and marks the current tab. Tab changes, shows and settings changes lead there once
 * the selection or settings are updated, while a resize only refits the navigation. The tab list,
 * pages_ and builtPages_ share one index, so a page must sit at its tab's position. Profile
 * changes skip render and go straight to the rail or sidebar.
 */
#include "features/home/presentation/pages/home_page.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/async/detached.h"
#include "core/config/app_config.h"
#include "core/services/app_update_service.h"
#include "core/theme/global_theme_extensions.h"
#include "core/widgets/back_app_bar.h"
#include "core/widgets/hairline_divider.h"
#include "core/widgets/loading_widget.h"
#include "core/widgets/nearest_ancestor.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/tab_placeholder_page.h"
#include "features/auth/presentation/auth_bloc.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "features/forex/presentation/pages/forex_chart_page.h"
#include "features/forex/presentation/pages/forex_history_page.h"
#include "features/forex/presentation/pages/forex_quotes_page.h"
#include "features/forex/presentation/pages/forex_trade_book_page.h"
#include "features/home/presentation/widgets/custom_bottom_nav_bar.h"
#include "features/home/presentation/widgets/home_navigation_rail.h"
#include "features/home/presentation/widgets/home_sidebar.h"
#include "features/profile/presentation/pages/profile_page.h"
#include "features/profile/presentation/profile_bloc.h"
#include "features/profile/presentation/profile_service.h"
#include "features/profile/presentation/widgets/profile_page_parts.h"
#include "features/settings/presentation/bloc/settings_bloc.h"
#include "features/settings/presentation/widgets/settings_provider.h"

namespace qv {

namespace {

constexpr int kShortcutCount = 9;
// Read by pages that animate: only the tab in front runs its animations.
const char* const kAnimationsProperty = "animationsEnabled";

// Stands for an account page the start-up code did not provide: the menu row's
// title and a way back.
QWidget* accountPageStandIn(ProfileMenuAction action) {
  QString title;
  for (const ProfileMenuBandSpec& band : profileMenuBands()) {
    for (const ProfileMenuRowSpec& row : band.rows) {
      if (row.action == action) title = row.title;
    }
  }
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("accountPageStandIn"));
  page->setAutoFillBackground(true);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(profilePageAppBar(title));
  column->addStretch(1);
  return page;
}

// The shell's own forex services go to the quotes page, so a shell built on
// another registry shows that registry's prices.
QWidget* buildTabPage(const QString& id, const HomeDependencies& deps, HomePage* shell) {
  // The quotes page is built with whatever services there are. Chart, trade and profile need all
  // three and history needs the session and service but not the socket; without them a placeholder
  // takes the tab.
  if (id == u"quotes") {
    auto* quotes = new ForexQuotesPage(ForexTerminalServices{
        .session = deps.session, .socket = deps.socket, .service = deps.service, .clock = deps.clock});
    QObject::connect(quotes, &ForexQuotesPage::tabRequested, shell,
                     [shell](const QString& tab) { shell->navigateToTab(tab); });
    return quotes;
  }
  if (id == u"chart") {
    if (!deps.session || !deps.socket || !deps.service) return new TabPlaceholderPage(QStringLiteral("Chart"));
    // The account prompt leads to "wallet", an alias that resolves to the profile tab. The
    // callback gets the page and finds the shell from it, so it holds no pointer to the shell.
    return new ForexChartPage(
        {.services = {deps.session, deps.socket, deps.service, deps.clock},
         .preferences = deps.preferences,
         .onNoAccounts = [](QWidget* page) { HomePage::navigateToTab(page, QStringLiteral("wallet")); }});
  }
  if (id == u"trade") {
    if (!deps.session || !deps.socket || !deps.service) return new TabPlaceholderPage(QStringLiteral("Trade"));
    auto* book = new ForexTradeBookPage(
        {.services = {deps.session, deps.socket, deps.service, deps.clock},
         .onNoAccounts = [](QWidget* page) { HomePage::navigateToTab(page, QStringLiteral("wallet")); }});
    QObject::connect(book, &ForexTradeBookPage::tabRequested, shell,
                     [shell](const QString& tab) { shell->navigateToTab(tab); });
    return book;
  }
  if (id == u"history") {
    if (!deps.session || !deps.service) return new TabPlaceholderPage(QStringLiteral("History"));
    return new ForexHistoryPage({deps.session, deps.socket, deps.service, deps.clock});
  }
  if (id == u"profile") {
    if (!deps.session || !deps.socket || !deps.service) return new TabPlaceholderPage(QStringLiteral("Profile"));
    return new ProfilePage({.services = {deps.session, deps.socket, deps.service, deps.clock},
                            .profileBloc = deps.profileBloc,
                            .profileService = deps.profileService,
                            .authBloc = deps.authBloc,
                            .theme = deps.theme,
                            .makePage =
                                [make = deps.makeProfilePage](ProfileMenuAction action) {
                                  QWidget* page = make ? make(action) : nullptr;
                                  return page ? page : accountPageStandIn(action);
                                },
                            .showTab = [](QWidget* page, const QString& tab) { HomePage::navigateToTab(page, tab); }});
  }
  // An id with no page of its own still yields a widget, because renderPages puts the result into
  // the stack without a null check.
  return new QWidget;
}

// A page background with nothing in it, standing for a page not built yet.
QWidget* emptySlot() {
  auto* slot = new QWidget;
  slot->setObjectName(QStringLiteral("unbuiltTab"));
  return slot;
}

QString avatarBaseUrl() {
  return AppConfig::isInitialized() ? AppConfig::baseUrl() : QString();
}

}  // namespace

HomePage::HomePage(HomeDependencies dependencies, int initialTab, QWidget* parent)
    : QWidget(parent),
      deps_(std::move(dependencies)),
      selection_(homeTabs(), initialTab),
      appState_(qGuiApp ? qGuiApp->applicationState() : Qt::ApplicationActive) {
  // The shortcuts below work only while the focus is in the shell or one of its children; a click
  // on the shell's own area can bring it there.
  setFocusPolicy(Qt::ClickFocus);
  // The page fills all of itself with the opaque scaffold colour (paintEvent): the
  // widgets behind it need not paint their backgrounds first on every price frame.
  setAttribute(Qt::WA_OpaquePaintEvent);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->addWidget(screens_ = new QStackedWidget);
  screens_->addWidget(loading_ = new LoadingWidget(kPreparingMessage));

  frame_ = new QWidget;
  auto* frameColumn = new QVBoxLayout(frame_);
  frameColumn->setContentsMargins(0, 0, 0, 0);
  frameColumn->setSpacing(0);
  frameColumn->addWidget(body_ = new QWidget, 1);
  auto* bodyRow = new QHBoxLayout(body_);
  bodyRow->setContentsMargins(0, 0, 0, 0);
  bodyRow->setSpacing(0);
  bodyRow->addWidget(pages_ = new QStackedWidget, 1);
  // One empty slot per tab gives each tab its final stack index before its page exists.
  // renderPages later swaps the slot for the page.
  for (int i = 0; i < selection_.tabs().size(); ++i) {
    pages_->addWidget(emptySlot());
    builtPages_.append(nullptr);
  }
  screens_->addWidget(frame_);

  for (int n = 0; n < kShortcutCount; ++n) {
    // Ctrl+1 selects index 0. There are more shortcuts than tabs: with five tabs Ctrl+6 asks for
    // index 5, which the selection refuses, so nothing happens.
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + n)), this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, n] { selectTab(n); });
  }

  if (deps_.socket) {
    connect(deps_.socket.get(), &ForexWebSocketService::forceLogoutStream, this, &HomePage::onForcedLogout);
  }
  if (qGuiApp) connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &HomePage::onApplicationState);
  if (deps_.authBloc) connect(deps_.authBloc.get(), &StateHolderBase::changed, this, &HomePage::renderProfile);
  if (deps_.profileBloc) connect(deps_.profileBloc.get(), &StateHolderBase::changed, this, &HomePage::renderProfile);
  if (deps_.profileService) {
    connect(deps_.profileService.get(), &ProfileService::profileStream, this, &HomePage::renderProfile);
  }
  // No settings lookup has been made yet, so this first pass stays on the loading screen;
  // showEvent does the lookup, when the parents are likelier to be in place.
  render();
}

HomePage::~HomePage() = default;

void HomePage::navigateToTab(const QWidget* context, const QString& id) {
  if (HomePage* shell = nearestAncestor<HomePage>(context)) shell->navigateToTab(id);
}

void HomePage::navigateToTab(const QString& id) {
  // navigateTo also succeeds for the tab already in front, so this renders again, whereas
  // selectTab does nothing then.
  if (selection_.navigateTo(id)) render();
}

void HomePage::selectTab(int index) {
  if (selection_.select(index)) render();
}

QWidget* HomePage::pageFor(const QString& id) const {
  // Aliases are not resolved here: "wallet" gives null even when the profile page is built.
  const int index = homeTabIndexOf(selection_.tabs(), id);
  return index < 0 ? nullptr : builtPages_.value(index);
}

bool HomePage::isPreparing() const {
  return screens_->currentWidget() == loading_;
}

NavProfile HomePage::navProfile() const {
  // A missing holder is replaced by an empty state, so resolveNavProfile simply moves on to its
  // next source.
  return resolveNavProfile(deps_.profileService ? deps_.profileService->currentProfile() : std::nullopt,
                           deps_.profileBloc ? deps_.profileBloc->state() : ProfileState{},
                           deps_.authBloc ? deps_.authBloc->state() : AuthState{}, avatarBaseUrl());
}

void HomePage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The lookup must come before render, which keeps the loading screen up until it has been made.
  followSettings();
  render();
  if (firstShowDone_) return;
  // Set before the timer fires, so hiding and showing the shell again does not queue a second
  // prompt. The timer is bound to this object and is dropped if the shell is destroyed first.
  firstShowDone_ = true;
  // After the first frame, and only while the shell is still on screen.
  QTimer::singleShot(0, this, [this] {
    if (!isVisible()) return;
    if (deps_.updatePrompt) {
      deps_.updatePrompt(this);
    } else {
      runDetached(AppUpdateService::maybePrompt(QPointer<QWidget>(this)));
    }
  });
}

void HomePage::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ParentChange) {
    // A new parent may sit below another settings provider, so the lookup is made again: now if
    // the shell is visible, otherwise at its next show.
    settingsLookedUp_ = false;
    if (isVisible()) followSettings();
  }
}

void HomePage::followSettings() {
  if (settingsLookedUp_) return;
  settingsLookedUp_ = true;
  SettingsProvider* provider = nearestAncestor<SettingsProvider>(parentWidget());
  if (!provider) return;
  if (provider->bloc()) {
    attachSettings(provider->bloc());
  } else {
    // The provider makes its holder when it is first shown.
    connect(provider, &SettingsProvider::blocCreated, this, &HomePage::attachSettings, Qt::UniqueConnection);
  }
}

void HomePage::attachSettings(SettingsBloc* bloc) {
  // Attaching the same holder again changes nothing. A different one replaces the old, whose
  // connections to the shell are cut first so that its changes no longer cause a render.
  if (settings_ == bloc) return;
  if (settings_) disconnect(settings_, nullptr, this, nullptr);
  settings_ = bloc;
  if (settings_) connect(settings_, &StateHolderBase::changed, this, &HomePage::render);
  render();
}

// With a settings holder its state decides whether to wait. Without one the shell waits until the
// lookup has been made, and after it only if a provider is above, since that provider will still
// announce its holder.
void HomePage::render() {
  // Without a settings provider above it there is nothing to wait for.
  const bool preparing = settings_ ? SettingsBloc::isPreparing(settings_->state())
                                   : !settingsLookedUp_ || nearestAncestor<SettingsProvider>(parentWidget());
  if (preparing) {
    screens_->setCurrentWidget(loading_);
    return;
  }
  screens_->setCurrentWidget(frame_);
  applyLayout(homeNavLayoutFor(width()));
  renderPages();
  // applyLayout returns early when the layout is unchanged, so an existing bar, rail or sidebar
  // learns of the new tab only here.
  const int current = selection_.currentIndex();
  if (bottomBar_) bottomBar_->setCurrentIndex(current);
  if (rail_) rail_->setCurrentIndex(current);
  if (sidebar_) sidebar_->setCurrentIndex(current);
}

void HomePage::renderPages() {
  const QList<HomeTab>& tabs = selection_.tabs();
  for (int i = 0; i < tabs.size(); ++i) {
    // The selection marks a tab visited before render runs, so a page is built on the first visit
    // and found in builtPages_ from then on.
    if (!builtPages_[i] && selection_.isVisited(tabs[i].id)) {
      QWidget* slot = pages_->widget(i);
      QWidget* page = buildTabPage(tabs[i].id, deps_, this);
      // Inserting at i pushes the slot to i + 1, and removing the slot brings the later pages
      // back. For tab 2 the slot moves to 3 and tabs 3 and 4 to 4 and 5, then they return to 3 and
      // 4. removeWidget does not delete the slot, hence deleteLater.
      pages_->insertWidget(i, page);
      pages_->removeWidget(slot);
      slot->deleteLater();
      builtPages_[i] = page;
    }
    if (builtPages_[i]) builtPages_[i]->setProperty(kAnimationsProperty, i == selection_.currentIndex());
  }
  // Set after the swaps, because inserting and removing widgets can move the stack's current
  // index.
  pages_->setCurrentIndex(selection_.currentIndex());
}

void HomePage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // While the loading screen is up the navigation is left alone; render fits it to the width when
  // the frame appears.
  if (screens_->currentWidget() == frame_) applyLayout(homeNavLayoutFor(event->size().width()));
}

void HomePage::clearNavigation() {
  for (QWidget* w : std::initializer_list<QWidget*>{bottomBar_, rail_, sidebar_, divider_}) {
    if (!w) continue;
    // Hiding and unparenting take the widget off the screen and out of its layout at once, while
    // its deletion waits for the event loop. That way code of the widget still on the call stack
    // can finish.
    w->hide();
    w->setParent(nullptr);
    w->deleteLater();
  }
  // Cleared together, because render and renderProfile use these pointers to tell which navigation
  // exists.
  bottomBar_ = nullptr;
  rail_ = nullptr;
  sidebar_ = nullptr;
  divider_ = nullptr;
}

void HomePage::applyLayout(HomeNavLayout layout) {
  // layout_ starts as bottomBar, so without the flag a first pass at a width of 600 would count as
  // unchanged and no bar would be made.
  if (layoutApplied_ && layout == layout_) return;
  layoutApplied_ = true;
  layout_ = layout;
  clearNavigation();
  const auto select = [this](int index) { selectTab(index); };
  const int current = selection_.currentIndex();
  if (layout == HomeNavLayout::bottomBar) {
    bottomBar_ =
        new CustomBottomNavBar(selection_.tabs(), current, select, deps_.session, deps_.socket, *deps_.clock, frame_);
    static_cast<QVBoxLayout*>(frame_->layout())->addWidget(bottomBar_);
    // A layout shows a widget added under a visible parent only later.
    bottomBar_->show();
    return;
  }
  auto* row = static_cast<QHBoxLayout*>(body_->layout());
  divider_ = new HairlineDivider({.orientation = Qt::Vertical}, body_);
  HomeNavPanel* panel;
  if (layout == HomeNavLayout::rail) {
    panel = rail_ = new HomeNavigationRail(selection_.tabs(), current, select, body_);
  } else {
    panel = sidebar_ = new HomeSidebar(selection_.tabs(), current, select, body_);
  }
  connect(panel, &HomeNavPanel::profileRequested, this, [this] { navigateToTab(QStringLiteral("profile")); });
  // Positions 0 and 1 put the panel and then the divider to the left of the page stack, which is
  // already in the row.
  row->insertWidget(0, panel);
  row->insertWidget(1, divider_);
  // A layout shows a widget added under a visible parent only later.
  panel->show();
  divider_->show();
  // A new panel has not been given a profile yet, and the next profile change may be long in
  // coming.
  renderProfile();
  // Shortcuts work at once in the wide layouts.
  if (!isAncestorOf(QApplication::focusWidget())) setFocus(Qt::OtherFocusReason);
}

void HomePage::renderProfile() {
  // The bottom bar takes no profile, so in that layout profile changes end here.
  if (!rail_ && !sidebar_) return;
  const NavProfile profile = navProfile();
  if (rail_) rail_->setProfile(profile);
  if (sidebar_) sidebar_->setProfile(profile);
}

void HomePage::onForcedLogout(const QString& reason) {
  // Shown first and kept through the sign-out clean-up: the reader sees it on the welcome screen.
  SnackBarHost::of(this)->show({.message = forcedLogoutMessage(reason), .outlivesSignOut = true});
  if (deps_.authBloc) deps_.authBloc->add(AuthLogoutRequested{});
}

void HomePage::onApplicationState(Qt::ApplicationState state) {
  // Only a change into the active state counts, so the old state must be compared before it is
  // overwritten. Inactive to active refreshes the tickets; active to active does not.
  const bool resumed = state == Qt::ApplicationActive && appState_ != Qt::ApplicationActive;
  appState_ = state;
  if (resumed && deps_.session) runDetached(deps_.session->refreshTickets());
}

void HomePage::paintEvent(QPaintEvent*) {
  // An opaque widget must paint its whole area, since Qt does not clear it beforehand and
  // unpainted parts could show old pixels.
  QPainter(this).fillRect(rect(), GlobalThemeExtensions(this).background());
}

}  // namespace qv

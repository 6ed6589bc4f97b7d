/*
 * Lists the user's support tickets and leads to the pages that create, read or chat about them.
 * Search, filter, refresh and retry all become events on the page's own ticket holder, and
 * render() turns each resulting state into one of four stacked views. When there are rows,
 * renderList() reuses the cards that still match and rebuilds the rest. Pages opened from here get
 * new holders from the dependencies, so they share no holder with this list. The filter and create
 * actions are coroutines that wait for an answer and must check that the page still exists before
 * using it.
 */
#include "features/support/presentation/pages/support_tickets_page.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_breakpoints.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme_host.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/error_widget.h"
#include "core/widgets/loading_widget.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/pull_to_refresh.h"
#include "core/widgets/qv_icons.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/themed_label.h"
#include "features/support/presentation/bloc/live_chat_bloc.h"
#include "features/support/presentation/bloc/ticket_detail_bloc.h"
#include "features/support/presentation/pages/create_ticket_page.h"
#include "features/support/presentation/pages/live_chat_page.h"
#include "features/support/presentation/pages/ticket_detail_page.h"
#include "features/support/presentation/widgets/filter_bottom_sheet.h"
#include "features/support/presentation/widgets/live_chat_fab.h"
#include "features/support/presentation/widgets/support_app_bar.h"
#include "features/support/presentation/widgets/support_icons.h"
#include "features/support/presentation/widgets/ticket_card.h"

namespace qv {

namespace {

const QColor kTicketCreatedGreen(0x4C, 0xAF, 0x50);

// The empty view's large support-agent glyph on a tinted circle.
class SupportEmptyBadge : public QWidget {
 public:
  SupportEmptyBadge() { setFixedSize(96, 96); }

 protected:
  void paintEvent(QPaintEvent*) override {
    const GlobalThemeExtensions t(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tint = t.colors().primary;
    // The circle uses the primary colour at 12 % opacity, so the full-strength glyph stands out on
    // it.
    tint.setAlphaF(0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawEllipse(QRectF(rect()));
    // The glyph is centred: 22 + 52 + 22 = 96, the size of the badge.
    paintSupportIcon(p, QRectF(22, 22, 52, 52), QStringLiteral("support_agent"), t.colors().primary);
  }
};

// A column of at most `width` pixels centred in the page.
QWidget* centredColumn(QWidget* content, int width) {
  auto* holder = new QWidget;
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  // The cap matters only on wide pages. With a width of 920, a 1200 pixel page leaves 280 spare,
  // 140 on each side, while a 600 pixel page is filled.
  content->setMaximumWidth(width);
  row->addWidget(content, 1);
  return holder;
}

}  // namespace

// The holder and the debouncer are built from deps_, so deps_ must stay declared before both:
// members are initialised in declaration order. `ticketsBloc` must hold a callable and `clock`
// must not be null, since both are used right here.
SupportTicketsPage::SupportTicketsPage(SupportDeskDependencies deps, QWidget* parent)
    : QWidget(parent),
      deps_(std::move(deps)),
      bloc_(deps_.ticketsBloc()),
      debouncer_(kSearchPauseMs, *deps_.clock, this) {
  setObjectName(QStringLiteral("support_tickets_page"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new BackAppBar(QStringLiteral("Support Tickets"), supportBarLook());
  back_ = bar->backButton();
  filter_ = supportBarButton(QStringLiteral("filter_list"), QStringLiteral("Filter tickets"));
  bar->addTrailing(filter_);
  filter_->setObjectName(QStringLiteral("ticket_filter_button"));
  connect(filter_, &QToolButton::clicked, this, [this] { showFilterSheet(); });
  column->addWidget(bar);

  auto* body = new QWidget;
  auto* bodyColumn = new QVBoxLayout(body);
  const QMargins padding = AppBreakpoints::pagePadding(this);
  // Only the side margins are taken from the page padding. The bottom stays at 0 so that the list
  // runs to the page's lower edge.
  bodyColumn->setContentsMargins(padding.left(), 0, padding.right(), 0);
  bodyColumn->setSpacing(12);
  bodyColumn->addWidget(buildSearchRow());

  views_ = new QStackedWidget;
  loading_ = new LoadingWidget;
  views_->addWidget(loading_);
  // The message starts empty and is filled by render(). The callback repeats the same load event
  // that the constructor adds.
  error_ = new ErrorWidget({}, [this] { bloc_->add(LoadSupportTicketsRequested{}); });
  views_->addWidget(error_);
  listView_ = buildListView();
  views_->addWidget(listView_);
  empty_ = buildEmptyView();
  views_->addWidget(empty_);
  bodyColumn->addWidget(views_, 1);
  column->addWidget(centredColumn(body, kContentWidth), 1);

  // The factory captures a copy of the dependencies instead of the page, and makes a new page and
  // holder on each call. Passing no session id makes the chat page initialize a chat instead of
  // resuming one.
  fab_ = new LiveChatFab(
      [deps = deps_]() -> QWidget* {
        return new LiveChatPage(std::nullopt, deps.liveChatBloc(), deps.appName, *deps.clock);
      },
      this);
  // The button is a child of the page but in no layout, so it floats over the list. placeFab()
  // gives it its position.
  fab_->raise();

  // The connection comes after the views are built, because render() switches between them and
  // writes to their widgets.
  connect(bloc_.get(), &StateHolderBase::changed, this, &SupportTicketsPage::render);
  bloc_->add(LoadSupportTicketsRequested{});
  render();
}

QWidget* SupportTicketsPage::buildSearchRow() {
  auto* rowWidget = new QWidget;
  auto* row = new QHBoxLayout(rowWidget);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  search_ = new QLineEdit;
  search_->setObjectName(QStringLiteral("ticket_search"));
  search_->setPlaceholderText(QStringLiteral("Search tickets..."));
  search_->setAccessibleName(QStringLiteral("Search tickets"));
  // The style's height (padding and a whole line): a minimum of its own below
  // that fixed the box at it and cut the descenders of its text.
  auto* searchMark = search_->addAction(QIcon(), QLineEdit::LeadingPosition);
  clearSearch_ = search_->addAction(QIcon(), QLineEdit::TrailingPosition);
  clearSearch_->setObjectName(QStringLiteral("ticket_search_clear"));
  clearSearch_->setToolTip(QStringLiteral("Clear"));
  // Hidden while the box is empty. onSearchEdited() shows it once there is text.
  clearSearch_->setVisible(false);
  // The icons are created in a theme colour and do not follow the theme by themselves, so this
  // runs once now and again on each theme change.
  const auto applyIcons = [this, searchMark] {
    const GlobalThemeExtensions t(this);
    searchMark->setIcon(QvIcons::icon(QStringLiteral("search"), t.textSecondary(), 20));
    clearSearch_->setIcon(QvIcons::icon(QStringLiteral("close"), t.textSecondary(), 20));
  };
  applyIcons();
  // With `this` as the context, the connection ends with the page, so the lambda cannot run on a
  // destroyed one.
  connect(&AppThemeHost::instance(), &AppThemeHost::themeChanged, this, applyIcons);
  connect(clearSearch_, &QAction::triggered, this, &SupportTicketsPage::clearSearch);
  connect(search_, &QLineEdit::textChanged, this, &SupportTicketsPage::onSearchEdited);
  row->addWidget(search_, 1);

  create_ = new QToolButton;
  create_->setObjectName(QStringLiteral("ticket_create_button"));
  create_->setToolTip(QStringLiteral("Create New Ticket"));
  create_->setAccessibleName(QStringLiteral("Create New Ticket"));
  create_->setCursor(Qt::PointingHandCursor);
  create_->setFixedSize(44, 44);
  // The colour is written into the style sheet as text, so the sheet has to be set again when the
  // theme changes.
  const auto paintCreate = [this] {
    const GlobalThemeExtensions t(this);
    create_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 12px; }")
                               .arg(t.colors().primary.name()));
  };
  paintCreate();
  connect(&AppThemeHost::instance(), &AppThemeHost::themeChanged, this, paintCreate);
  auto* plus = new SupportIconView(
      QStringLiteral("add"), 24, [](const GlobalThemeExtensions&) { return QColor(Qt::white); }, create_);
  // Centres the 24 pixel icon in the 44 pixel button: (44 - 24) / 2 = 10. It is a child widget
  // placed by hand, not the button's own icon.
  plus->move(10, 10);
  connect(create_, &QToolButton::clicked, this, [this] { openCreateTicket(); });
  // Centred, so its fixed height does not cap the row below the box's.
  row->addWidget(create_, 0, Qt::AlignVCenter);
  return rowWidget;
}

// Returns the pull-to-refresh wrapper, not the scroll area. listView_ is therefore the wrapper,
// and that is what comparisons with the current view must use.
QWidget* SupportTicketsPage::buildListView() {
  scroll_ = new QScrollArea;
  scroll_->setObjectName(QStringLiteral("ticket_list"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  rows_ = new QVBoxLayout(content);
  rows_->setContentsMargins(0, 4, 0, 88);  // room under the last row for the live chat button
  rows_->setSpacing(12);
  refreshingRow_ = new QWidget;
  auto* refreshing = new QHBoxLayout(refreshingRow_);
  auto* spinner = new CircularProgressIndicator(24, 2.5);
  refreshing->addWidget(spinner, 0, Qt::AlignCenter);
  refreshingRow_->hide();
  // The layout starts as this row followed by a stretch. renderList() inserts the cards in front
  // of both, which keeps the row under the last card and the cards packed at the top.
  rows_->addWidget(refreshingRow_);
  rows_->addStretch(1);
  scroll_->setWidget(content);
  scroll_->viewport()->setAutoFillBackground(false);
  connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &SupportTicketsPage::onScroll);
  // The pull's indicator ends at once: the list shows its own refreshing row.
  pull_ = new PullToRefresh(scroll_, [this]() -> QCoro::Task<void> {
    bloc_->add(RefreshSupportTicketsRequested{});
    co_return;
  });
  return pull_;
}

QWidget* SupportTicketsPage::buildEmptyView() {
  auto* view = new QWidget;
  view->setObjectName(QStringLiteral("ticket_empty_view"));
  auto* column = new QVBoxLayout(view);
  column->setSpacing(12);
  // One part of the spare height goes above and two parts below, so the group sits higher than the
  // middle: 300 spare pixels split into 100 and 200.
  column->addStretch(1);
  column->addWidget(new SupportEmptyBadge, 0, Qt::AlignHCenter);
  auto* heading = new ThemedLabel(QStringLiteral("No Support Tickets"), [](const GlobalThemeExtensions& t) {
    return AppFonts::headlineLarge(t.textPrimary()).withWeight(700);
  });
  heading->setAlignment(Qt::AlignCenter);
  column->addWidget(heading);
  auto* line = new ThemedLabel(QStringLiteral("Create your first support ticket to get help"),
                               [](const GlobalThemeExtensions& t) { return AppFonts::bodyMedium(t.textSecondary()); });
  line->setAlignment(Qt::AlignCenter);
  line->setWordWrap(true);
  column->addWidget(line);
  emptyCreate_ = new QPushButton(QStringLiteral("Create Ticket"));
  emptyCreate_->setObjectName(QStringLiteral("ticket_empty_create"));
  emptyCreate_->setProperty("variant", "filled");
  emptyCreate_->setMinimumHeight(44);
  emptyCreate_->setIconSize(QSize(20, 20));
  emptyCreate_->setIcon(QvIcons::icon(QStringLiteral("add"), Qt::white, 20));
  connect(emptyCreate_, &QPushButton::clicked, this, [this] { openCreateTicket(); });
  column->addSpacing(8);
  column->addWidget(emptyCreate_, 0, Qt::AlignHCenter);
  column->addStretch(2);
  return view;
}

QWidget* SupportTicketsPage::currentView() const {
  return views_->currentWidget();
}

// A wait that began with "a" finds "ab" in the box after another keystroke and sends nothing,
// while the wait for "ab" still matches and sends.
void SupportTicketsPage::onSearchEdited(const QString& text) {
  clearSearch_->setVisible(!text.isEmpty());
  // Each edit waits on its own; only a wait whose text is still in the box sends.
  debouncer_.run([this, text] {
    if (search_->text() != text) return;
    // An empty box is sent as no search text at all, not as a search for an empty string. The
    // event carries no status or importance either.
    bloc_->add(FilterSupportTicketsRequested{text.isEmpty() ? std::nullopt : std::optional<QString>(text), std::nullopt,
                                             std::nullopt});
  });
}

void SupportTicketsPage::clearSearch() {
  {
    // Without the blocker, clearing would emit textChanged and start another delayed search
    // through onSearchEdited(). The inner scope lifts the block at once, so later typing is
    // noticed again.
    const QSignalBlocker quiet(search_);
    search_->clear();
  }
  // Done by hand because the blocked signal did not reach onSearchEdited(), which normally hides
  // the button.
  clearSearch_->setVisible(false);
  debouncer_.dispose();
  // Sent at once instead of after the search pause, with no search text, status or importance.
  bloc_->add(FilterSupportTicketsRequested{});
}

void SupportTicketsPage::onScroll() {
  // Scroll changes count only while the list is the visible view.
  if (views_->currentWidget() != listView_) return;
  const QScrollBar* bar = scroll_->verticalScrollBar();
  // With a maximum of 1000, loading starts at 900. Each further move past that point calls the
  // holder again, so this method does not limit repeated requests.
  if (bar->value() >= kLoadMoreShare * bar->maximum()) bloc_->loadMoreTickets();
}

QCoro::Task<void> SupportTicketsPage::showFilterSheet() {
  // The page may be destroyed while the sheet is open. The guarded pointer turns null then, and it
  // must be checked before any member is touched after the wait.
  QPointer<SupportTicketsPage> self(this);
  BottomSheet* sheet = BottomSheet::open(this, new FilterBottomSheet);
  const std::optional<TicketFilterAnswer> answer = co_await sheet->result<TicketFilterAnswer>();
  // A sheet that closes without an answer leaves the current filters as they are.
  if (!self || !answer) co_return;
  // The search text is dropped, although the box still shows it.
  bloc_->add(FilterSupportTicketsRequested{std::nullopt, answer->status, answer->importance});
}

// The create page works on a holder of its own, so a new ticket does not reach this list by
// itself. That is why a result of true adds a refresh here. A result of false, or none, changes
// nothing.
QCoro::Task<void> SupportTicketsPage::openCreateTicket() {
  PageStack* stack = PageStack::of(this);
  if (stack == nullptr) co_return;
  // Guards against the page being destroyed during the wait for the create page, as in
  // showFilterSheet().
  QPointer<SupportTicketsPage> self(this);
  auto* page = new CreateTicketPage(deps_.ticketsBloc());
  const std::optional<bool> created = co_await stack->pushForResult<bool>(page);
  if (!self || !created.value_or(false)) co_return;
  bloc_->add(RefreshSupportTicketsRequested{});
}

// The row's type decides the page, and both get the ticket's id: a live chat resumes the session
// with it, any other ticket loads its thread. Nothing happens when the page is in no stack.
void SupportTicketsPage::openTicket(const SupportTicketEntity& ticket) {
  PageStack* stack = PageStack::of(this);
  if (stack == nullptr) return;
  if (ticket.type == TicketType::live) {
    stack->push(new LiveChatPage(ticket.id, deps_.liveChatBloc(), deps_.appName, *deps_.clock));
  } else {
    stack->push(new TicketDetailPage(ticket.id, deps_.ticketDetailBloc(), *deps_.clock));
  }
}

void SupportTicketsPage::render() {
  const SupportTicketsState& state = bloc_->state();
  if (std::holds_alternative<SupportTicketsLoading>(state)) {
    views_->setCurrentWidget(loading_);
    return;
  }
  if (const auto* created = std::get_if<SupportTicketCreated>(&state)) {
    SnackBarHost::of(this)->show({.message = QStringLiteral("Ticket created: ") + created->ticket.subject,
                                  .background = kTicketCreatedGreen,
                                  .textColor = QColor(Qt::white)});
  }
  // Points into the holder's state instead of copying the list, so it is meant for use within this
  // call only. renderList() makes the copy that is kept.
  const QList<SupportTicketEntity>* tickets = nullptr;
  bool refreshing = false;
  if (const auto* loaded = std::get_if<SupportTicketsLoaded>(&state)) {
    tickets = &loaded->tickets;
    refreshing = loaded->isRefreshing;
  } else if (const auto* error = std::get_if<SupportTicketsError>(&state)) {
    // The full error view appears only when the error state has no tickets to show.
    if (error->tickets.isEmpty()) {
      error_->messageLabel()->setText(error->message);
      views_->setCurrentWidget(error_);
      return;
    }
    tickets = &error->tickets;  // a failed refresh keeps the rows, with no message
  }
  if (tickets == nullptr || tickets->isEmpty()) {
    views_->setCurrentWidget(empty_);
    return;
  }
  // The cards are brought up to date before the switch, so the list does not appear with old rows.
  renderList(*tickets, refreshing);
  views_->setCurrentWidget(listView_);
}

void SupportTicketsPage::renderList(const QList<SupportTicketEntity>& tickets, bool refreshing) {
  // Set before the early return, because a refresh can start or end while the tickets stay the
  // same.
  refreshingRow_->setVisible(refreshing);
  // Skips the work when nothing changed, for example when only the refreshing flag did.
  if (tickets == shownTickets_ && !cards_.isEmpty()) return;
  // Read once, so all the cards built in this pass measure from the same moment.
  const QDateTime now = deps_.clock->now();
  // Rows already shown stay when a page is appended.
  qsizetype keep = 0;
  while (keep < cards_.size() && keep < tickets.size() && cards_.at(keep)->ticket() == tickets.at(keep)) ++keep;
  while (cards_.size() > keep) delete cards_.takeLast();
  // Only the matching start of the list survives. If A, B, C are shown and A, X, C arrive, `keep`
  // is 1: B and C are deleted, then X and a new C are built. Appending a page to unchanged rows
  // keeps all the old cards.
  for (qsizetype i = keep; i < tickets.size(); ++i) {
    const SupportTicketEntity& ticket = tickets.at(i);
    // The ticket is captured by value because the reference points into the state's list, which
    // may be gone by the time the card is clicked.
    auto* card = new TicketCard(ticket, now, [this, ticket] { openTicket(ticket); });
    // Cards fill the layout from index 0, so a card's place in the list is also its layout index.
    // The refreshing row and the stretch move down by one.
    rows_->insertWidget(static_cast<int>(i), card);
    cards_.append(card);
  }
  shownTickets_ = tickets;
}

// No layout manages the floating button, so each change of size has to place it again.
void SupportTicketsPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeFab();
}

void SupportTicketsPage::placeFab() {
  // Keeps 24 pixels free to the right and below. On a 1000 by 700 page, a 60 by 60 button lands at
  // 916, 616.
  fab_->move(width() - fab_->width() - 24, height() - fab_->height() - 24);
  fab_->raise();
}

}  // namespace qv

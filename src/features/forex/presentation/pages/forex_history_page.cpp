/*
 * Draws the history model as four stacked tabs and sends taps back to it. A model change arrives
 * in onModelChanged, which draws at once on a visible page or leaves a flag for showEvent. render
 * then reads the filtered lists and the summary once and hands them to one function per tab. Each
 * of those sets its summary figures every time, but rebuilds its tiles only when a fresh list of
 * keys differs from the one kept in its TabView. All four tab views must be built before the first
 * render, which may write into each of them.
 */
#include "features/forex/presentation/pages/forex_history_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "core/async/detached.h"
#include "core/theme/app_breakpoints.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/global_theme_extensions.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/error_widget.h"
#include "core/widgets/hairline_divider.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/pull_to_refresh.h"
#include "core/widgets/qv_icons.h"
#include "core/widgets/tab_title_bar.h"
#include "core/widgets/themed_label.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/presentation/pages/forex_history_rows.h"
#include "features/forex/presentation/pages/forex_ledger_detail_page.h"
#include "features/forex/presentation/utils/mt5_formatters.h"
#include "features/forex/presentation/widgets/trade/mt5_trade_rows.h"
#include "features/forex/presentation/widgets/trade/thin_progress_bar.h"

namespace qv {

namespace {

constexpr int kHistoryHeaderHeight = 56;
constexpr QRgb kHistoryFilterBlue = 0xFF1A73E8;
// Appended to the three DEALS figures that react to a tap; FUNDS shows the same sums without it.
const QString kKindLinkMark = QStringLiteral(" \u203A");

// Leaves the icon unset, because its colour depends on the theme and the filters; renderHeader
// supplies it.
QToolButton* historyIconButton(const QString& tip, const QString& name) {
  auto* button = new QToolButton;
  button->setObjectName(name);
  button->setToolTip(tip);
  button->setAccessibleName(tip);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setIconSize(QSize(22, 22));
  return button;
}

// Empties the layout from the front. takeAt hands over the item but leaves its widget alive, so
// both are deleted here. The widgets are gone at once, which is why callers also clear the list
// that held their tiles.
void clearHistoryRows(QLayout* column) {
  while (QLayoutItem* item = column->takeAt(0)) {
    delete item->widget();
    delete item;
  }
}

QString historyCount(int n) {
  return QString::number(n);
}

// Passes the colour on only while the condition holds; nullopt gives the row no colour of its own.
std::optional<QColor> historyColorWhen(bool on, quint32 argb) {
  return on ? std::optional<QColor>(QColor::fromRgba(argb)) : std::nullopt;
}

// Zero counts as a profit, so an account without closed trades shows its figure in the buy colour.
QColor historyProfitColor(double value) {
  return QColor::fromRgba(value >= 0 ? Mt5Colors::kBuyBlue : Mt5Colors::kSellRed);
}

// The summary rows of each tab, in order.
const QStringList kPositionsSummary{QStringLiteral("Profit:"), QStringLiteral("Swap:"), QStringLiteral("Commission:"),
                                    QStringLiteral("Balance:")};
// The order is binding: renderOrders writes its figures by index, so a label moved here without
// its index there would stand beside another label's number.
const QStringList kOrdersSummary{QStringLiteral("Filled:"), QStringLiteral("Canceled:"), QStringLiteral("Total:")};
// Filled by index in renderDeals. buildTabView also compares "Deposit:", "Bonus:" and "Credit:" by
// their exact text to make them tappable, so a new wording here must be made there too.
const QStringList kDealsSummary{QStringLiteral("Profit:"), QStringLiteral("Deposit:"), QStringLiteral("Bonus:"),
                                QStringLiteral("Credit:"), QStringLiteral("Swap:"),    QStringLiteral("Commission:"),
                                QStringLiteral("Balance:")};
// Filled by index in renderFunds. "Net Deposit:" here and "Deposit:" in DEALS show the same sum.
const QStringList kFundsSummary{QStringLiteral("Net Deposit:"), QStringLiteral("Active Bonus:"),
                                QStringLiteral("Active Credit:"), QStringLiteral("Account Balance:")};

}  // namespace

ForexHistoryPage::ForexHistoryPage(ForexTerminalServices services, QWidget* parent)
    : QWidget(parent), model_(new ForexHistoryModel(std::move(services), this)) {
  setObjectName(QStringLiteral("historyPage"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(buildHeader());
  tabBar_ = new HistoryTabBar;
  // The click only informs the model; the stack below moves when the change comes back through
  // render, the same path a switch from openKindSummary takes. The cast relies on the bar's
  // indices matching the values of HistoryTab.
  connect(tabBar_, &HistoryTabBar::tabClicked, this,
          [this](int index) { model_->setTab(static_cast<HistoryTab>(index)); });
  column->addWidget(tabBar_);

  body_ = new QStackedWidget;
  noAccount_ = new QWidget;
  auto* noAccountColumn = new QVBoxLayout(noAccount_);
  auto* noAccountText = new ThemedLabel(kNoAccountText, &GlobalThemeExtensions::bodyM);
  noAccountText->setAlignment(Qt::AlignCenter);
  noAccountText->setWordWrap(true);
  noAccountColumn->addWidget(noAccountText);
  body_->addWidget(noAccount_);

  content_ = new QWidget;
  auto* contentColumn = new QVBoxLayout(content_);
  contentColumn->setContentsMargins(0, 0, 0, 0);
  contentColumn->setSpacing(0);
  progress_ = new ThinProgressBar;
  contentColumn->addWidget(progress_);
  tabs_ = new QStackedWidget;
  // These must be added in the order of the HistoryTab values, because render uses the value as
  // the stack index and view() uses it as the array index.
  tabs_->addWidget(buildTabView(HistoryTab::positions, kPositionsSummary, kNoPositionsText));
  tabs_->addWidget(buildTabView(HistoryTab::orders, kOrdersSummary, kNoOrdersText));
  tabs_->addWidget(buildTabView(HistoryTab::deals, kDealsSummary, kNoDealsText));
  tabs_->addWidget(buildTabView(HistoryTab::funds, kFundsSummary, kNoFundsText));
  contentColumn->addWidget(tabs_, 1);
  body_->addWidget(content_);
  column->addWidget(body_, 1);

  connect(model_, &ForexHistoryModel::changed, this, &ForexHistoryPage::onModelChanged);
  // The icons are drawn in a given colour, so a new theme needs new icons. This runs on a hidden
  // page too, unlike the handling of model changes.
  connect(&AppThemeHost::instance(), &AppThemeHost::themeChanged, this, &ForexHistoryPage::renderHeader);
  // Called directly, since the page is not visible yet and onModelChanged would only set its flag.
  render();
}

ForexHistoryPage::~ForexHistoryPage() = default;

QWidget* ForexHistoryPage::buildHeader() {
  auto* header = new TabTitleBar({.height = kHistoryHeaderHeight, .margins = TabTitleBar::paddedMargins(this)});
  header->setObjectName(QStringLiteral("historyHeader"));

  // The title block opens the symbol filter too.
  titleBlock_ = new Mt5PressableRow;
  titleBlock_->setObjectName(QStringLiteral("historyTitle"));
  title_ =
      new ThemedLabel(kTitle, [](const GlobalThemeExtensions& t) { return AppFonts::inter(t.textPrimary(), 600, 12); });
  subtitle_ = new ThemedLabel(
      QString(), [](const GlobalThemeExtensions& t) { return AppFonts::inter(t.textSecondary(), 500, 16); });
  // Keeps characters such as < in the filter summary from being read as markup.
  subtitle_->setTextFormat(Qt::PlainText);
  titleBlock_->setLayout(TabTitleBar::titleColumn(title_, subtitle_));
  // The sheet stays open long after the tap handler returns, so the coroutine runs detached and
  // guards itself against the page going away.
  titleBlock_->setOnTap([this] { runDetached(pickSymbolFilter()); });
  header->addLeading(titleBlock_);

  symbolButton_ = historyIconButton(QStringLiteral("Filter symbol"), QStringLiteral("filterSymbol"));
  connect(symbolButton_, &QToolButton::clicked, this, [this] { runDetached(pickSymbolFilter()); });
  header->addTrailing(symbolButton_);
  refreshButton_ = historyIconButton(QStringLiteral("Sort / Refresh"), QStringLiteral("sortRefresh"));
  connect(refreshButton_, &QToolButton::clicked, this, [this] { runDetached(model_->load()); });
  header->addTrailing(refreshButton_);
  periodButton_ = historyIconButton(QStringLiteral("Period filter"), QStringLiteral("periodFilter"));
  connect(periodButton_, &QToolButton::clicked, this, [this] { runDetached(pickPeriodFilter()); });
  header->addTrailing(periodButton_);
  return header;
}

// Builds one tab as a scrolling column of summary, read error, rows and empty words. The pieces
// are stored in the tab's TabView, and later renders only fill them or show and hide them. The
// returned widget is the pull-to-refresh wrapper around the scroll area.
QWidget* ForexHistoryPage::buildTabView(HistoryTab tab, const QStringList& summaryLabels, const QString& emptyText) {
  TabView& v = view(tab);
  auto* list = new QWidget;
  list->setObjectName(QStringLiteral("historyList"));
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 12);
  column->setSpacing(0);
  const QMargins pad = AppBreakpoints::pagePadding(this);

  v.summaryBox = new QWidget;
  auto* summaryBoxColumn = new QVBoxLayout(v.summaryBox);
  summaryBoxColumn->setContentsMargins(0, 0, 0, 0);
  summaryBoxColumn->setSpacing(0);
  auto* summary = new QWidget;
  auto* summaryColumn = new QVBoxLayout(summary);
  summaryColumn->setContentsMargins(pad.left(), 8, pad.right(), 8);
  summaryColumn->setSpacing(0);
  for (const QString& label : summaryLabels) {
    auto* row = new Mt5DottedSummaryRow(label, kMt5Missing);
    // Recorded before the link case branches off, so the summary indices stay the same whether or
    // not a row ends up inside a pressable.
    v.summary.append(row);
    const bool link = tab == HistoryTab::deals && (label == u"Deposit:" || label == u"Bonus:" || label == u"Credit:");
    if (!link) {
      summaryColumn->addWidget(row);
      continue;
    }
    // The deposit, bonus and credit figures of DEALS open their rows.
    const ClientLedgerKind kind = label == u"Deposit:" ? ClientLedgerKind::deposit
                                  : label == u"Bonus:" ? ClientLedgerKind::bonus
                                                       : ClientLedgerKind::credit;
    auto* pressable = new Mt5PressableRow;
    auto* inner = new QVBoxLayout(pressable);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(row);
    pressable->setOnTap([this, kind] { openKindSummary(kind); });
    kindLinks_.insert(static_cast<int>(kind), pressable);
    summaryColumn->addWidget(pressable);
  }
  summaryBoxColumn->addWidget(summary);
  summaryBoxColumn->addWidget(new HairlineDivider({.opacity = 0.6}));
  column->addWidget(v.summaryBox);
  v.failed = new ErrorWidget(QString(), [this] { runDetached(model_->load()); });
  v.failed->setObjectName(QStringLiteral("historyReadError"));
  v.failed->messageLabel()->setTextFormat(Qt::PlainText);  // the backend's text
  v.failed->hide();
  column->addWidget(v.failed);

  v.rows = new QWidget;
  auto* rows = new QVBoxLayout(v.rows);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  column->addWidget(v.rows);
  v.empty = new ThemedLabel(emptyText, &GlobalThemeExtensions::bodyM);
  v.empty->setAlignment(Qt::AlignCenter);
  v.empty->setWordWrap(true);
  v.empty->setContentsMargins(0, 28, 0, 28);
  column->addWidget(v.empty);
  // Takes up the spare height, so a short list stays at the top.
  column->addStretch(1);

  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(list);
  // Held as a guarded pointer, so a pull that fires after the model is gone completes without
  // loading.
  QPointer<ForexHistoryModel> model(model_);
  v.pull = new PullToRefresh(scroll, [model]() -> QCoro::Task<void> {
    if (model) co_await model->load();
  });
  return v.pull;
}

void ForexHistoryPage::onModelChanged() {
  // Off screen (another tab, or a page over the tab) the page waits to be shown: a
  // render works every figure out afresh and may rebuild a long history's rows, and
  // the accounts read again after a payment announce the account anew, which
  // changes the model several times while the trader looks at another page.
  if (!isVisible()) {
    // One flag stands for any number of changes, so a hidden page catches up with a single render.
    renderOnShow_ = true;
    return;
  }
  render();
}

void ForexHistoryPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The flag is cleared as it is read, so showing the page again without a change in between draws
  // nothing anew.
  if (std::exchange(renderOnShow_, false)) render();
}

// Fills all four tabs and not just the current one, so a switch finds its figures ready. Without
// an account it stops early: the tiles built before stay in place, hidden behind the no-account
// text.
void ForexHistoryPage::render() {
  renderHeader();
  const int tab = static_cast<int>(model_->tab());
  tabBar_->setCurrentIndex(tab);
  tabs_->setCurrentIndex(tab);
  const bool hasAccount = model_->account().has_value();
  body_->setCurrentWidget(hasAccount ? content_ : noAccount_);
  if (!hasAccount) return;
  progress_->setVisible(model_->isLoading());
  // Every figure is worked out afresh from the stored lists.
  const QList<ForexPosition> closed = model_->filteredClosed();
  const QList<ForexOrder> orders = model_->filteredOrders();
  const QList<Json> ledger = model_->effectiveTransactions();
  // One summary serves every tab, so figures that appear in several of them, such as the balance,
  // agree.
  const ForexHistorySummary s = model_->summary();
  renderPositions(closed, s);
  renderOrders(orders, s);
  renderDeals(closed, ledger, s);
  renderFunds(ledger, s);
}

// Takes all it needs from the model and the theme, because it runs both as part of render and
// alone after a theme change.
void ForexHistoryPage::renderHeader() {
  subtitle_->setText(model_->filterSummary());
  const GlobalThemeExtensions t(this);
  const QColor plain = t.textPrimary();
  const QColor blue = QColor::fromRgba(kHistoryFilterBlue);
  // Kept in members because a finished icon can no longer tell the accessors which colour it was
  // drawn in.
  symbolIconColor_ = model_->symbolFilter() ? blue : plain;
  periodIconColor_ = model_->period() != HistoryPeriod::all ? blue : plain;
  symbolButton_->setIcon(QvIcons::icon(QStringLiteral("currency_exchange"), symbolIconColor_, 22));
  refreshButton_->setIcon(QvIcons::icon(QStringLiteral("swap_vert"), plain, 22));
  periodButton_->setIcon(QvIcons::icon(QStringLiteral("calendar_today"), periodIconColor_, 22));
}

// Looks the symbol up in upper case and returns nullopt without a session or a known market. The
// row keys record that as -1, so when a market with 5 digits becomes known later, the key part
// turns from -1 to 5 and the tiles are rebuilt with the right precision.
std::optional<int> ForexHistoryPage::digitsFor(const QString& symbol) const {
  const ForexSession* session = model_->services().session.get();
  const std::optional<ForexMarket> market = session ? session->marketFor(symbol.toUpper()) : std::nullopt;
  if (!market) return std::nullopt;
  return static_cast<int>(market->precision);
}

void ForexHistoryPage::renderPositions(const QList<ForexPosition>& closed, const ForexHistorySummary& s) {
  TabView& v = view(HistoryTab::positions);
  // The indices follow kPositionsSummary, so 3 is "Balance:".
  v.summary[0]->setValue(formatMt5Money(s.closedProfit), historyProfitColor(s.closedProfit));
  v.summary[1]->setValue(formatMt5Money(s.swap));
  v.summary[2]->setValue(formatMt5Money(s.commission));
  v.summary[3]->setValue(formatMt5Money(s.shownBalance));
  renderReadState(HistoryTab::positions, closed.isEmpty());

  // A key holds the parts of a tile that may change while its position stays: expanded state,
  // digits and profit. An expanded position 42 with 5 digits gives 42|1|5| and then its profit
  // text. These tiles are not updated in place, so anything else that can change in them has to
  // join the key to be redrawn.
  QStringList keys;
  for (const ForexPosition& p : closed) {
    keys.append(QStringLiteral("%1|%2|%3|%4")
                    .arg(p.id)
                    .arg(model_->isPositionExpanded(p.id))
                    .arg(digitsFor(p.symbol).value_or(-1))
                    .arg(p.profit ? formatMt5Money(*p.profit) : kMt5Missing));
  }
  // The comparison covers order as well as content, so a new sorting rebuilds too. When nothing
  // differs, the tile under the pointer survives the render.
  if (keys == v.keys) return;
  // The cast holds because buildTabView gives every rows widget a QVBoxLayout.
  auto* column = static_cast<QVBoxLayout*>(v.rows->layout());
  clearHistoryRows(column);
  positionTiles_.clear();
  for (const ForexPosition& p : closed) {
    // The tap handler outlives this loop and the list behind p, so it captures its own copy of the
    // id.
    const QString id = p.id;
    auto* tile = new Mt5PositionTile({.position = p,
                                      .expanded = model_->isPositionExpanded(id),
                                      .onTap = [this, id] { model_->togglePosition(id); },
                                      .digits = digitsFor(p.symbol),
                                      .isHistory = true,
                                      .isClosing = false});
    positionTiles_.append(tile);
    column->addWidget(tile);
    column->addWidget(new HairlineDivider({.opacity = 0.6}));
  }
  // Stored once the tiles stand, so the keys describe what the column holds.
  v.keys = std::move(keys);
}

void ForexHistoryPage::renderOrders(const QList<ForexOrder>& orders, const ForexHistorySummary& s) {
  TabView& v = view(HistoryTab::orders);
  v.summary[0]->setValue(historyCount(s.filled));
  v.summary[1]->setValue(historyCount(s.canceled));
  // The total is the sum of the two counts and not the number of rows: 7 filled and 3 canceled
  // give 10.
  v.summary[2]->setValue(historyCount(s.filled + s.canceled));
  renderReadState(HistoryTab::orders, orders.isEmpty());

  // Built like the position keys, with the status in place of the profit, so an order whose status
  // changes gets a new tile.
  QStringList keys;
  for (const ForexOrder& o : orders) {
    keys.append(QStringLiteral("%1|%2|%3|%4")
                    .arg(o.id)
                    .arg(model_->isOrderExpanded(o.id))
                    .arg(digitsFor(o.symbol).value_or(-1))
                    .arg(o.status));
  }
  if (keys == v.keys) return;
  auto* column = static_cast<QVBoxLayout*>(v.rows->layout());
  clearHistoryRows(column);
  orderTiles_.clear();
  for (const ForexOrder& o : orders) {
    const QString id = o.id;
    auto* tile = new Mt5OrderHistoryTile({.order = o,
                                          .expanded = model_->isOrderExpanded(id),
                                          .onTap = [this, id] { model_->toggleOrder(id); },
                                          .digits = digitsFor(o.symbol)});
    orderTiles_.append(tile);
    column->addWidget(tile);
    column->addWidget(new HairlineDivider({.opacity = 0.6}));
  }
  v.keys = std::move(keys);
}

namespace {

// Which row a ledger tile stands for: its id, so a new amount, status or time
// (the summary rows are stamped with the time of each load) updates the tile in
// place instead of replacing the one under the pointer. A row without an id is
// known by what it shows.
QString historyLedgerKey(const Json& row) {
  const QString id = json::text(json::find(row, "id"));
  // The prefix keeps ledger rows apart from the closing deals in the DEALS keys: id 42 gives
  // ledger|42 here and deal|42| with more parts there.
  if (!id.isEmpty()) return QStringLiteral("ledger|") + id;
  const ForexLedgerRowLook look = ForexLedgerRowLook::of(row);
  // The leading bar keeps these keys apart from both prefixed kinds. As the amount and status are
  // part of the key, a change to such a row leads to a rebuild and not to an update in place.
  return u'|' + look.label + u'|' + look.status + u'|' + look.description + u'|' + look.listAmount() + u'|' +
         formatMt5Stamp(look.time);
}

// The same rows in the same order: each tile takes its row's newest state.
void updateLedgerTilesInPlace(const QList<LedgerDealTile*>& tiles, const QList<Json>& ledger) {
  // Equal keys already mean lists of equal length; the second bound keeps the index valid in any
  // case.
  for (qsizetype i = 0; i < tiles.size() && i < ledger.size(); ++i) tiles[i]->setRow(ledger[i]);
}

}  // namespace

// Shows the ledger rows first and the closing deals after them, in one column with two tile lists.
// Only the ledger tiles can be updated in place.
void ForexHistoryPage::renderDeals(const QList<ForexPosition>& closed, const QList<Json>& ledger,
                                   const ForexHistorySummary& s) {
  TabView& v = view(HistoryTab::deals);
  v.summary[0]->setValue(formatMt5Money(s.closedProfit), historyProfitColor(s.closedProfit));
  // Deposit, bonus and credit are coloured only above zero here, while FUNDS colours them whatever
  // their value.
  v.summary[1]->setValue(formatMt5Money(s.netDeposit) + kKindLinkMark,
                         historyColorWhen(s.netDeposit > 0, ForexLedgerColors::kDepositBlue));
  v.summary[2]->setValue(formatMt5Money(s.bonus) + kKindLinkMark,
                         historyColorWhen(s.bonus > 0, ForexLedgerColors::kBonusGreen));
  v.summary[3]->setValue(formatMt5Money(s.credit) + kKindLinkMark,
                         historyColorWhen(s.credit > 0, ForexLedgerColors::kCreditViolet));
  v.summary[4]->setValue(formatMt5Money(s.swap));
  v.summary[5]->setValue(formatMt5Money(s.commission));
  v.summary[6]->setValue(formatMt5Money(s.shownBalance));
  // The tab counts as empty only when both sources are; a single ledger row is enough to keep the
  // empty words away.
  renderReadState(HistoryTab::deals, closed.isEmpty() && ledger.isEmpty());

  // The keys are collected in the order in which the tiles are laid out below, so the one
  // comparison covers both kinds of row.
  QStringList keys;
  for (const Json& row : ledger) keys.append(historyLedgerKey(row));
  for (const ForexPosition& p : closed) {
    // Digits and profit belong in this key because a closing deal's tile has no update in place; a
    // change in either rebuilds the whole tab.
    keys.append(QStringLiteral("deal|%1|%2|%3")
                    .arg(p.id)
                    .arg(digitsFor(p.symbol).value_or(-1))
                    .arg(p.profit ? formatMt5Money(*p.profit) : kMt5Missing));
  }
  if (keys == v.keys) {
    // Equal keys do not mean equal rows: a row with an id is known by the id alone, so its new
    // amount or status has to be handed to the tile here.
    updateLedgerTilesInPlace(dealLedgerTiles_, ledger);
    return;
  }
  auto* column = static_cast<QVBoxLayout*>(v.rows->layout());
  clearHistoryRows(column);
  dealLedgerTiles_.clear();
  dealClosedTiles_.clear();
  for (const Json& row : ledger) {
    auto* tile = new LedgerDealTile(row, {});
    // Set after construction because the handler needs the tile itself. It reads the row at the
    // time of the tap, so it opens the state last given by setRow and not the one the tile was
    // built from. The copy keeps the row independent of the tile while the detail page opens.
    tile->setOnTap([this, tile] { openLedgerDetail(Json(tile->row())); });
    dealLedgerTiles_.append(tile);
    column->addWidget(tile);
    column->addWidget(new HairlineDivider({.opacity = 0.6}));
  }
  for (const ForexPosition& p : closed) {
    auto* tile = new ClosedDealTile(p, digitsFor(p.symbol));
    dealClosedTiles_.append(tile);
    column->addWidget(tile);
    column->addWidget(new HairlineDivider({.opacity = 0.6}));
  }
  v.keys = std::move(keys);
}

// Shows the ledger list that also heads DEALS, but with tiles and keys of its own, since a widget
// can sit in only one layout.
void ForexHistoryPage::renderFunds(const QList<Json>& ledger, const ForexHistorySummary& s) {
  TabView& v = view(HistoryTab::funds);
  v.summary[0]->setValue(formatMt5Money(s.netDeposit), QColor::fromRgba(ForexLedgerColors::kDepositBlue));
  v.summary[1]->setValue(formatMt5Money(s.bonus), QColor::fromRgba(ForexLedgerColors::kBonusGreen));
  v.summary[2]->setValue(formatMt5Money(s.credit), QColor::fromRgba(ForexLedgerColors::kCreditViolet));
  v.summary[3]->setValue(formatMt5Money(s.shownBalance));
  renderReadState(HistoryTab::funds, ledger.isEmpty());

  QStringList keys;
  for (const Json& row : ledger) keys.append(historyLedgerKey(row));
  // As in DEALS, matching keys still call for an update, because the amounts of rows with an id
  // are not part of them.
  if (keys == v.keys) {
    updateLedgerTilesInPlace(fundsTiles_, ledger);
    return;
  }
  auto* column = static_cast<QVBoxLayout*>(v.rows->layout());
  clearHistoryRows(column);
  fundsTiles_.clear();
  for (const Json& row : ledger) {
    auto* tile = new LedgerDealTile(row, {});
    tile->setOnTap([this, tile] { openLedgerDetail(Json(tile->row())); });
    fundsTiles_.append(tile);
    column->addWidget(tile);
    column->addWidget(new HairlineDivider({.opacity = 0.6}));
  }
  v.keys = std::move(keys);
}

void ForexHistoryPage::renderReadState(HistoryTab tab, bool empty) {
  TabView& v = view(tab);
  const std::optional<QString> error = model_->readError(tab);
  v.failed->setVisible(error.has_value());
  // Several renders may pass while the same error stands, so the text is set only when it differs.
  if (error && v.failed->messageLabel()->text() != *error) v.failed->messageLabel()->setText(*error);
  v.summaryBox->setVisible(!error);
  v.rows->setVisible(!error);
  // Before the first read an empty list shows its summary alone, with neither an error nor the
  // empty words.
  v.empty->setVisible(!error && empty && model_->hasRead());
}

QCoro::Task<void> ForexHistoryPage::pickSymbolFilter() {
  QPointer<ForexHistoryPage> self(this);
  auto* content = new HistorySymbolSheet(model_->symbolChoices(), model_->symbolFilter());
  BottomSheet* sheet = BottomSheet::open(this, content);
  sheet->setTopCornerRadius(10);
  const std::optional<QString> chosen = co_await sheet->result<QString>();
  // The page may be destroyed while the sheet is open, so self has to be checked before any member
  // is used again.
  if (!self || !chosen) co_return;  // dismissed, or the page went
  // An empty string is the choice that clears the filter, unlike a missing result, which leaves it
  // as it was.
  model_->setSymbolFilter(chosen->isEmpty() ? std::nullopt : std::optional<QString>(*chosen));
}

QCoro::Task<void> ForexHistoryPage::pickPeriodFilter() {
  QPointer<ForexHistoryPage> self(this);
  auto* content = new HistoryPeriodSheet(model_->period());
  BottomSheet* sheet = BottomSheet::open(this, content);
  sheet->setTopCornerRadius(10);
  const std::optional<HistoryPeriod> chosen = co_await sheet->result<HistoryPeriod>();
  if (!self || !chosen) co_return;
  // A period needs no empty value to clear it: HistoryPeriod::all means no filter, and
  // renderHeader draws the icon plain for it.
  model_->setPeriod(*chosen);
}

void ForexHistoryPage::openLedgerDetail(const Json& row) {
  PageStack* stack = PageStack::of(this);
  // Outside a page stack there is nowhere to push the page, so the tap does nothing.
  if (!stack) return;
  // The figures as they are now; the detail page never reloads.
  stack->push(new ForexLedgerDetailPage(model_->services(), row, model_->account(), model_->activeAccountBalance(),
                                        model_->activeAccountBonus(), model_->activeAccountCredit()));
}

// Opens the detail page when the model can give one row for the kind, worked out from the ledger
// as it is at the tap. Otherwise it switches to FUNDS, where the ledger rows are listed.
void ForexHistoryPage::openKindSummary(ClientLedgerKind kind) {
  if (const std::optional<Json> only = ForexHistoryModel::kindSummaryRow(kind, model_->effectiveTransactions())) {
    openLedgerDetail(*only);
  } else {
    model_->setTab(HistoryTab::funds);
  }
}

QString ForexHistoryPage::titleText() const {
  return title_->text();
}

QString ForexHistoryPage::subtitleText() const {
  return subtitle_->text();
}

// Reads the stack and not the model, so it tells what was last drawn; while the page is hidden it
// can lag behind the model's tab.
int ForexHistoryPage::shownTab() const {
  return tabs_->currentIndex();
}

bool ForexHistoryPage::showsNoAccount() const {
  return body_->currentWidget() == noAccount_;
}

bool ForexHistoryPage::isProgressShown() const {
  // isVisibleTo asks whether the bar would show if the page did, so the answer also holds while
  // the page itself is off screen.
  return !showsNoAccount() && progress_->isVisibleTo(this);
}

PullToRefresh* ForexHistoryPage::pullToRefresh(HistoryTab tab) const {
  return view(tab).pull;
}

QList<Mt5DottedSummaryRow*> ForexHistoryPage::summaryRows(HistoryTab tab) const {
  return view(tab).summary;
}

// The label must match exactly, colon included. A label the tab lacks, such as "Swap:" in ORDERS,
// gives nullptr.
Mt5DottedSummaryRow* ForexHistoryPage::summaryRow(HistoryTab tab, const QString& label) const {
  for (Mt5DottedSummaryRow* row : view(tab).summary) {
    if (row->label() == label) return row;
  }
  return nullptr;
}

Mt5PressableRow* ForexHistoryPage::kindLink(ClientLedgerKind kind) const {
  // value() returns a null pointer for a kind without a link and adds no entry.
  return kindLinks_.value(static_cast<int>(kind));
}

QString ForexHistoryPage::emptyText(HistoryTab tab) const {
  const TabView& v = view(tab);
  // isHidden reads the label's own flag, so a tab behind the current one can be asked too. The
  // account check is needed because render leaves that flag as it was when no account is set.
  return !showsNoAccount() && !v.empty->isHidden() ? v.empty->text() : QString();
}

void ForexHistoryPage::paintEvent(QPaintEvent*) {
  // The colours are read at each paint, so a repaint is enough to pick up a new theme.
  const GlobalThemeExtensions t(this);
  QPainter p(this);
  p.fillRect(rect(), t.background());
  // With a header height of 56 the line lies at y 55, the last pixel row of the header.
  p.fillRect(QRect(0, kHistoryHeaderHeight - 1, width(), 1), t.dividerColor());
}

}  // namespace qv

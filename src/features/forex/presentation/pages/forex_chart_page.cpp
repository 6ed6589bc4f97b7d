/*
 * Puts an app bar, a one-click trade bar and a candlestick chart in one column and ties them to a
 * single page model. Taps and chart requests call the model; its changed signal runs render, which
 * pushes fresh values into the bar, the chart and the tool buttons. Crosshair, indicators and the
 * timeframe wheel work the other way: the chart holds their state, so their handlers act on the
 * chart and then render to read it back. Dialogs and pickers run as detached coroutines, and those
 * that go on to use the page first check that it still exists.
 */
#include "features/forex/presentation/pages/forex_chart_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/async/detached.h"
#include "core/storage/in_memory_preferences_store.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/global_theme_extensions.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/qv_icons.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/tab_title_bar.h"
#include "features/forex/chart/data/candle_series.h"
#include "features/forex/chart/presentation/native_candlestick_chart.h"
#include "features/forex/data/services/forex_service.h"
#include "features/forex/presentation/utils/forex_shown_account.h"
#include "features/forex/presentation/utils/mt5_formatters.h"
#include "features/forex/presentation/widgets/trade/forex_account_switcher.h"
#include "features/forex/presentation/widgets/trade/mt5_lot_size_dialog.h"
#include "features/forex/presentation/widgets/trade/mt5_one_click_trade_bar.h"
#include "features/forex/presentation/widgets/trade/mt5_order_ticket_sheet.h"

namespace qv {

namespace {

// One value for both the button's icon size and the size the icon is drawn at, so the icons need
// no scaling.
constexpr int kChartToolIcon = 22;

}  // namespace

// Members initialise in the order the header declares them, so deps_ takes the moved argument
// before preferences_ and model_ read from it. Reordering the fields in the header would break
// that.
ForexChartPage::ForexChartPage(ForexChartPageDependencies dependencies, QWidget* parent)
    : QWidget(parent),
      deps_(std::move(dependencies)),
      preferences_(deps_.preferences ? deps_.preferences : std::make_shared<InMemoryPreferencesStore>()),
      model_(new ForexChartPageModel(deps_.services, this)) {
  setObjectName(QStringLiteral("chartPage"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(buildAppBar());

  // The bar's callbacks read the lots from the model at the moment of the tap, so an order uses
  // the size in force then and not one captured when the bar was built.
  bar_ = new Mt5OneClickTradeBar({
      .onLotsDown = [this] { model_->stepLots(-1); },
      .onLotsUp = [this] { model_->stepLots(+1); },
      .onEditLots = [this] { runDetached(editLots()); },
      .onSell = [this] { runDetached(model_->trade(QStringLiteral("SELL"), model_->oneClickLots())); },
      .onBuy = [this] { runDetached(model_->trade(QStringLiteral("BUY"), model_->oneClickLots())); },
  });
  column->addWidget(bar_);

  // The cache is borrowed either way: the page passes on a reference and owns neither the caller's
  // cache nor the shared one.
  ChartHistoryCache& cache = deps_.historyCache ? *deps_.historyCache : ChartHistoryCache::shared();
  chart_ = new NativeCandlestickChart(chartInputs(), *preferences_, *deps_.services.clock, cache);
  column->addWidget(chart_, 1);

  // Connected once the bar and the chart exist, since render uses bar_ without a null check.
  connect(model_, &ForexChartPageModel::changed, this, &ForexChartPage::render);
  connect(model_, &ForexChartPageModel::notice, this, &ForexChartPage::showNotice);
  connect(&AppThemeHost::instance(), &AppThemeHost::themeChanged, this, [this] {
    highlighted_.clear();
    renderTools();
  });
  // The model may not signal a change for a while, so the first values, icons and label style are
  // put in place here.
  render();
}

ForexChartPage::~ForexChartPage() = default;

// Makes a button without an icon and records it with its icon name in iconTools_; renderTools
// draws the icon later, because its colour depends on whether the tool is lit. A tool made any
// other way gets no icon from there.
QToolButton* ForexChartPage::tool(const QString& icon, const QString& tip) {
  auto* button = new QToolButton;
  button->setToolTip(tip);
  button->setAccessibleName(tip);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setIconSize(QSize(kChartToolIcon, kChartToolIcon));
  iconTools_.append({button, icon});
  return button;
}

// Runs before bar_ and chart_ are created, so the click handlers may reach for them only when
// clicked, never while the app bar is being built.
QWidget* ForexChartPage::buildAppBar() {
  auto* header = new TabTitleBar({.height = kAppBarHeight, .margins = QMargins(6, 4, 8, 4), .spacing = 2});
  header->setObjectName(QStringLiteral("chartAppBar"));

  switchAccount_ = tool(QStringLiteral("menu"), QStringLiteral("Switch account"));
  connect(switchAccount_, &QToolButton::clicked, this, [this] {
    const QPointer<ForexChartPage> self(this);
    // The picker may answer after the page is gone, and the callback is optional, so both are
    // tested before the call.
    const auto onEmpty = [self] {
      if (self && self->deps_.onNoAccounts) self->deps_.onNoAccounts(self);
    };
    runDetached(ForexAccountSwitcher::showPicker(this, deps_.services, onEmpty));
  });
  header->addLeading(switchAccount_);

  crosshair_ = tool(QStringLiteral("add"), QStringLiteral("Crosshair"));
  connect(crosshair_, &QToolButton::clicked, this, &ForexChartPage::toggleCrosshair);
  indicators_ = tool(QStringLiteral("functions"), QStringLiteral("Indicators"));
  connect(indicators_, &QToolButton::clicked, this, [this] { runDetached(openIndicators()); });

  // Shows text instead of an icon, so it is not made by tool() and stays out of iconTools_;
  // renderTools sets its label and style separately.
  timeframe_ = new QToolButton;
  timeframe_->setObjectName(QStringLiteral("timeframeLabel"));
  timeframe_->setAutoRaise(true);
  timeframe_->setCursor(Qt::PointingHandCursor);
  connect(timeframe_, &QToolButton::clicked, this, &ForexChartPage::toggleWheel);

  wheel_ = tool(QStringLiteral("donut_large"), QStringLiteral("Timeframe wheel"));
  connect(wheel_, &QToolButton::clicked, this, &ForexChartPage::toggleWheel);
  barToggle_ = tool(QStringLiteral("splitscreen"), QStringLiteral("One-click trade bar"));
  connect(barToggle_, &QToolButton::clicked, this, [this] { model_->toggleBar(); });
  ticket_ = tool(QStringLiteral("note_add"), QStringLiteral("New Order Ticket"));
  // The symbol is read at the click, so the ticket opens for the one on the chart at that time.
  connect(ticket_, &QToolButton::clicked, this,
          [this] { runDetached(showMt5OrderTicketSheet(this, deps_.services, model_->symbol())); });
  for (QWidget* w : std::initializer_list<QWidget*>{crosshair_, indicators_, timeframe_, wheel_, barToggle_, ticket_}) {
    header->addTrailing(w);
  }
  return header;
}

// Builds the whole input set from the model's current view, for the chart's construction and again
// on each render. The callbacks in it hold guarded pointers, so a request arriving after the page
// or the model is gone does nothing.
NativeCandlestickChartInputs ForexChartPage::chartInputs() const {
  const ForexChartPageView& view = model_->view();
  NativeCandlestickChartInputs in;
  in.symbol = view.symbol;
  in.digits = view.digits;
  const std::shared_ptr<ForexService> service = deps_.services.service;
  const QString symbol = view.symbol;
  // The symbol is captured by value: a fetch begun for one symbol keeps asking for that symbol
  // even if the view moves to another meanwhile. The shared pointer keeps the service alive for as
  // long as the fetcher exists.
  in.fetchHistory = CandleSeries::fetchFrom([service, symbol](QString interval, qint64 fromMs, qint64 toMs) {
    return service->getCandles(ForexCandleRequest{symbol, std::move(interval), fromMs, toMs});
  });
  in.tick = view.tick;
  in.ticksOncePerFrame = true;  // the model rebuilds at most once per frame
  in.positions = view.positions;
  in.orders = view.orders;
  const QPointer<ForexChartPageModel> model(model_);
  // The method is const but the callbacks start non-const coroutines on the page, hence the cast.
  const QPointer<ForexChartPage> self(const_cast<ForexChartPage*>(this));
  in.onModifyPosition = [model](const ForexPosition& p, std::optional<double> stopLoss,
                                std::optional<double> takeProfit) {
    if (model) runDetached(model->modifyFromChart(p, stopLoss, takeProfit));
  };
  in.onClosePosition = [self](const ForexPosition& p) {
    if (self) runDetached(self->closeFromChart(p));
  };
  in.onPickSymbol = [self] {
    if (self) runDetached(self->pickSymbol());
  };
  in.subtitle = view.subtitle;
  in.marketClosed = view.marketClosed;
  in.interval = view.interval;
  in.onIntervalChanged = [model](const QString& interval) {
    if (model) model->selectInterval(interval);
  };
  return in;
}

// Safe to call repeatedly: the bar, the chart and the tools take their values from the model and
// the chart again each time. renders_ goes up last, so renderTools still sees 0 on the first pass.
void ForexChartPage::render() {
  const ForexChartPageView& view = model_->view();
  // isHidden reports the bar's own flag, whereas isVisible would also be false while the page
  // itself is off screen. The two sides being equal means a mismatch: hidden true and barShown
  // true calls setVisible(true), while hidden false and barShown true leaves the bar alone.
  if (bar_->isHidden() == model_->barShown()) bar_->setVisible(model_->barShown());
  bar_->setView(view.bar);
  if (chart_) chart_->setInputs(chartInputs());
  renderTools();
  ++renders_;
}

// Collects the lit tools from the chart's modes and the model's bar flag, then brings the icons,
// the timeframe label and its style up to date.
void ForexChartPage::renderTools() {
  const GlobalThemeExtensions t(this);
  const bool crosshair = chart_ && chart_->crosshairMode();
  const bool indicators = chart_ && !chart_->activeIndicatorIds().isEmpty();
  const bool wheel = chart_ && chart_->radialMenuOpen();
  QList<QToolButton*> lit;
  if (crosshair) lit.append(crosshair_);
  if (indicators) lit.append(indicators_);
  if (wheel) lit.append(wheel_);
  if (model_->barShown()) lit.append(barToggle_);
  // On the first pass renders_ is 0, which gives the buttons their icons even when no tool is lit
  // and both lists are empty.
  if (lit != highlighted_ || renders_ == 0) {
    for (const auto& [button, icon] : iconTools_) {
      const QColor colour = lit.contains(button) ? QColor::fromRgba(kToolHighlight) : t.textPrimary();
      button->setIcon(QvIcons::icon(icon, colour, kChartToolIcon));
    }
    highlighted_ = lit;
  }
  const QString label = timeframeText();
  // Setting text asks for a new layout, so an unchanged label is left alone; render can run as
  // often as once per frame.
  if (timeframe_->text() != label) timeframe_->setText(label);
  // Styled again when the theme changes its ink, not only when the label does.
  if (timeframeInk_ != t.textPrimary()) {
    // timeframeInk_ starts as an invalid colour, so the first pass applies the style. The width is
    // measured after it, because the style sets the font the measurement depends on.
    timeframeInk_ = t.textPrimary();
    timeframe_->setStyleSheet(QStringLiteral("QToolButton { font-family: \"%1\"; font-size: 15px; font-weight: 700; "
                                             "color: %2; padding: 0px 6px; }")
                                  .arg(AppFonts::family(), timeframeInk_.name()));
    fitTimeframeLabel();
  }
}

void ForexChartPage::fitTimeframeLabel() {
  // As wide as its widest timeframe, so the tools beside it stay put when it changes.
  const QString shown = timeframe_->text();
  // Tries each interval's label on the real button, so its font and padding count, then puts the
  // shown label back. Size hints of 34, 41 and 38 would fix the width at 41.
  int widest = 0;
  for (const ForexChartInterval& interval : ForexChartInterval::all()) {
    timeframe_->setText(interval.label);
    widest = std::max(widest, timeframe_->sizeHint().width());
  }
  timeframe_->setText(shown);
  timeframe_->setFixedWidth(widest);
}

// The chart's own label wins over the model's interval; the model is asked only while there is no
// chart.
QString ForexChartPage::timeframeText() const {
  if (chart_) return chart_->currentIntervalLabel();
  return ForexChartPageModel::timeframeLabel(model_->view().interval);
}

// Answers from the list kept by the last renderTools, so a mode changed on the chart shows here
// only after the next render.
bool ForexChartPage::isHighlighted(const QAbstractButton* tool) const {
  for (const QToolButton* lit : highlighted_) {
    if (lit == tool) return true;
  }
  return false;
}

// Asks whether the bar would show if the page did, so the answer holds even while the page is not
// on screen.
bool ForexChartPage::isBarShown() const {
  return bar_->isVisibleTo(this);
}

void ForexChartPage::toggleCrosshair() {
  if (chart_) chart_->toggleCrosshair();
  render();
}

// Shared by the timeframe label and the wheel button, so either one opens or closes the same menu.
void ForexChartPage::toggleWheel() {
  if (chart_) chart_->toggleRadialMenu();
  render();
}

// Renders once the picker is done, since the indicators button is lit only if some indicator is
// then active.
QCoro::Task<void> ForexChartPage::openIndicators() {
  QPointer<ForexChartPage> self(this);
  if (chart_) co_await chart_->openIndicatorPicker();
  if (self) render();
}

// Turns a model notice into a snack bar: plain ones go through show, failures take the error
// colours and replace the current one. Without a host the notice is dropped.
void ForexChartPage::showNotice(const ForexChartNotice& notice) {
  SnackBarHost* host = SnackBarHost::of(this);
  if (!host) return;
  SnackBarSpec spec{.message = notice.message};
  // The ways out, the account choice first: the app bar's account picker.
  if (notice.offersAccountChoice) {
    // Clicks the app bar's button instead of opening the picker itself, so the no-accounts answer
    // is handled in one place.
    spec.addAction(ForexAccountSwitcher::kSelectAccount, [self = QPointer<ForexChartPage>(this)] {
      if (self) self->switchAccount_->click();
    });
  }
  if (notice.offersRetry) {
    // Captures the session and not the page, so retrying does not depend on the page still being
    // there.
    spec.addAction(ForexAccountWayOut::kTryAgain, [session = deps_.services.session] { session->retryAccount(); });
  }
  if (!notice.failure) {
    host->show(spec);
    return;
  }
  // A failed order replaces whatever is on screen; one with a way out stays long
  // enough to take it.
  if (spec.actionLabel.isEmpty()) spec.durationMs = ForexChartNotice::kFailureDurationMs;
  const GlobalThemeExtensions t(this);
  spec.background = t.colors().error;
  spec.textColor = t.colors().onError;
  host->replace(spec);
}

QString ForexChartPage::closeQuestion(const ForexPosition& position) {
  return QStringLiteral("Close ") + position.side + QStringLiteral(" ") + formatMt5Lots(position.lots) +
         QStringLiteral(" ") + position.symbol + QStringLiteral("?");
}

// Takes the position by value: the chart passes a reference, and the coroutine needs its own copy
// to last through the question. A position already being closed is not asked about again.
QCoro::Task<void> ForexChartPage::closeFromChart(ForexPosition position) {
  if (model_->isClosing(position.id)) co_return;
  QPointer<ForexChartPage> self(this);
  const ConfirmOptions options{.title = kCloseTitle,
                               .message = closeQuestion(position),
                               .confirmLabel = QStringLiteral("Close"),
                               .cancelLabel = QStringLiteral("Cancel")};
  const bool yes = co_await ConfirmDialog::ask(this, options);
  // Leaving the page counts like answering no; nothing is sent to the model.
  if (!self || !yes) co_return;
  QCoro::Task<void> closing = model_->closeConfirmed(position);
  co_await std::move(closing);
}

QCoro::Task<void> ForexChartPage::pickSymbol() {
  QPointer<ForexChartPage> self(this);
  QCoro::Task<std::optional<QString>> picking =
      showMt5SymbolPicker(this, model_->pickerMarkets(), {.badges = true, .dividers = false});
  const std::optional<QString> chosen = co_await std::move(picking);
  // No choice means the picker was dismissed, and the current symbol stays.
  if (!self || !chosen) co_return;
  model_->pickSymbol(*chosen);
}

// Current lots and allowed range are read before the dialog opens and live in the coroutine's
// frame while it waits. The answer goes to the model as typed text; the page does not parse it.
QCoro::Task<void> ForexChartPage::editLots() {
  QPointer<ForexChartPage> self(this);
  const QString lots = formatMt5Lots(model_->oneClickLots());
  const QString range = model_->lotRangeText();
  const std::optional<QString> typed = co_await Mt5LotSizeDialog::ask(this, lots, range);
  if (!self || !typed) co_return;
  model_->setTypedLots(*typed);
}

}  // namespace qv

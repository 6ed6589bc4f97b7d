/*
 * Draws the trading account's book: floating profit in the header, a balance summary, funding
 * buttons, open positions and pending orders. The widgets are built once in the constructor, and
 * after that the model's changed signal runs render(), which copies the model's view into them.
 * Input goes the other way, as model calls or as detached coroutines that open a sheet, wait for
 * the choice and then act on it. Position rows are built only around the visible area and their
 * widgets are reused, while pending orders have a widget each, updated in place until the set of
 * orders or their states change. Rows hold ids rather than positions or orders, so a press acts on
 * what the model holds at that moment.
 */
#include "features/forex/presentation/pages/forex_trade_book_page.h"

#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/async/detached.h"
#include "core/theme/app_breakpoints.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/global_theme_extensions.h"
#include "core/theme/tabular_figures.h"
#include "core/widgets/error_widget.h"
#include "core/widgets/hairline_divider.h"
#include "core/widgets/loading_widget.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/pull_to_refresh.h"
#include "core/widgets/qv_icons.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/stray_press_guard.h"
#include "core/widgets/tab_title_bar.h"
#include "core/widgets/themed_label.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/presentation/pages/forex_funding_pages.h"
#include "features/forex/presentation/pages/forex_trade_book_sheets.h"
#include "features/forex/presentation/utils/forex_shown_account.h"
#include "features/forex/presentation/utils/mt5_formatters.h"
#include "features/forex/presentation/widgets/forex_modify_position_sheet.h"
#include "features/forex/presentation/widgets/trade/forex_account_switcher.h"
#include "features/forex/presentation/widgets/trade/mt5_order_ticket_sheet.h"
#include "features/forex/presentation/widgets/trade/mt5_text_run.h"
#include "features/forex/presentation/widgets/trade/mt5_trade_rows.h"
#include "features/forex/presentation/widgets/trade/section_band.h"
#include "features/forex/presentation/widgets/trade/thin_progress_bar.h"

namespace qv {

namespace {

// paintEvent uses this as well, to put the divider at y = 55, the header's last pixel row, so the
// bar and its line move together.
constexpr int kTradeBookHeaderHeight = 56;
constexpr int kTradeBookFundingHeight = 33;
constexpr int kTradeBookFundingGap = 8;
constexpr qreal kPendingOrderStripe = 3.5;
constexpr qreal kPendingOrderPadLeft = 12;
constexpr qreal kPendingOrderPadRight = 12;
constexpr qreal kPendingOrderPadV = 9;
constexpr QRgb kTradeBookBlue = 0xFF1A73E8;
// Position rows are built for what is in sight and this much around it, and at
// least for this height (a page not laid out yet shows its first rows at once).
constexpr int kTradeBookRowsMargin = 240;
// It replaces the viewport's height while that is smaller, so a viewport still 0 high gets rows
// down to 600 + 240 = 840 pixels below its top.
constexpr int kTradeBookRowsMinWindow = 600;
// Collapsed rows out of sight kept hidden for reuse.
constexpr qsizetype kTradeBookSpareRows = 48;

// The summary labels in the order they show.
const QStringList& tradeBookSummaryLabels() {
  // These strings are also keys. renderSummary looks for each among the view's lines by exact
  // text, and summaryRows_ holds one row per label at the same index, so a label spelled
  // differently from the view's leaves its row hidden.
  static const QStringList labels{QStringLiteral("Balance:"),         QStringLiteral("Equity:"),
                                  QStringLiteral("Bonus:"),           QStringLiteral("Credit:"),
                                  QStringLiteral("Margin:"),          QStringLiteral("Free margin:"),
                                  QStringLiteral("Margin Level (%):")};
  return labels;
}

// The icon is a picture tinted with the theme's text colour, so it has to be made again whenever
// the theme changes. The connection ends with the button, but the lambda also reads `owner`, which
// must therefore live at least as long as the button.
QToolButton* tradeBookIconButton(const QString& icon, const QString& tip, QWidget* owner) {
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

// Takes away the rows (and their dividers) of a list about to be built again. A
// row may be the sender of the input that led here (its close or cancel button), so
// it goes once that input has been handled.
void takeTradeBookRows(QLayout* column, qsizetype from, qsizetype count) {
  // Taking an item moves the later ones down by one, so the same index is used each time: from 0
  // with a count of 4 removes the first four items. A count beyond the end stops at the first null
  // item.
  for (qsizetype n = 0; n < count; ++n) {
    QLayoutItem* item = column->takeAt(int(from));
    if (!item) return;
    if (QWidget* row = item->widget()) {
      row->hide();
      row->deleteLater();
    }
    // takeAt hands the layout item to the caller, and deleting it leaves the widget alone. The
    // widget goes separately, through deleteLater.
    delete item;
  }
}

void clearTradeBookRows(QLayout* column) {
  takeTradeBookRows(column, 0, column->count());
}

}  // namespace

// The floating profit in the header: bold, tabular figures, in its sign's colour.
class TradeBookPnlText : public QWidget {
 public:
  // Shared by sizeHint and paintEvent, so the room asked for fits the text that is drawn.
  static constexpr double kSize = 17;

  TradeBookPnlText() { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); }

  // A new layout is asked for only when the number of characters changes, because tabular digits
  // are equally wide. Going from "1.25" to "9.87" only repaints, while "9.99" to "10.00" grows
  // from four characters to five and updates the geometry too. The same text and colour cost
  // nothing.
  void set(const QString& text, QColor color) {
    if (text == text_ && color == color_) return;
    const bool resized = text.size() != text_.size();
    text_ = text;
    color_ = color;
    if (resized) updateGeometry();
    update();
  }
  const QString& text() const { return text_; }
  QColor color() const { return color_; }

  QSize sizeHint() const override {
    const Mt5TextRun run{text_, color_, kSize, 800};
    // Rounded up, since cutting a fractional width or height down would clip the last figure or
    // the bottom of the line.
    return QSize(qCeil(run.width()), qCeil(mt5LineBox({run}).height));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    drawMt5Line(p, 0, 0, width(), {{text_, color_, kSize, 800}});
  }

 private:
  QString text_;
  QColor color_;
};

// --- Pending order row ----------------------------------------------------------

ForexPendingOrderRowLook ForexPendingOrderRowLook::of(const ForexOrder& order, std::optional<int> digits,
                                                      bool cancelling) {
  // Turns an order into finished strings and colours, so a row can compare two looks and skip work
  // when nothing differs. The side is compared without regard to case, and whatever is not "BUY"
  // gets the sell colours. A "LIMIT" order with side "Buy" reads "limit buy " followed by its
  // lots.
  ForexPendingOrderRowLook look;
  const bool buy = order.side.toUpper() == u"BUY";
  look.stripe = buy ? Mt5Colors::kBuyBlue : Mt5Colors::kSellOrange;
  look.symbol = order.symbol + QStringLiteral(", ");
  look.detail = order.type.toLower() + QStringLiteral(" ") + order.side.toLower() + QStringLiteral(" ") +
                formatMt5Lots(order.lots);
  look.detailColor = buy ? Mt5Colors::kBuyBlue : Mt5Colors::kSellRed;
  // entryPrice stands in when the order's own price tests false.
  look.price =
      QStringLiteral("at ") + formatMt5Price(order.price ? order.price : order.entryPrice, order.symbol, digits);
  // Label and enabled state both follow `cancelling`, so the button cannot be pressed again while
  // its order is being cancelled.
  look.cancelLabel = cancelling ? ForexPendingOrderRow::kCancellingLabel : ForexPendingOrderRow::kCancelLabel;
  look.cancelEnabled = !cancelling;
  return look;
}

// Only the cancel button is a child widget, pushed to the right by the stretch. The stripe and
// both text lines are drawn in paintEvent, which takes the room left of the button.
ForexPendingOrderRow::ForexPendingOrderRow(ForexPendingOrderRowLook look, std::function<void()> onCancel,
                                           QWidget* parent)
    : QWidget(parent), look_(std::move(look)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, int(kPendingOrderPadRight), 0);
  row->addStretch(1);
  cancel_ = new QPushButton(look_.cancelLabel);
  cancel_->setObjectName(QStringLiteral("cancelOrder"));
  cancel_->setProperty("variant", "text");
  cancel_->setCursor(Qt::PointingHandCursor);
  cancel_->setEnabled(look_.cancelEnabled);
  guardAgainstStrayPresses(cancel_);
  cancel_->setStyleSheet(QStringLiteral("QPushButton { font-family: \"%1\"; font-size: 12px; font-weight: 700; "
                                        "padding: 0px 8px; min-height: 28px; color: %2; }")
                             .arg(AppFonts::family(), QColor::fromRgba(Mt5Colors::kSellRed).name()));
  // Without a callback nothing is connected. The callback is copied into the connection, so
  // whatever it captures has to stay valid as long as the row.
  if (onCancel) connect(cancel_, &QPushButton::clicked, this, [onCancel] { onCancel(); });
  row->addWidget(cancel_, 0, Qt::AlignVCenter);
}

void ForexPendingOrderRow::setLook(ForexPendingOrderRowLook look) {
  // renderOrders calls this for its rows at each render, so leaving early here is what spares
  // unchanged rows a repaint.
  if (look == look_) return;
  // sizeHint measures only the symbol and the price, so a change in the detail or the colours
  // needs a repaint but no new layout.
  const bool resized = look.symbol != look_.symbol || look.price != look_.price;
  look_ = std::move(look);
  cancel_->setText(look_.cancelLabel);
  cancel_->setEnabled(look_.cancelEnabled);
  if (resized) updateGeometry();
  update();
}

// Adds up what paintEvent draws: a padding, the symbol line, a gap of 3, the price line and a
// padding. Font sizes, weights and the gap have to stay equal in both methods. The black is used
// for measuring only, as painting takes its colours from the theme and the look.
QSize ForexPendingOrderRow::sizeHint() const {
  const Mt5LineBox top = mt5LineBox({{look_.symbol, Qt::black, 15, 800}});
  const Mt5LineBox bottom = mt5LineBox({{look_.price, Qt::black, 12.5, 400}});
  return QSize(360, qCeil(top.height + 3 + bottom.height + 2 * kPendingOrderPadV));
}

void ForexPendingOrderRow::paintEvent(QPaintEvent*) {
  const GlobalThemeExtensions t(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(QRectF(0, 0, kPendingOrderStripe, height()), QColor::fromRgba(look_.stripe));
  const qreal left = kPendingOrderStripe + kPendingOrderPadLeft;
  // Text ends 8 pixels before the button's current left edge, so a wider button label takes its
  // room from the text instead of being drawn over.
  const qreal right = cancel_->geometry().left() - 8;
  const qreal firstHeight = drawMt5Line(
      p, kPendingOrderPadV, left, right,
      {{look_.symbol, t.textPrimary(), 15, 800}, {look_.detail, QColor::fromRgba(look_.detailColor), 15, 600}});
  // The second line is placed by the height the first one really took, which drawMt5Line returned.
  drawMt5Line(p, kPendingOrderPadV + firstHeight + 3, left, right, {{look_.price, t.textSecondary(), 12.5, 400}});
}

// --- Page -----------------------------------------------------------------------

ForexTradeBookPage::ForexTradeBookPage(ForexTradeBookDependencies dependencies, QWidget* parent)
    : QWidget(parent), deps_(std::move(dependencies)), model_(new ForexTradeBookModel(deps_.services, this)) {
  setObjectName(QStringLiteral("tradeBookPage"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The header and the body are built from the model (its account, its refresh), so model_ has to
  // exist by now. It is itself made from deps_, the member and not the moved-from parameter, which
  // means deps_ must be declared before model_.
  column->addWidget(buildHeader());
  body_ = new QStackedWidget;
  body_->addWidget(noAccount_ = buildNoAccount());
  body_->addWidget(book_ = buildBook());
  column->addWidget(body_, 1);
  connect(model_, &ForexTradeBookModel::changed, this, &ForexTradeBookPage::render);
  connect(model_, &ForexTradeBookModel::notice, this, [this](const QString& text, bool brief) {
    SnackBarSpec spec{.message = text};
    // Only brief notices set a duration. The others keep the one a SnackBarSpec starts with.
    if (brief) spec.durationMs = ForexTradeBookModel::kBriefNoticeMs;
    SnackBarHost::of(this)->show(std::move(spec));
  });
  // Shows the state the model already has, without waiting for its first change. renders_ is still
  // 0 here, which makes renderHeader set the title's style even if no position is open.
  render();
}

ForexTradeBookPage::~ForexTradeBookPage() = default;

// The widgets made here are kept as plain pointers because the header's layout gives them a
// parent, which deletes them. Only the header's contents that change later are stored, for
// renderHeader to update.
QWidget* ForexTradeBookPage::buildHeader() {
  auto* header = new TabTitleBar({.height = kTradeBookHeaderHeight, .margins = TabTitleBar::paddedMargins(this)});
  header->setObjectName(QStringLiteral("tradeBookHeader"));
  title_ = new ThemedLabel(kTitle, &GlobalThemeExtensions::h5);
  pnl_ = new TradeBookPnlText;
  header->addLeading(TabTitleBar::titleColumn(title_, pnl_));

  switcher_ = new ForexAccountSwitcher(deps_.services, model_->account(), noAccountsAction(), true);
  header->addTrailing(switcher_);
  auto* refresh = tradeBookIconButton(QStringLiteral("swap_vert"), QStringLiteral("Sort / Refresh"), this);
  refresh->setObjectName(QStringLiteral("sortRefresh"));
  // A slot cannot wait for a coroutine, so the refresh is started detached. The same goes for the
  // other buttons of this page that start one.
  connect(refresh, &QToolButton::clicked, this, [this] { runDetached(model_->refresh()); });
  refresh_ = refresh;
  header->addTrailing(refresh);
  auto* newOrder = tradeBookIconButton(QStringLiteral("add"), QStringLiteral("New Order"), this);
  newOrder->setObjectName(QStringLiteral("newOrder"));
  // No symbol is passed from here, unlike the New Order entry of a position's actions, which
  // passes that position's symbol.
  connect(newOrder, &QToolButton::clicked, this,
          [this] { runDetached(showMt5OrderTicketSheet(this, deps_.services, std::nullopt)); });
  newOrder_ = newOrder;
  header->addTrailing(newOrder);
  return header;
}

// The box holds the prompt and the load error side by side in one layout, and renderLoadError
// shows one of them at a time. The stretches above and below keep the text and the account choice
// centred vertically.
QWidget* ForexTradeBookPage::buildNoAccount() {
  auto* box = new QWidget;
  auto* outer = new QVBoxLayout(box);
  outer->setContentsMargins(0, 0, 0, 0);
  noAccountPrompt_ = new QWidget;
  auto* column = new QVBoxLayout(noAccountPrompt_);
  column->addStretch(1);
  auto* text = new ThemedLabel(kNoAccountText, &GlobalThemeExtensions::bodyM);
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  noAccountLabel_ = text;
  column->addWidget(text);
  column->addSpacing(12);
  emptySwitcher_ = new ForexAccountSwitcher(deps_.services, std::nullopt, noAccountsAction(), false);
  column->addWidget(emptySwitcher_, 0, Qt::AlignHCenter);
  column->addStretch(1);
  outer->addWidget(noAccountPrompt_, 1);
  loadError_ = new ErrorWidget(QString(), [this] { model_->retryLoad(); });
  loadError_->setObjectName(QStringLiteral("accountsLoadError"));
  loadError_->messageLabel()->setTextFormat(Qt::PlainText);  // the backend's text
  loadError_->hide();
  outer->addWidget(loadError_, 1);
  return box;
}

// A failed accounts load replaces the prompt with its error and a retry button.
void ForexTradeBookPage::renderLoadError() {
  const std::optional<QString> error = model_->accountsLoadError();
  // The two conditions are opposites, so exactly one of the prompt and the error is unhidden.
  noAccountPrompt_->setHidden(error.has_value());
  loadError_->setHidden(!error);
  if (error) loadError_->messageLabel()->setText(*error);
}

// The progress bar and the account notice are added outside the scroll area and stay put while the
// list moves. The summary, funding buttons, positions and orders are in the scrolled content. The
// sections that depend on state are shown or hidden by the render methods, not created on demand.
QWidget* ForexTradeBookPage::buildBook() {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  progress_ = new ThinProgressBar;
  column->addWidget(progress_);
  column->addWidget(buildAccountNotice());

  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("tradeBookList"));
  auto* bookColumn = new QVBoxLayout(content);
  bookColumn->setContentsMargins(0, 0, 0, 12);
  bookColumn->setSpacing(0);
  const QMargins pad = AppBreakpoints::pagePadding(this);

  auto* summary = new QWidget;
  auto* summaryColumn = new QVBoxLayout(summary);
  summaryColumn->setContentsMargins(pad.left(), 8, pad.right(), 8);
  summaryColumn->setSpacing(0);
  // Rows are appended in label order because renderSummary pairs row and label by index. They show
  // the missing-value text until a render fills them.
  for (const QString& label : tradeBookSummaryLabels()) {
    auto* row = new Mt5DottedSummaryRow(label, kMt5Missing);
    summaryRows_.append(row);
    summaryColumn->addWidget(row);
  }
  bookColumn->addWidget(summary);

  funding_ = new QWidget;
  auto* fundingRow = new QHBoxLayout(funding_);
  fundingRow->setContentsMargins(pad.left(), 4, pad.right(), 12);
  fundingRow->setSpacing(kTradeBookFundingGap);
  deposit_ = new QPushButton(QStringLiteral("DEPOSIT"));
  deposit_->setObjectName(QStringLiteral("depositButton"));
  withdraw_ = new QPushButton(QStringLiteral("WITHDRAW"));
  withdraw_->setObjectName(QStringLiteral("withdrawButton"));
  // Colours are written into the style sheets and icons as fixed values, so this runs once now and
  // again at each theme change. Deposit keeps its blue and white in both cases, and only withdraw
  // takes theme colours.
  const auto styleFunding = [this] {
    const GlobalThemeExtensions t(this);
    const QString base = QStringLiteral(
                             "font-family: \"%1\"; font-size: 12.5px; font-weight: 700; border-radius: 4px; "
                             "min-height: %2px; max-height: %2px; padding: 0px 8px;")
                             .arg(AppFonts::family())
                             .arg(kTradeBookFundingHeight);
    deposit_->setStyleSheet(QStringLiteral("QPushButton { %1 background: %2; color: white; border: none; }")
                                .arg(base, QColor::fromRgba(kTradeBookBlue).name()));
    withdraw_->setStyleSheet(
        QStringLiteral("QPushButton { %1 background: transparent; color: %2; border: 1px solid %3; }")
            .arg(base, t.textPrimary().name(), t.borderColor().name()));
    deposit_->setIcon(QvIcons::icon(QStringLiteral("add_circle"), Qt::white, 16));
    withdraw_->setIcon(QvIcons::icon(QStringLiteral("north_east"), t.textPrimary(), 16));
  };
  styleFunding();
  connect(&AppThemeHost::instance(), &AppThemeHost::themeChanged, this, styleFunding);
  for (QPushButton* b : {deposit_, withdraw_}) {
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedHeight(kTradeBookFundingHeight);
    fundingRow->addWidget(b, 1);
  }
  connect(deposit_, &QPushButton::clicked, this, [this] { runDetached(openFunding(true)); });
  connect(withdraw_, &QPushButton::clicked, this, [this] { runDetached(openFunding(false)); });
  bookColumn->addWidget(funding_);

  // The bulk-close sheet hangs on the "more" action.
  positionsMore_ = new SectionBand(QStringLiteral("Positions"), [this] { runDetached(showBulkSheet()); });
  // The Positions band exists twice, with and without the "more" action, and renderPositions shows
  // one of the two. The one with the action starts hidden because no position is known yet.
  positionsPlain_ = new SectionBand(QStringLiteral("Positions"));
  positionsMore_->hide();
  bookColumn->addWidget(positionsMore_);
  bookColumn->addWidget(positionsPlain_);
  // As tall as all position rows; only the rows in sight are built, placed by hand.
  tilesBox_ = new QWidget;
  tilesBox_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  tilesBox_->setFixedHeight(0);
  // Part of a set of three watched widgets: this box, the scrolled content and, further down, the
  // viewport. eventFilter turns their moves and resizes into a new layout of the rows, which no
  // layout manager does for the box.
  tilesBox_->installEventFilter(this);
  content->installEventFilter(this);
  bookColumn->addWidget(tilesBox_);
  noPositions_ = new ThemedLabel(kNoPositionsText, &GlobalThemeExtensions::bodyM);
  noPositions_->setAlignment(Qt::AlignCenter);
  noPositions_->setContentsMargins(0, 20, 0, 20);
  bookColumn->addWidget(noPositions_);
  ticketsLoading_ = new LoadingWidget(kLoadingPositionsText);
  ticketsLoading_->setObjectName(QStringLiteral("ticketsLoading"));
  ticketsLoading_->setContentsMargins(0, 20, 0, 20);
  ticketsLoading_->hide();
  bookColumn->addWidget(ticketsLoading_);
  ticketsError_ = ticketsLoadError(QStringLiteral("ticketsLoadError"));
  bookColumn->addWidget(ticketsError_);
  ordersBand_ = new SectionBand(QStringLiteral("Orders"));
  bookColumn->addWidget(ordersBand_);
  ordersError_ = ticketsLoadError(QStringLiteral("ordersLoadError"));
  bookColumn->addWidget(ordersError_);
  ordersBox_ = new QWidget;
  auto* orders = new QVBoxLayout(ordersBox_);
  orders->setContentsMargins(0, 0, 0, 0);
  orders->setSpacing(0);
  bookColumn->addWidget(ordersBox_);
  bookColumn->addStretch(1);

  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(content);
  scroll->viewport()->installEventFilter(this);
  // Set only after the scroll area is put together. eventFilter and layoutPositionRows do nothing
  // while scroll_ is null, so events sent during the building are ignored.
  scroll_ = scroll;
  // The pull callback holds a guarded pointer, so a pull that comes after the model is gone simply
  // finishes.
  QPointer<ForexTradeBookModel> model(model_);
  pull_ = new PullToRefresh(scroll, [model]() -> QCoro::Task<void> {
    // Captures of a coroutine lambda live in the lambda, not in the coroutine's frame, so `model`
    // should not be read again after the wait unless the lambda is known to be still there.
    if (model) co_await model->refresh();
  });
  column->addWidget(pull_, 1);
  return box;
}

// The positions and the orders get a panel each from here, and both panels retry through the same
// call, retryTickets. It starts hidden and without text, as the render methods fill it.
ErrorWidget* ForexTradeBookPage::ticketsLoadError(const QString& name) {
  auto* error = new ErrorWidget(QString(), [this] { model_->retryTickets(); });
  error->setObjectName(name);
  error->messageLabel()->setTextFormat(Qt::PlainText);  // the backend's text
  error->hide();
  return error;
}

// A strip above the book: the server cannot find the account right now.
QWidget* ForexTradeBookPage::buildAccountNotice() {
  // The label stays empty and the strip hidden until renderAccountNotice has something to say.
  accountNotice_ = new QWidget;
  accountNotice_->setObjectName(QStringLiteral("accountNotice"));
  auto* row = new QHBoxLayout(accountNotice_);
  const QMargins pad = AppBreakpoints::pagePadding(this);
  row->setContentsMargins(pad.left(), 8, pad.right(), 8);
  row->setSpacing(12);
  accountNoticeLabel_ = new ThemedLabel(
      QString(), [](const GlobalThemeExtensions& t) { return AppFonts::inter(t.textPrimary(), 600, 13); });
  accountNoticeLabel_->setWordWrap(true);
  row->addWidget(accountNoticeLabel_, 1);
  accountRetry_ = new QPushButton(ForexAccountWayOut::kTryAgain);
  accountRetry_->setObjectName(QStringLiteral("accountRetry"));
  connect(accountRetry_, &QPushButton::clicked, this, [this] { model_->retryAccount(); });
  row->addWidget(accountRetry_);
  accountNotice_->hide();
  return accountNotice_;
}

void ForexTradeBookPage::renderAccountNotice(const ForexTradeBookView& view) {
  // Sends one notice to one of three places: the strip above the book, the positions' error panel
  // when that already says it, or the text of the page without an account.
  const std::optional<QString> notice = model_->accountNotice();
  const bool retry = model_->accountNoticeOffersRetry();
  // While the server cannot find the account and its positions failed to load, their
  // panel says it, with Try Again.
  const bool saidByPanel = notice == ForexSession::kAccountNotFoundText && view.tickets == ForexTicketsShown::failed;
  // An account with a notice shows the strip, unless the account was not found and its positions
  // failed too. Another notice keeps the strip even when the positions failed, because the panel
  // does not say those words.
  const bool strip = view.hasAccount() && notice && !saidByPanel;
  accountNotice_->setVisible(strip);
  accountRetry_->setVisible(retry);
  if (strip) accountNoticeLabel_->setText(*notice);
  // Without an account the words stand over the account choice.
  noAccountLabel_->setText(!view.hasAccount() && notice ? *notice : kNoAccountText);
}

QString ForexTradeBookPage::noAccountText() const {
  return noAccountLabel_->text();
}

QString ForexTradeBookPage::accountNoticeText() const {
  // isVisibleTo asks whether the widget would show if the page did, counting hidden parents in
  // between. The answer is therefore right even while the page itself is not on screen. The other
  // accessors below rely on the same thing.
  return accountNotice_->isVisibleTo(this) ? accountNoticeLabel_->text() : QString();
}

// The header, the load error and the notice are updated with or without an account. The book's own
// parts are touched only with one, and otherwise keep their old contents behind the other page of
// the stack.
void ForexTradeBookPage::render() {
  const ForexTradeBookView& view = model_->view();
  renderHeader(view);
  body_->setCurrentWidget(view.hasAccount() ? book_ : noAccount_);
  renderLoadError();
  renderAccountNotice(view);
  if (view.hasAccount()) {
    progress_->setVisible(view.refreshing || view.bulkClosing);
    renderSummary(view);
    funding_->setVisible(view.isLive);
    renderPositions(view);
    renderOrders(view);
  }
  // Raised last, so that the whole first pass still sees 0.
  ++renders_;
}

void ForexTradeBookPage::renderHeader(const ForexTradeBookView& view) {
  const bool open = view.positionRows > 0;
  // The title changes its style only when positions appear or run out: small and muted above the
  // profit, or large on its own. The test on renders_ covers the first pass, where the profit's
  // visibility may already match and the style would otherwise never be set.
  if (open != pnl_->isVisibleTo(this) || renders_ == 0) {
    title_->setStyleFn(open ? ThemedLabel::StyleFn([](const GlobalThemeExtensions& t) {
      return AppFonts::inter(t.textSecondary(), 500, 11.5);
    })
                            : ThemedLabel::StyleFn([](const GlobalThemeExtensions& t) {
                                return AppFonts::inter(t.textPrimary(), 800, 20);
                              }));
    pnl_->setVisible(open);
  }
  if (open) pnl_->set(view.pnlCaption(), QColor::fromRgba(view.pnlColor()));
  switcher_->setAccount(view.account);
}

// Fills a fixed set of rows instead of building rows from the view. A label the view does not list
// hides its row, which keeps its last value unseen until the line returns. Values and visibility
// are compared first, so a render without changes leaves the layout alone.
void ForexTradeBookPage::renderSummary(const ForexTradeBookView& view) {
  const QStringList& labels = tradeBookSummaryLabels();
  for (qsizetype i = 0; i < labels.size(); ++i) {
    Mt5DottedSummaryRow* row = summaryRows_[i];
    const auto line = std::find_if(view.summary.cbegin(), view.summary.cend(),
                                   [&](const ForexSummaryLine& l) { return l.label == labels[i]; });
    const bool shown = line != view.summary.cend();
    if (shown && row->value() != line->value) row->setValue(line->value);
    if (row->isVisibleTo(this) != shown) row->setVisible(shown);
  }
}

void ForexTradeBookPage::renderPositions(const ForexTradeBookView& view) {
  // The bands are swapped only when the shown one is wrong. With the "more" band hidden (true) and
  // the first position arriving (true) the two are equal and the bands swap. On the next render
  // hidden is false, any is true, and nothing happens.
  const bool any = view.positionRows > 0;
  // The band's "more" (the bulk close) exists only with positions to close.
  if (positionsMore_->isHidden() == any) {
    positionsMore_->setVisible(any);
    positionsPlain_->setVisible(!any);
  }
  const bool shown = view.tickets == ForexTicketsShown::shown;
  // The empty text waits for the tickets to be shown, so a book still loading or failed to load is
  // not presented as one without positions.
  noPositions_->setVisible(!any && shown);
  ticketsLoading_->setVisible(view.tickets == ForexTicketsShown::loading);
  ticketsError_->setVisible(view.tickets == ForexTicketsShown::failed);
  if (ticketsError_->messageLabel()->text() != view.ticketsError)
    ticketsError_->messageLabel()->setText(view.ticketsError);
  // Looking through all positions for expanded ones is done only when the model reports a new row
  // revision, not at each new price. Rows are added from the top down, and positionRowTop needs
  // that ascending order for its binary search.
  if (model_->rowsRevision() != rowsRevision_) {
    rowsRevision_ = model_->rowsRevision();
    expandedRows_.clear();
    if (model_->anyExpanded()) {
      for (qsizetype row = 0; row < view.positionRows; ++row) {
        if (model_->isExpanded(model_->positionAt(row).id)) expandedRows_.append(row);
      }
    }
  }
  // Runs at each render, even with the same rows, because this is also how the tiles get their
  // live figures.
  layoutPositionRows();
}

void ForexTradeBookPage::measurePositionRows() {
  // One measurement serves the whole list, and a height above zero marks it as done. Row positions
  // can then be computed without building the rows.
  if (rowHeight_ > 0) return;
  // Every collapsed row is as tall as the others, and so is every expanded one.
  ForexPosition sample;
  sample.symbol = QStringLiteral("EURUSD");
  sample.side = QStringLiteral("BUY");
  const auto heightOf = [&](bool expanded) {
    // The probe is a temporary child of the rows' box and is gone when the lambda returns. It gets
    // both button callbacks, as tileInput gives them to real rows, so it is measured in the same
    // form.
    Mt5PositionTile probe({.position = sample, .expanded = expanded, .onModify = [] {}, .onClose = [] {}}, tilesBox_);
    return probe.sizeHint().height();
  };
  dividerHeight_ = HairlineDivider().minimumHeight();
  const int collapsed = heightOf(false);
  // rowHeight_ includes the divider, expandedExtra_ only the growth. With a tile of 50 collapsed
  // and 120 expanded and a divider of 1, they are 51 and 70.
  rowHeight_ = collapsed + dividerHeight_;
  expandedExtra_ = heightOf(true) - collapsed;
}

qsizetype ForexTradeBookPage::positionRowTop(qsizetype row) const {
  // Counts the expanded rows strictly above this one, since a row's own expansion moves only those
  // below it. With heights 51 and 70 and rows 1 and 3 expanded, row 1 starts at 51 and row 2 at 2
  // * 51 + 70 = 172. Passing the row count gives the height of the whole list: 5 rows take 255 +
  // 140 = 395.
  const qsizetype expandedAbove =
      std::lower_bound(expandedRows_.cbegin(), expandedRows_.cend(), row) - expandedRows_.cbegin();
  return row * rowHeight_ + expandedAbove * expandedExtra_;
}

qsizetype ForexTradeBookPage::positionRowAt(int y) const {
  // Finds the row covering y by halving the range. With tops 0, 51, 172, 223 and 344 and y = 100,
  // row 2 starts too low (172), row 1 does not (51), so low ends at 2 and the result is row 1. A y
  // past the end gives the last row; a negative y or an empty list gives 0.
  const qsizetype count = model_->view().positionRows;
  qsizetype low = 0;
  qsizetype high = count;  // the first row whose top is below y
  while (low < high) {
    const qsizetype mid = (low + high) / 2;
    if (positionRowTop(mid) <= y) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return std::max<qsizetype>(0, low - 1);
}

ForexTradeBookPage::TileSlot ForexTradeBookPage::takeSpareSlot() {
  // With no spare left this gives an empty slot, and the caller takes its null tile as the sign to
  // build a new one.
  return spares_.isEmpty() ? TileSlot{} : spares_.takeLast();
}

void ForexTradeBookPage::retireSlot(TileSlot slot) {
  // Hidden in both cases: a spare stays a child of the rows' box, and a deleted one must not be
  // seen while it waits for the event loop.
  slot.tile->hide();
  slot.divider->hide();
  // A row with buttons may be the sender of the input that led here (its close
  // button): it goes once that input has been handled, and is never reused.
  if (!slot.tile->closeButton() && spares_.size() < kTradeBookSpareRows) {
    spares_.append(slot);
    return;
  }
  slot.tile->deleteLater();
  slot.divider->deleteLater();
}

void ForexTradeBookPage::layoutPositionRows() {
  // Setting the box's height or a tile's geometry can send move and resize events, which come back
  // here through eventFilter. The flag turns those inner calls away, and the rollback object
  // clears it again on leaving.
  if (layingOut_ || !tilesBox_ || !scroll_) return;
  const QScopedValueRollback guard(layingOut_, true);
  measurePositionRows();
  const qsizetype count = model_->view().positionRows;
  const int total = int(positionRowTop(count));
  // The box has its full height although few rows exist, which gives the scroll bar its proper
  // range. The comparison avoids a new layout of the column when the total has not changed.
  if (tilesBox_->height() != total || tilesBox_->minimumHeight() != total) tilesBox_->setFixedHeight(total);

  // The rows in sight and a margin around them.
  const QWidget* viewport = scroll_->viewport();
  // The viewport's top edge in the box's own coordinates: negative while the summary is still
  // above the rows, positive once some rows have scrolled out at the top.
  const int top = tilesBox_->mapFrom(viewport, QPoint(0, 0)).y();
  const int from = top - kTradeBookRowsMargin;
  // With top at -300, a viewport of 700 and collapsed rows of 51, the range is -540 to 640. It
  // starts at row 0 and ends before row 13, whose top would be 663, so 13 rows are built.
  const int to = top + std::max(viewport->height(), kTradeBookRowsMinWindow) + kTradeBookRowsMargin;
  const qsizetype first = count == 0 ? 0 : positionRowAt(std::max(0, from));
  qsizetype end = first;
  while (end < count && positionRowTop(end) < to) ++end;

  // A row keeps its widget while it stays in range: a press and its release reach
  // the same widget, and a row that only takes new figures is repainted in place.
  // The rows that left the range give theirs to the rows that came into it.
  QSet<QString> inRange;
  // Ids, not row numbers, decide what stays, so a tile follows its position when the list above it
  // grows or shrinks.
  for (qsizetype row = first; row < end; ++row) inRange.insert(model_->positionAt(row).id);
  QHash<QString, TileSlot> kept;
  for (const TileSlot& slot : std::as_const(slots_)) {
    if (inRange.contains(slot.key.id) && !kept.contains(slot.key.id)) {
      kept.insert(slot.key.id, slot);
    } else {
      retireSlot(slot);  // out of range, or a list naming an id twice
    }
  }
  // From here `kept` holds the surviving slots, and slots_ is filled again in row order.
  slots_.clear();
  QHash<QString, std::optional<int>> digits;  // a book holds few symbols and many positions
  const int width = tilesBox_->width();
  for (qsizetype row = first; row < end; ++row) {
    const ForexPosition& held = model_->positionAt(row);
    // Looked up once per symbol and pass. An empty answer is stored as well, so a symbol without
    // known digits is not asked for again at each of its rows.
    auto known = digits.constFind(held.symbol);
    if (known == digits.cend()) known = digits.insert(held.symbol, model_->digitsFor(held.symbol));
    const TileKey key{held.id, model_->isExpanded(held.id), model_->isClosing(held.id), *known};
    // `held` supplies the id and symbol that decide the widget, and this separate value supplies
    // the live figures it shows.
    ForexPosition shown = model_->livePositionAt(row);
    TileSlot slot = kept.take(held.id);
    // An equal key means the same position, expansion, closing state and digits, so only the
    // figures can differ and the tile takes them without new callbacks.
    if (slot.tile && slot.key == key) {
      slot.tile->setPosition(std::move(shown));
    } else {
      Mt5PositionTileInput input = tileInput(shown, key);
      // Spares are collapsed tiles, so only a collapsed row without a tile of its own takes one. A
      // row that was just expanded or began closing still has its tile and tries to turn that into
      // the new form first.
      if (!slot.tile && !key.expanded) slot = takeSpareSlot();
      // retarget gives false when the tile cannot take the new input. That tile is then retired
      // and a new one built, so `input` may be moved from only after this test.
      if (!slot.tile || !slot.tile->retarget(input)) {
        if (slot.tile) retireSlot(slot);
        slot = {new Mt5PositionTile(std::move(input), tilesBox_), new HairlineDivider({.opacity = 0.6}, tilesBox_), {}};
      }
      slot.key = key;
    }
    const int y = int(positionRowTop(row));
    // The tile gets the row's height without the divider, which goes directly below. With the
    // heights 51, 70 and 1, an expanded row 1 has its tile at 51 with a height of 120 and its
    // divider at 171, and row 2 starts at 172.
    const int height = rowHeight_ - dividerHeight_ + (key.expanded ? expandedExtra_ : 0);
    const QRect place(0, y, width, height);
    if (slot.tile->geometry() != place) slot.tile->setGeometry(place);
    slot.divider->setGeometry(0, y + height, width, dividerHeight_);
    // Needed for reused and new slots alike: spares were hidden when retired, and a child created
    // under a visible parent starts hidden.
    slot.tile->show();
    slot.divider->show();
    slots_.append(slot);
  }
  for (const TileSlot& slot : std::as_const(kept)) retireSlot(slot);
  // slots_[i] now belongs to the position at row firstRow_ + i.
  firstRow_ = first;
}

bool ForexTradeBookPage::eventFilter(QObject* watched, QEvent* event) {
  // Scrolling moves the rows' column; a resize of the window or of the column above
  // moves or widens the rows' box.
  const QEvent::Type type = event->type();
  // Of the watched events only a resize of the content is passed over, as a change that matters
  // reaches the rows' box as its own move or resize. The event always goes on to the base class,
  // so nothing is swallowed.
  if (scroll_ && (type == QEvent::Move || type == QEvent::Resize)) {
    if (watched == tilesBox_ || type == QEvent::Move || watched == scroll_->viewport()) layoutPositionRows();
  }
  return QWidget::eventFilter(watched, event);
}

// Holds only the tiles now built, from the top down, not one for each position in the book.
QList<Mt5PositionTile*> ForexTradeBookPage::positionTiles() const {
  QList<Mt5PositionTile*> tiles;
  tiles.reserve(slots_.size());
  for (const TileSlot& slot : slots_) tiles.append(slot.tile);
  return tiles;
}

Mt5PositionTileInput ForexTradeBookPage::tileInput(const ForexPosition& position, const TileKey& key) {
  // The callbacks keep the id and not the position, because a tile outlives many price updates.
  // The close button looks the position up when pressed and does nothing if it is no longer shown.
  const QString id = position.id;
  Mt5PositionTileInput input{.position = position,
                             .expanded = key.expanded,
                             .onTap = [this, id] { model_->toggleExpanded(id); },
                             .onLongPress = [this, id] { runDetached(showPositionActions(id)); },
                             .digits = key.digits,
                             .isHistory = false,
                             .isClosing = key.closing,
                             .onModify = [this, id] { runDetached(modifyPosition(id)); },
                             .onClose =
                                 [this, id] {
                                   if (auto shown = model_->shownPosition(id)) runDetached(model_->close(*shown));
                                 }};
  return input;
}

void ForexTradeBookPage::renderOrders(const ForexTradeBookView& view) {
  // Orders and an error can show together, for instance when orders are listed and the view also
  // carries an error text. The band is needed for either.
  const bool any = !view.orders.isEmpty();
  const bool failed = !view.ordersError.isEmpty();
  ordersBand_->setVisible(any || failed);
  ordersBox_->setVisible(any);
  ordersError_->setVisible(failed);
  if (ordersError_->messageLabel()->text() != view.ordersError) ordersError_->messageLabel()->setText(view.ordersError);
  QList<OrderKey> keys;
  keys.reserve(view.orders.size());
  for (const ForexOrder& o : view.orders) keys.append({o.id, model_->isCancelling(o.id), model_->digitsFor(o.symbol)});
  // The key covers the id, the cancelling state and the digits. While these match, the row widgets
  // stay, so a new price does not replace the button under a pointer. An order that starts
  // cancelling changes its key, and all rows are built again.
  if (keys == orderKeys_ && orderRows_.size() == view.orders.size()) {
    // The same orders in the same states: new text (price, lots, side, type) goes into the rows in place.
    for (qsizetype i = 0; i < orderRows_.size(); ++i) {
      orderRows_[i]->setLook(ForexPendingOrderRowLook::of(view.orders[i], keys[i].digits, keys[i].cancelling));
    }
    return;
  }
  auto* column = static_cast<QVBoxLayout*>(ordersBox_->layout());
  // The press that led here may come from a cancel button in one of these rows, which is why they
  // are removed with deleteLater and not at once.
  clearTradeBookRows(column);
  orderRows_.clear();
  for (qsizetype i = 0; i < view.orders.size(); ++i) {
    const QString id = view.orders[i].id;
    auto* row = new ForexPendingOrderRow(
        ForexPendingOrderRowLook::of(view.orders[i], keys[i].digits, keys[i].cancelling), [this, id] {
          // Looked up at the press, so an order that has gone from the view since the row was
          // built is not cancelled.
          if (auto shown = model_->shownOrder(id)) runDetached(model_->cancelOrder(*shown));
        });
    orderRows_.append(row);
    column->addWidget(row);
    // An order takes two layout items, its row and a divider, so three orders make six. Clearing
    // goes by the layout's items for that reason and not by orderRows_.
    column->addWidget(new HairlineDivider({.opacity = 0.6}));
  }
  orderKeys_ = std::move(keys);
}

std::function<void()> ForexTradeBookPage::noAccountsAction() {
  // The handler is optional and is looked up when the action runs, not when the switcher is built.
  return [this] {
    if (deps_.onNoAccounts) deps_.onNoAccounts(this);
  };
}

QCoro::Task<void> ForexTradeBookPage::openFunding(bool deposit) {
  const std::optional<ForexAccount> account = model_->account();
  PageStack* stack = PageStack::of(this);
  if (!account || !stack) co_return;
  // A copy of the shared pointer keeps the session alive in the coroutine. After the funding page
  // returns only this copy is used, so the refresh still runs if this page was destroyed
  // meanwhile.
  const std::shared_ptr<ForexSession> session = deps_.services.session;
  QWidget* page =
      deposit ? makeForexDepositPage(deps_.services, *account) : makeForexWithdrawPage(deps_.services, *account);
  // The result is not looked at: the accounts are refreshed however the funding page was left.
  co_await stack->pushForResult<bool>(page);
  // Money may have moved: the accounts hold the new balances.
  runDetached(session->refreshAccounts());
}

QCoro::Task<void> ForexTradeBookPage::showPositionActions(QString positionId) {
  // Whatever is needed after the sheet is copied before it opens: the position, the services and a
  // guarded pointer to the page. When the sheet returns, the page may be gone or the position
  // changed, so the members are used again only after the check on `self`.
  QPointer<ForexTradeBookPage> self(this);
  const std::optional<ForexPosition> position = model_->shownPosition(positionId);
  if (!position) co_return;
  const ForexTerminalServices services = deps_.services;
  const ForexPositionActionsLook look = ForexPositionActionsLook::of(*position, model_->digitsFor(position->symbol));
  const std::optional<ForexPositionAction> action = co_await showForexPositionActionsSheet(this, look);
  if (!self || !action) co_return;
  switch (*action) {
    case ForexPositionAction::close:
      // Closes the position as it was when the sheet opened, while the modify entry goes by id and
      // looks it up afresh.
      co_await model_->close(*position);
      break;
    case ForexPositionAction::modify:
      co_await modifyPosition(position->id);
      break;
    case ForexPositionAction::newOrder:
      services.session->selectSymbol(position->symbol);
      co_await showMt5OrderTicketSheet(this, services, position->symbol);
      break;
    case ForexPositionAction::chart:
      // The symbol is selected before the tab is asked for, so whoever handles the signal finds it
      // already set.
      services.session->selectSymbol(position->symbol);
      emit tabRequested(QStringLiteral("chart"));
      break;
  }
}

QCoro::Task<void> ForexTradeBookPage::modifyPosition(QString positionId) {
  // Reached from a tile's button and from the actions sheet, so it checks for itself that the
  // position is still shown and may be modified.
  QPointer<ForexTradeBookPage> self(this);
  const std::optional<ForexPosition> position = model_->shownPosition(positionId);
  // Dismissing the sheet changes nothing: the row is marked only once levels are confirmed.
  if (!position || !model_->canModify(positionId)) co_return;
  const std::optional<ForexModifyLevels> levels =
      co_await showForexModifyPositionSheet(this, deps_.services, *position, model_->digitsFor(position->symbol));
  if (!self || !levels) co_return;
  // Levels are applied to the copy taken before the sheet opened, the same one the sheet was
  // given.
  co_await model_->modify(*position, *levels);
}

QCoro::Task<void> ForexTradeBookPage::showBulkSheet() {
  QPointer<ForexTradeBookPage> self(this);
  QList<ForexPosition> positions = model_->livePositions();
  // Positions already closed stay on screen until the refresh, but are not offered again.
  positions.removeIf([this](const ForexPosition& p) { return model_->isClosed(p.id); });
  // With nothing left to close the sheet does not open at all.
  if (positions.isEmpty()) co_return;
  const QList<ForexBulkCloseChoice> choices = forexBulkCloseChoices(positions);
  const std::optional<ForexBulkCloseChoice> choice = co_await showForexBulkCloseSheet(this, choices);
  if (!self || !choice) co_return;
  // The chosen group carries its own list, made before the sheet opened. A position opened while
  // the sheet was up is therefore not closed with it.
  co_await model_->closeAll(choice->positions);
}

QString ForexTradeBookPage::titleText() const {
  return title_->text();
}

QString ForexTradeBookPage::pnlText() const {
  // Empty when no position is open, as the hidden widget still holds its last text. pnlColor makes
  // no such check and gives the last colour set.
  return pnl_->isVisibleTo(this) ? pnl_->text() : QString();
}

QColor ForexTradeBookPage::pnlColor() const {
  return pnl_->color();
}

bool ForexTradeBookPage::showsNoAccount() const {
  return body_->currentWidget() == noAccount_;
}

bool ForexTradeBookPage::isProgressShown() const {
  return !showsNoAccount() && progress_->isVisibleTo(this);
}

QList<ForexSummaryLine> ForexTradeBookPage::summaryShown() const {
  QList<ForexSummaryLine> shown;
  for (const Mt5DottedSummaryRow* row : summaryRows_) {
    if (row->isVisibleTo(this)) shown.append({row->label(), row->value()});
  }
  return shown;
}

bool ForexTradeBookPage::showsFunding() const {
  return !showsNoAccount() && funding_->isVisibleTo(this);
}

SectionBand* ForexTradeBookPage::positionsBand() const {
  // Relies on renderPositions keeping exactly one of the pair hidden. isHidden reads the widget's
  // own flag, so hidden parents do not affect the choice.
  return positionsMore_->isHidden() ? positionsPlain_ : positionsMore_;
}

SectionBand* ForexTradeBookPage::ordersBand() const {
  // Null while there are neither orders nor an orders error, or while the page without an account
  // is up.
  return ordersBand_->isVisibleTo(this) ? ordersBand_ : nullptr;
}

QString ForexTradeBookPage::noPositionsText() const {
  return noPositions_->isVisibleTo(this) ? noPositions_->text() : QString();
}

void ForexTradeBookPage::paintEvent(QPaintEvent*) {
  const GlobalThemeExtensions t(this);
  QPainter p(this);
  p.fillRect(rect(), t.background());
  // Drawn on the page and not by the header, at the bottom row of the header's area.
  p.fillRect(QRect(0, kTradeBookHeaderHeight - 1, width(), 1), t.dividerColor());
}

}  // namespace qv

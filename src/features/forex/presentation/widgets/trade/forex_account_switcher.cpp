/*
 * Shows the current forex account as a chip and lets the user pick another from a sheet. A tap
 * runs open(), which loads the accounts if the session has none and then shows the picker, or
 * calls onEmpty when there are still none. The picker builds its rows from the session's accounts
 * list and refreshes their figures from price batches and session pushes. A choice goes to the
 * session, not back to the chip, and the chip redraws on the session's streams. Both coroutines
 * can outlive their widget, so they copy what they need and check a QPointer after waiting.
 */
#include "features/forex/presentation/widgets/trade/forex_account_switcher.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/async/detached.h"
#include "core/theme/app_fonts.h"
#include "core/theme/global_theme_extensions.h"
#include "core/theme/tabular_figures.h"
#include "core/theme/theme_follow.h"
#include "core/utils/money_text.h"
#include "core/utils/symbol_text.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/qv_icons.h"
#include "core/widgets/themed_label.h"
#include "features/forex/data/services/forex_session.h"
#include "features/forex/data/services/forex_web_socket_service.h"
#include "features/forex/presentation/models/forex_trade_book_model.h"
#include "features/forex/presentation/services/forex_price_hub.h"
#include "features/forex/presentation/utils/mt5_formatters.h"
#include "features/forex/presentation/widgets/trade/mt5_text_run.h"
#include "features/forex/presentation/widgets/trade/thin_progress_bar.h"

namespace qv {

namespace {

constexpr qreal kSwitcherPadH = 8;
constexpr qreal kSwitcherPadV = 6;
constexpr qreal kSwitcherRadius = 6;
constexpr qreal kSwitcherTagGap = 5;
constexpr qreal kAccountTagPadH = 5;
constexpr qreal kAccountTagPadV = 2;
constexpr qreal kAccountTagRadius = 3;
constexpr qreal kSwitcherArrow = 17;
constexpr double kAccountTagTextSize = 9.5;
constexpr double kAccountTagTint = 0.14;

constexpr int kPickerRowPadV = 10;
constexpr qreal kPickerMarkerWidth = 3.5;
constexpr qreal kPickerMarkerHeight = 38;
constexpr qreal kPickerMarkerGap = 10;
constexpr qreal kPickerCheckSize = 20;
constexpr qreal kPickerTagGap = 6;

// The internal id stands in when the account has no account number; the result is empty only if
// both are.
QString accountNumberOf(const ForexAccount& account) {
  return account.accountId.isEmpty() ? account.id : account.accountId;
}

// Case does not matter, but "LIVE" is the only live type: any other text, also an empty one, is
// treated as demo throughout.
bool isLiveType(const QString& type) {
  return type.toUpper() == u"LIVE";
}

// Black is a placeholder: the font is used for measuring and drawing, and the pen sets the tag's
// real colour.
QFont accountTagFont() {
  return AppFonts::inter(Qt::black, 800, kAccountTagTextSize, 0.4).font();
}

// The tag's box at `left`, centred on `midY`; returns its width.
qreal paintAccountTag(QPainter& p, qreal left, qreal midY, const QString& text, QColor color) {
  // The box is the text plus its padding, 5 px left and right and 2 px above and below.
  // accountTagSize repeats this sum, so a change here has to be made there too, or the chip's size
  // hint no longer fits what is painted.
  const QFont font = accountTagFont();
  const QFontMetricsF m(font);
  const QSizeF size(m.horizontalAdvance(text) + 2 * kAccountTagPadH, m.height() + 2 * kAccountTagPadV);
  const QRectF box(left, midY - size.height() / 2, size.width(), size.height());
  QColor tint = color;
  tint.setAlphaF(kAccountTagTint);
  p.setPen(Qt::NoPen);
  p.setBrush(tint);
  p.drawRoundedRect(box, kAccountTagRadius, kAccountTagRadius);
  p.setFont(font);
  p.setPen(color);
  p.drawText(box, Qt::AlignCenter, text);
  return size.width();
}

QSizeF accountTagSize(const QString& text) {
  const QFontMetricsF m(accountTagFont());
  return {m.horizontalAdvance(text) + 2 * kAccountTagPadH, m.height() + 2 * kAccountTagPadV};
}

}  // namespace

QRgb ForexAccountColors::of(const QString& type) {
  return isLiveType(type) ? kLiveBlue : kDemoOrange;
}

// Without an account the tag stays unset, and the chip shows only the prompt. An account whose
// numbers are both empty also shows the prompt, but keeps its LIVE or DEMO tag.
ForexAccountChipLook ForexAccountChipLook::of(const std::optional<ForexAccount>& account, bool compact) {
  ForexAccountChipLook look;
  look.labelSize = compact ? 12.5 : 13.5;
  look.labelMaxWidth = compact ? 105 : 180;
  if (!account) {
    look.label = ForexAccountSwitcher::kSelectAccount;
    return look;
  }
  const QString number = accountNumberOf(*account);
  look.label = number.isEmpty() ? ForexAccountSwitcher::kSelectAccount : number;
  const bool live = isLiveType(account->type);
  look.tag = live ? QStringLiteral("LIVE") : QStringLiteral("DEMO");
  look.tagColor = ForexAccountColors::of(account->type);
  return look;
}

// --- Chip ---------------------------------------------------------------------

ForexAccountSwitcher::ForexAccountSwitcher(ForexTerminalServices services, std::optional<ForexAccount> account,
                                           std::function<void()> onEmpty, bool compact, QWidget* parent)
    : Mt5PressableRow(parent),
      services_(std::move(services)),
      account_(std::move(account)),
      onEmpty_(std::move(onEmpty)),
      compact_(compact) {
  setObjectName(QStringLiteral("accountSwitcher"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAttribute(Qt::WA_Hover);
  // open() is a coroutine that nobody awaits here, so it is run detached.
  setOnTap([this] { runDetached(open()); });
  // The label and tag decide the chip's width, so a change needs a new layout as well as a
  // repaint.
  const auto follow = [this] {
    updateGeometry();
    update();
  };
  connect(services_.session.get(), &ForexSession::accountsStream, this, follow);
  connect(services_.session.get(), &ForexSession::activeAccountStream, this, follow);
}

void ForexAccountSwitcher::setAccount(std::optional<ForexAccount> account) {
  account_ = std::move(account);
  updateGeometry();
  update();
}

// An account set on the chip wins over the session's active one; the chip follows the session only
// while account_ is empty.
ForexAccountChipLook ForexAccountSwitcher::look() const {
  return ForexAccountChipLook::of(account_ ? account_ : services_.session->activeAccount(), compact_);
}

// Everything needed after the wait is copied into locals first, because the chip may be deleted
// while the accounts load. The shared pointer also keeps the session alive until then.
QCoro::Task<void> ForexAccountSwitcher::open() {
  QPointer<ForexAccountSwitcher> self(this);
  const ForexTerminalServices services = services_;
  const std::shared_ptr<ForexSession> session = services.session;
  const std::function<void()> onEmpty = onEmpty_;
  if (session->accounts().isEmpty()) {
    try {
      co_await session->refreshAccounts();
    } catch (...) {
      co_return;  // a failed refresh opens nothing
    }
  }
  // From here on `this` is used as the sheet's context, so the coroutine ends if the chip is gone.
  if (!self) co_return;
  if (session->accounts().isEmpty()) {
    if (onEmpty) onEmpty();
    co_return;
  }
  co_await showPicker(this, services, onEmpty);
}

// Finishes when the sheet gives its result. The value is dropped, since the picker has already
// passed the choice to the session.
QCoro::Task<void> ForexAccountSwitcher::showPicker(QWidget* context, ForexTerminalServices services,
                                                   std::function<void()> onEmpty) {
  BottomSheet* sheet = BottomSheet::open(context, new ForexAccountPickerSheet(std::move(services), std::move(onEmpty)));
  co_await sheet->result<bool>();
}

// The label counts for at most labelMaxWidth, matching the elided text in paintEvent. Example: a
// 60 px label gives 16 + 60 + 17 = 93 px, and a 30 px tag with its 5 px gap makes it 128.
QSize ForexAccountSwitcher::sizeHint() const {
  const ForexAccountChipLook l = look();
  const Mt5TextRun label{l.label, Qt::black, l.labelSize, 700};
  qreal w = 2 * kSwitcherPadH + std::min(label.width(), l.labelMaxWidth) + kSwitcherArrow;
  qreal h = std::max(mt5LineBox({label}).height, kSwitcherArrow);
  if (l.tag) {
    const QSizeF tag = accountTagSize(*l.tag);
    w += tag.width() + kSwitcherTagGap;
    h = std::max(h, tag.height());
  }
  return QSize(qCeil(w), qCeil(h + 2 * kSwitcherPadV));
}

void ForexAccountSwitcher::enterEvent(QEnterEvent* event) {
  Mt5PressableRow::enterEvent(event);
  hovered_ = true;
  update();
}

void ForexAccountSwitcher::leaveEvent(QEvent* event) {
  Mt5PressableRow::leaveEvent(event);
  hovered_ = false;
  update();
}

void ForexAccountSwitcher::paintEvent(QPaintEvent*) {
  const GlobalThemeExtensions t(this);
  const ForexAccountChipLook l = look();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (hovered_ || hasKeyboardFocus()) {
    QColor wash = t.textPrimary();
    wash.setAlphaF(0.06f);
    p.setPen(Qt::NoPen);
    p.setBrush(wash);
    p.drawRoundedRect(QRectF(rect()), kSwitcherRadius, kSwitcherRadius);
  }
  // The parts are laid out from left to right, with x moved on by the width actually drawn, so the
  // arrow follows directly after a short or elided label.
  const qreal midY = height() / 2.0;
  qreal x = kSwitcherPadH;
  if (l.tag) x += paintAccountTag(p, x, midY, *l.tag, QColor::fromRgba(l.tagColor)) + kSwitcherTagGap;
  const Mt5TextRun label{l.label, t.textPrimary(), l.labelSize, 700};
  const TabularFigures& figures = label.figures();
  const QString shown = figures.elided(l.label, l.labelMaxWidth);
  const QFontMetricsF& m = figures.metrics();
  p.setPen(t.textPrimary());
  // This baseline centres the text on midY: with ascent 12, descent 4 and midY 15 it is 19, and
  // the text spans 7 to 23.
  const qreal drawn = figures.draw(p, QPointF(x, midY + (m.ascent() - m.descent()) / 2), shown);
  x += drawn;
  QvIcons::paint(p, QRectF(x, midY - kSwitcherArrow / 2, kSwitcherArrow, kSwitcherArrow),
                 QStringLiteral("arrow_drop_down"), t.textSecondary());
}

// --- Picker rows ----------------------------------------------------------------

ForexAccountPickerRowLook ForexAccountPickerRowLook::of(const ForexSession& session, const ForexAccount& account,
                                                        const ForexLatestPrices& latest, const Clock& clock) {
  // The active account's figures are worked out from its floating profit, while the other rows use
  // the latest balance pushed since the accounts were read, or else the list's own values.
  ForexAccountPickerRowLook look;
  const std::optional<ForexAccount>& active = session.activeAccount();
  look.active = active && active->id == account.id;
  look.live = isLiveType(account.type);
  look.blocked = !account.isTradable();
  look.number = accountNumberOf(account);
  look.tag = look.live ? QStringLiteral("LIVE") : QStringLiteral("DEMO");
  if (account.leverage) look.ratio = QStringLiteral("1:") + QString::number(*account.leverage);
  double balance = account.balance;
  QString equity;
  if (look.active) {
    // One account, one equity on screen: the header's.
    const ForexTradeBookFigures shown = ForexTradeBookFigures::of(
        account, session.balanceFor(account), accountFloatingProfit(session, latest, account, clock).value_or(0));
    balance = shown.balance;
    // Until the tickets are loaded the floating profit may have counted as 0, so a dash is shown
    // instead of an equity that leaves it out.
    equity = session.ticketsLoaded() ? formatMt5Money(shown.equity) : kMt5Missing;
  } else {
    const std::optional<ForexAccountBalanceUpdate> pushed = session.balancePushedSinceAccountsRead(account);
    balance = pushed ? pushed->balance : account.balance;
    // The equity comes from the push, then from the account, then from the balance. Example: a
    // push with balance 500 and no equity shows the account's 480 if it has one, otherwise 500.
    equity = formatMt5Money(pushed && pushed->equity ? *pushed->equity : account.equity.value_or(balance));
  }
  look.figures = QStringLiteral("Balance: ") + moneyText(balance, {.code = account.currency}) +
                 QStringLiteral("  \u00B7  Equity: ") + equity;
  return look;
}

ForexAccountPickerRow::ForexAccountPickerRow(ForexAccountPickerRowLook look, std::function<void()> onTap,
                                             QWidget* parent)
    : Mt5PressableRow(parent), look_(std::move(look)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setOnTap(std::move(onTap));
  nameForReaders();
}

// Figures are refreshed with each price batch, so a row whose look is unchanged returns early and
// is not repainted.
void ForexAccountPickerRow::setLook(ForexAccountPickerRowLook look) {
  if (look == look_) return;
  look_ = std::move(look);
  nameForReaders();
  update();
}

// The blocked state is otherwise only painted, so it is added to the name that screen readers use.
void ForexAccountPickerRow::nameForReaders() {
  setAccessibleName(look_.blocked ? look_.number + QStringLiteral(", blocked") : look_.number);
}

// The height comes from the marker and the padding: 38 + 2 * 10 = 58 px.
QSize ForexAccountPickerRow::sizeHint() const {
  return QSize(320, qCeil(kPickerMarkerHeight) + 2 * kPickerRowPadV);
}

void ForexAccountPickerRow::paintEvent(QPaintEvent*) {
  const GlobalThemeExtensions t(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor tagColor =
      QColor::fromRgba(look_.live ? ForexAccountColors::kLiveBlue : ForexAccountColors::kDemoOrange);
  const qreal midY = height() / 2.0;
  if (look_.active) {
    p.fillRect(QRectF(0, midY - kPickerMarkerHeight / 2, kPickerMarkerWidth, kPickerMarkerHeight), tagColor);
  }
  const qreal left = kPickerMarkerWidth + kPickerMarkerGap;
  // The active row ends its text 24 px early to leave room for the check mark: at a width of 320
  // the text stops at 296.
  const qreal right = look_.active ? width() - kPickerCheckSize - 4 : width();

  const Mt5TextRun number{look_.number, t.textPrimary(), 14.5, 800};
  const Mt5TextRun figures{look_.figures, t.textSecondary(), 12, 400};
  const Mt5LineBox top = mt5LineBox({number});
  const Mt5LineBox bottom = mt5LineBox({figures});
  const qreal y0 = midY - (top.height + 3 + bottom.height) / 2;
  qreal x = left;
  p.setPen(number.color);
  x += number.figures().draw(p, QPointF(x, y0 + top.baseline), number.figures().elided(number.text, right - x));
  x += 8;
  x += paintAccountTag(p, x, y0 + top.height / 2, look_.tag, tagColor);
  if (look_.blocked) {
    x += kPickerTagGap;
    x += paintAccountTag(p, x, y0 + top.height / 2, ForexAccountPickerRowLook::kBlockedTag,
                         QColor::fromRgba(ForexAccountColors::kBlockedRed));
  }
  if (look_.ratio) {
    const Mt5TextRun ratio{*look_.ratio, t.textSecondary(), 11.5, 400};
    p.setPen(ratio.color);
    ratio.figures().draw(p, QPointF(x + kPickerTagGap, y0 + top.baseline), *look_.ratio);
  }
  drawMt5Line(p, y0 + top.height + 3, left, right, {figures});
  if (look_.active) {
    QvIcons::paint(p,
                   QRectF(width() - kPickerCheckSize, midY - kPickerCheckSize / 2, kPickerCheckSize, kPickerCheckSize),
                   QStringLiteral("check_circle_filled"), QColor::fromRgba(ForexAccountColors::kLiveBlue));
  }
}

// --- Picker sheet ---------------------------------------------------------------

ForexAccountPickerSheet::ForexAccountPickerSheet(ForexTerminalServices services, std::function<void()> onEmpty,
                                                 QWidget* parent)
    : QWidget(parent), services_(std::move(services)), session_(services_.session), onEmpty_(std::move(onEmpty)) {
  // The sheet works on its own map of prices, which starts with the socket's latest and is then
  // updated by the batches.
  latest_ = services_.socket->latestPrices();
  // Figures change with the prices of the active account's positions and with the
  // session's pushes, once per frame; the rows with the session's accounts list.
  prices_ = ForexPriceHub::of(*services_.socket, *services_.clock).subscribe(this, {});
  // Symbols are normalized before they are used as keys, so that a tick replaces the entry for its
  // symbol. The figures are refreshed even when the batch holds no changes, which the requested
  // batches below rely on.
  connect(prices_, &ForexPriceSubscription::batch, this, [this](const QList<ForexPriceChange>& changes) {
    for (const ForexPriceChange& change : changes)
      latest_.insert(normalizeForexSymbol(change.tick.symbol), change.tick);
    refreshFigures();
  });
  // The pushes ask for a batch instead of refreshing directly, so several in a row can share one
  // refresh.
  const auto later = [this] { prices_->requestBatch(); };
  connect(session_.get(), &ForexSession::openPositionsStream, this, [this] {
    // Opened or closed positions can change which symbols matter, so the subscription is brought
    // up to date before the batch is requested.
    followPrices();
    prices_->requestBatch();
  });
  connect(session_.get(), &ForexSession::allBalancesStream, this, later);
  connect(session_.get(), &ForexSession::liveBalanceStream, this, later);
  connect(session_.get(), &ForexSession::ticketsLoadChanged, this, later);
  followPrices();
  setObjectName(QStringLiteral("accountPicker"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 0, 16, 20);
  column->setSpacing(0);

  auto* titleRow = new QHBoxLayout;
  titleRow->setContentsMargins(0, 0, 0, 6);
  titleRow->addWidget(new ThemedLabel(QStringLiteral("Accounts"), [](const GlobalThemeExtensions& t) {
    return AppFonts::inter(t.textPrimary(), 800, 16);
  }));
  titleRow->addStretch(1);
  auto* refresh = new QToolButton;
  refresh->setObjectName(QStringLiteral("refreshAccounts"));
  refresh->setToolTip(QStringLiteral("Refresh accounts"));
  refresh->setAccessibleName(QStringLiteral("Refresh accounts"));
  refresh->setAutoRaise(true);
  refresh->setIconSize(QSize(20, 20));
  refresh->setCursor(Qt::PointingHandCursor);
  connect(refresh, &QToolButton::clicked, this, [this] { runDetached(reload()); });
  refresh_ = refresh;
  titleRow->addWidget(refresh);
  column->addLayout(titleRow);

  auto* rule = new QWidget;
  rule->setFixedHeight(1);
  rule->setObjectName(QStringLiteral("pickerRule"));
  column->addWidget(rule);
  progress_ = new ThinProgressBar;
  column->addWidget(progress_);

  empty_ = new ThemedLabel(kEmptyText,
                           [](const GlobalThemeExtensions& t) { return AppFonts::inter(t.textSecondary(), 400, 13); });
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setContentsMargins(0, 24, 0, 24);
  column->addWidget(empty_);
  notice_ = new ThemedLabel(QString(),
                            [](const GlobalThemeExtensions& t) { return AppFonts::inter(t.textPrimary(), 600, 13); });
  notice_->setWordWrap(true);
  notice_->setContentsMargins(0, 8, 0, 8);
  notice_->hide();
  column->addWidget(notice_);

  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("pickerList"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_ = scroll;
  column->addWidget(scroll);
  // The rule, the reload icon and the rows' separators take the theme's colours, also after a switch.
  followTheme(this, [this, rule, refresh] {
    // The callback uses the widgets built above, so they have to exist before it is registered.
    // The separators get their colour while the rows are built, which is why a theme switch also
    // renders.
    const GlobalThemeExtensions t(this);
    refresh->setIcon(QvIcons::icon(QStringLiteral("sync"), t.textSecondary(), 20));
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(t.borderColor().name()));
    render();
  });
  // Rows of accounts the session no longer lists go at once, and with them the
  // words of a choice refused from the rows before.
  connect(session_.get(), &ForexSession::accountsStream, this, [this] {
    notice_->hide();
    render();
  });
}

// isHidden() tells whether the label itself was hidden, so this also works before the sheet is on
// screen, when isVisible() would be false.
QString ForexAccountPickerSheet::emptyText() const {
  return empty_->isHidden() ? QString() : empty_->text();
}

QString ForexAccountPickerSheet::noticeText() const {
  return notice_->isHidden() ? QString() : notice_->text();
}

// Rebuilds the whole list from the session. rows_ and rowAccounts_ are filled together and have to
// keep the same order, because refreshFigures pairs them by index.
void ForexAccountPickerSheet::render() {
  const GlobalThemeExtensions t(this);
  refresh_->setEnabled(!loading_);
  progress_->setVisible(loading_);
  const QList<ForexAccount> accounts = ForexSession::sortLiveFirst(session_->accounts());
  empty_->setVisible(accounts.isEmpty());
  list_->setVisible(!accounts.isEmpty());

  auto* rows = new QWidget;
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  rows_.clear();
  rowAccounts_.clear();
  QColor separator = t.borderColor();
  separator.setAlphaF(separator.alphaF() * 0.5f);
  int height = 0;
  for (const ForexAccount& account : accounts) {
    // A separator goes before each row but the first, and its pixel counts towards the height:
    // three rows of 58 px need 58 + 1 + 58 + 1 + 58 = 176.
    if (!rows_.isEmpty()) {
      auto* line = new QWidget;
      line->setFixedHeight(1);
      line->setStyleSheet(QStringLiteral("background: %1;").arg(separator.name(QColor::HexArgb)));
      column->addWidget(line);
      height += 1;
    }
    // The id is captured by value, because the loop's account does not outlive render().
    const QString id = account.id;
    auto* row = new ForexAccountPickerRow(ForexAccountPickerRowLook::of(*session_, account, latest_, *services_.clock),
                                          [this, id] { choose(id); });
    rows_.append(row);
    rowAccounts_.append(account);
    column->addWidget(row);
    height += row->sizeHint().height();
  }
  column->addStretch(1);
  // The old rows go once the event that rebuilt them is over: a tap may be running in one.
  auto* scroll = static_cast<QScrollArea*>(list_);
  // takeWidget() gives up the scroll area's ownership first; setWidget() alone would delete the
  // old rows at once, possibly during a tap on one of them.
  if (QWidget* old = scroll->takeWidget()) old->deleteLater();
  scroll->setWidget(rows);
  rowsHeight_ = height;
  fitList();
}

// Only the looks change: the rows and their tap actions stay, so the scroll position and a press
// in progress are not disturbed.
void ForexAccountPickerSheet::refreshFigures() {
  for (qsizetype i = 0; i < rows_.size(); ++i) {
    rows_[i]->setLook(ForexAccountPickerRowLook::of(*session_, rowAccounts_[i], latest_, *services_.clock));
  }
}

// Collects each symbol of the active account's positions once, and lets the session turn them into
// the list of symbols whose prices are needed.
void ForexAccountPickerSheet::followPrices() {
  QStringList symbols;
  for (const ForexPosition& p : positionsOfAccount(session_->openPositions(), session_->activeAccount())) {
    if (!symbols.contains(p.symbol)) symbols.append(p.symbol);
  }
  const QStringList wanted = session_->priceSymbolsForSymbols(symbols);
  // A symbol followed from now on starts from the socket's latest tick.
  const ForexLatestPrices socketPrices = services_.socket->latestPrices();
  for (const QString& symbol : wanted) {
    // A symbol the socket has no tick for yet is skipped and gets its price with a later batch.
    if (const auto tick = socketPrices.constFind(symbol); tick != socketPrices.cend()) latest_.insert(symbol, *tick);
  }
  prices_->setSymbols(wanted);
}

void ForexAccountPickerSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  fitList();  // the window is known now
}

void ForexAccountPickerSheet::fitList() {
  // Before the sheet is placed in a window it is its own window, and 800 stands in for the height.
  // showEvent repeats the fit with the real one.
  const int windowHeight = window() != this ? window()->height() : 800;
  // A short list takes just the height of its rows; a longer one is cut at its share of the window
  // and scrolls.
  list_->setFixedHeight(std::min(rowsHeight_, int(windowHeight * kMaxListShare)));
}

// selectAccountById gives a text when it refuses and nothing when the account was selected. Only
// then is the sheet completed, which ends the wait in showPicker.
void ForexAccountPickerSheet::choose(const QString& accountId) {
  // An account no longer listed: nothing is chosen, the sheet stays with the words.
  if (const std::optional<QString> refusal = session_->selectAccountById(accountId)) {
    notice_->setText(*refusal);
    notice_->show();
    return;
  }
  if (BottomSheet* sheet = BottomSheet::containing(this)) sheet->complete(true);
}

// Only one reload runs at a time: loading_ turns away a second call, and render() disables the
// button and shows the progress bar while it is set.
QCoro::Task<void> ForexAccountPickerSheet::reload() {
  if (loading_) co_return;
  QPointer<ForexAccountPickerSheet> self(this);
  const std::shared_ptr<ForexSession> session = session_;
  loading_ = true;
  render();
  // Stays unset when the refresh fails, so a failure is not mistaken for an account list that
  // loaded empty.
  std::optional<QList<ForexAccount>> loaded;
  try {
    loaded = co_await session->refreshAccounts();
  } catch (...) {
    // The list stays as it was; nothing is shown.
  }
  if (!self) co_return;
  loading_ = false;
  if (loaded && loaded->isEmpty()) {
    // The callback is copied before dismiss(), since the sheet and its onEmpty_ may be gone once
    // it has closed.
    const std::function<void()> onEmpty = onEmpty_;
    if (BottomSheet* sheet = BottomSheet::containing(this)) sheet->dismiss();
    if (onEmpty) onEmpty();
    co_return;
  }
  // Runs after a failure too, as the button has to be enabled again and the progress bar hidden.
  render();
}

}  // namespace qv

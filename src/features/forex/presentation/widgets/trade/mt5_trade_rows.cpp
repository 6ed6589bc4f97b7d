/*
 * Turns label and value pairs, positions and orders into painted list rows. For the two tiles, the
 * stored input becomes a look, the look becomes a head plus optional detail cells, and both the
 * size hint and the painting work from these. Nothing of this is cached, so changed data shows at
 * the next paint. The height helpers add up the same paddings and gaps that the paint helpers step
 * through, and the two must change together. The position tile's buttons are real child widgets,
 * placed below the painted part.
 */
#include "features/forex/presentation/widgets/trade/mt5_trade_rows.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QtMath>
#include <cmath>

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/global_theme_extensions.h"
#include "core/theme/tabular_figures.h"
#include "core/utils/status_text.h"
#include "core/widgets/stray_press_guard.h"
#include "features/forex/presentation/utils/mt5_formatters.h"

namespace qv {

namespace {

// Summary row.
constexpr qreal kSummaryPadV = 4;
constexpr qreal kSummarySize = 13.5;
constexpr qreal kLeaderHeight = 10;
constexpr qreal kLeaderClear = 6;
constexpr qreal kDotStep = 5;
constexpr qreal kDotEdge = 2;
constexpr qreal kDotWidth = 1.2;

// Trade tiles.
constexpr qreal kStripeWidth = 3.5;
constexpr qreal kPadLeft = 12;
constexpr qreal kPadRight = 14;
constexpr qreal kPadV = 10;
constexpr qreal kLineGap = 2;
constexpr qreal kSectionGap = 6;
constexpr qreal kCellGap = 14;
constexpr qreal kMetaSize = 11.5;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 6;

const QString kArrow = QStringLiteral(" \u2192 ");

// Case does not matter, and whatever is not BUY, an empty side included, is treated as a sell.
bool isBuySide(const QString& side) {
  return side.toUpper() == u"BUY";
}

QColor stripeFor(bool buy) {
  return QColor::fromRgba(buy ? Mt5Colors::kBuyBlue : Mt5Colors::kSellOrange);
}

// Also colours the profit, where a gain takes the buy colour and a loss the sell colour.
QColor sideColorFor(bool buy) {
  return QColor::fromRgba(buy ? Mt5Colors::kBuyBlue : Mt5Colors::kSellRed);
}

Mt5TextRun metaRun(const QString& text, const GlobalThemeExtensions& t) {
  return {text, t.textSecondary(), kMetaSize, 400};
}

// Lines of cells, `perLine` cells each, `gap` between the cells of a line.
qreal drawMetaCells(QPainter& p, const QList<Mt5MetaCell>& cells, int perLine, QRectF box, qreal gap,
                    const GlobalThemeExtensions& t) {
  // The "0" is just a probe: a line's height comes from the font of its runs, not from their text,
  // so one measure serves all the lines.
  const Mt5LineBox line = mt5LineBox({metaRun(QStringLiteral("0"), t)});
  // With a box 300 wide, two cells a line and a gap of 14, each cell is (300 - 14) / 2 = 143 wide
  // and the second starts at 157.
  const qreal cellWidth = (box.width() - gap * (perLine - 1)) / perLine;
  qreal y = box.top();
  for (qsizetype i = 0; i < cells.size(); i += perLine) {
    if (i > 0) y += kLineGap;
    // The second test lets the last line hold fewer than `perLine` cells.
    for (int c = 0; c < perLine && i + c < cells.size(); ++c) {
      const Mt5MetaCell& cell = cells.at(i + c);
      const qreal left = box.left() + c * (cellWidth + gap);
      QList<Mt5TextRun> right;
      // An empty value adds no run at all; an empty run would still count as a right side and cost
      // the label the 8 px kept clear before it.
      if (!cell.value.isEmpty()) right.append(metaRun(cell.value, t));
      drawMt5Line(p, y, left, left + cellWidth, {metaRun(cell.label, t)}, right);
    }
    y += line.height;
  }
  return y - box.top();
}

// Must agree with what drawMetaCells returns: three lines take three heights and two gaps. Without
// the test for zero, no lines would give a negative gap.
qreal metaCellsHeight(qsizetype lines, const GlobalThemeExtensions& t) {
  if (lines == 0) return 0;
  return lines * mt5LineBox({metaRun(QStringLiteral("0"), t)}).height + (lines - 1) * kLineGap;
}

// What both tiles start with: the side stripe and two lines of text, each with
// runs at the left and at the right end.
struct TileHead {
  QColor stripe;
  QList<Mt5TextRun> left1, right1, left2, right2;
};

// An empty time is left out rather than passed as an empty run, so symbol and side may use the
// full width of the first line.
TileHead headOf(const Mt5PositionTileLook& l) {
  QList<Mt5TextRun> time;
  if (!l.time.text.isEmpty()) time.append(l.time);
  return {l.stripe, {l.symbol, l.side}, time, {l.prices}, {l.profit}};
}

TileHead headOf(const Mt5OrderTileLook& l) {
  return {l.stripe, {l.symbol, l.side}, {l.time}, {l.volume}, {l.status}};
}

// From the top of the tile to the end of the second line.
qreal headHeight(const TileHead& h) {
  // The same steps as paintHead, in the same order. The bottom padding is not included, because
  // details or buttons may still follow.
  return kPadV + mt5LineBox(h.left1 + h.right1).height + kLineGap + mt5LineBox(h.left2 + h.right2).height;
}

// Paints the head and returns where the second line ends.
qreal paintHead(QPainter& p, const QRectF& row, const TileHead& h) {
  // The stripe uses the row's own corner while the texts are placed from 0, so `row` has to start
  // at the origin, as a widget's rect() does.
  p.fillRect(QRectF(row.left(), row.top(), kStripeWidth, row.height()), h.stripe);
  const qreal left = kStripeWidth + kPadLeft;
  const qreal right = row.width() - kPadRight;
  qreal y = kPadV;
  y += drawMt5Line(p, y, left, right, h.left1, h.right1);
  y += kLineGap;
  return y + drawMt5Line(p, y, left, right, h.left2, h.right2);
}

}  // namespace

// --- Summary row ------------------------------------------------------------

Mt5DottedSummaryRow::Mt5DottedSummaryRow(QString label, QString value, std::optional<QColor> valueColor,
                                         QWidget* parent)
    : QWidget(parent), label_(std::move(label)), value_(std::move(value)), valueColor_(valueColor) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(&AppThemeHost::instance(), &AppThemeHost::themeChanged, this, qOverload<>(&QWidget::update));
}

void Mt5DottedSummaryRow::setValue(QString value, std::optional<QColor> valueColor) {
  if (value == value_ && valueColor == valueColor_) return;
  value_ = std::move(value);
  valueColor_ = valueColor;
  update();
}

QColor Mt5DottedSummaryRow::valueColor() const {
  return valueColor_.value_or(GlobalThemeExtensions(this).textPrimary());
}

// A width of 20 gives dots at x = 2, 7, 12 and 17; a width of 4 or less gives none.
QList<QPointF> Mt5DottedSummaryRow::leaderDots(QSizeF size) {
  QList<QPointF> dots;
  for (qreal x = kDotEdge; x < size.width() - kDotEdge; x += kDotStep)
    dots.append(QPointF(x, size.height() - kDotEdge));
  return dots;
}

QSize Mt5DottedSummaryRow::sizeHint() const {
  const Mt5TextRun label{label_, {}, kSummarySize, 700};
  const Mt5TextRun value{value_, {}, kSummarySize, 800};
  const qreal height = kSummaryPadV * 2 + mt5LineBox({label, value}).height;
  // Room for both texts uncut, the clearance on each side of the leader and 24 px for the leader
  // itself.
  return QSize(qCeil(label.width() + value.width() + kLeaderClear * 2 + 24), qCeil(height));
}

// A minimum width of 0 lets a narrow page squeeze the row, since the label can be cut; the height
// is not negotiable.
QSize Mt5DottedSummaryRow::minimumSizeHint() const {
  return QSize(0, sizeHint().height());
}

void Mt5DottedSummaryRow::paintEvent(QPaintEvent*) {
  const GlobalThemeExtensions t(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Mt5TextRun label{label_, t.textPrimary(), kSummarySize, 700};
  const Mt5TextRun value{value_, valueColor(), kSummarySize, 800};
  // The value is never cut; the label gives way.
  drawMt5Line(p, kSummaryPadV, 0, width(), {label}, {value});

  // The label may have been cut, so its painted width is capped by the room it had, with the same
  // 8 px that drawMt5Line keeps clear. For a width of 300, a value of 60 and a label of 80 the
  // leader runs from 86 to 234. A label of 250 would give 238 to 234, so no leader is drawn.
  const qreal from = qMin(label.width(), qMax<qreal>(0, width() - value.width() - 8)) + kLeaderClear;
  const qreal to = width() - value.width() - kLeaderClear;
  if (to <= from) return;
  QColor dot = t.borderColor();
  // Scales the theme colour's own alpha, so a border that is already translucent becomes fainter
  // still.
  dot.setAlphaF(dot.alphaF() * 0.75);
  QPen pen(dot, kDotWidth);
  pen.setCapStyle(Qt::RoundCap);
  p.setPen(pen);
  // Dots centred on pixels: a 1.2 px dot between two pixels would fade to half.
  p.translate(qRound(from) + 0.5, kSummaryPadV + 0.5);
  // The edge, step and height are whole numbers, so the one shift above centres every dot: a start
  // of 86 puts the first at 86.5 + 2 = 88.5 across and 4.5 + 8 = 12.5 down.
  for (const QPointF& c : leaderDots(QSizeF(to - from, kLeaderHeight))) p.drawPoint(c);
}

// --- Position tile ----------------------------------------------------------

Mt5PositionTileLook Mt5PositionTileLook::of(const Mt5PositionTileInput& in, const GlobalThemeExtensions& t) {
  const ForexPosition& pos = in.position;
  Mt5PositionTileLook look;
  look.isBuy = isBuySide(pos.side);
  look.stripe = stripeFor(look.isBuy);
  look.symbol = {pos.symbol + QStringLiteral(", "), t.textPrimary(), 15, 800};
  look.side = {pos.side.toLower() + QStringLiteral(" ") + formatMt5Lots(pos.lots), sideColorFor(look.isBuy), 15, 600};

  if (in.isHistory) {
    // A closed position without a closing time falls back to its opening time.
    look.time = {formatMt5Stamp(pos.closedAt ? pos.closedAt : pos.openedAt), t.textSecondary(), 11.5, 400};
  } else {
    look.time = {QString(), t.textSecondary(), 11.5, 400};
  }

  // The exit price counts only in the history; a closed position that lacks one shows the current
  // price instead.
  const std::optional<double> shownPrice = in.isHistory && pos.exitPrice ? pos.exitPrice : pos.currentPrice;
  look.prices = {formatMt5Price(pos.entryPrice, pos.symbol, in.digits) + kArrow +
                     formatMt5Price(shownPrice, pos.symbol, in.digits),
                 t.textSecondary(), 13.5, 600};

  // A missing profit means different things: an open position shows it as 0, while in the history
  // it stays missing and gets the placeholder below.
  const std::optional<double> profit = in.isHistory ? pos.profit : std::optional(pos.profit.value_or(0));
  // Tested first, so a close under way hides the amount whatever the profit is.
  if (in.isClosing) {
    look.profit = {Mt5PositionTile::kClosingLabel, t.textTertiary(), 14.5, 800};
  } else if (!profit) {
    look.profit = {kMt5Missing, t.textSecondary(), 14.5, 800};
  } else {
    const bool gain = *profit >= 0;  // NaN counts as a loss
    look.profit = {formatMt5Money(*profit), sideColorFor(gain), 14.5, 800};
  }

  look.showGrid = in.expanded;
  // Filled line by line, so entries 0, 2 and 4 form the left column. An open position gets an
  // empty sixth cell instead of the commission, which keeps the count even: paintedHeight takes
  // half of it as the number of lines.
  look.grid = {
      {formatMt5Ticket(pos.id), QString()},
      {QStringLiteral("Open:"), formatMt5Stamp(pos.openedAt)},
      {QStringLiteral("S / L:"), formatMt5Price(pos.stopLossPrice, pos.symbol, in.digits)},
      {QStringLiteral("Swap:"), formatMt5Money(pos.swap.value_or(0))},
      {QStringLiteral("T / P:"), formatMt5Price(pos.takeProfitPrice, pos.symbol, in.digits)},
      in.isHistory ? Mt5MetaCell{QStringLiteral("Commission:"), formatMt5Money(pos.commission.value_or(0))}
                   : Mt5MetaCell{},
  };
  // One callback is enough to show the button row. retarget repeats this condition, so a change
  // here belongs there too.
  look.showButtons = in.expanded && !in.isHistory && (in.onModify || in.onClose);
  look.modifyLabel = Mt5PositionTile::kModifyLabel;
  look.closeLabel = in.isClosing ? Mt5PositionTile::kClosingLabel : Mt5PositionTile::kCloseLabel;
  look.actionsEnabled = !in.isClosing;
  return look;
}

// Whether the button row exists is settled here, once, from the first look. No later call adds or
// removes it, which is why retarget turns down inputs that would need that.
Mt5PositionTile::Mt5PositionTile(Mt5PositionTileInput input, QWidget* parent)
    : Mt5PressableRow(parent), input_(std::move(input)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  const Mt5PositionTileLook l = look();
  setOnTap(input_.onTap);
  setOnLongPress(input_.onLongPress);
  setPressEnabled(l.actionsEnabled);
  if (l.showButtons) {
    buttons_ = new QWidget(this);
    auto* row = new QHBoxLayout(buttons_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kButtonGap);
    // The leading stretch pushes the buttons to the right end.
    row->addStretch(1);
    modify_ = new QPushButton(l.modifyLabel);
    close_ = new QPushButton(l.closeLabel);
    for (QPushButton* b : {modify_, close_}) {
      b->setProperty("variant", "text");
      b->setCursor(Qt::PointingHandCursor);
      b->setEnabled(l.actionsEnabled);
      guardAgainstStrayPresses(b);
      row->addWidget(b);
    }
    modify_->setObjectName(QStringLiteral("modifyPosition"));
    close_->setObjectName(QStringLiteral("closePosition"));
    // The callback is read from input_ at the click. The test made here stays true because
    // retarget refuses to replace the input of a tile with buttons.
    if (input_.onModify) connect(modify_, &QPushButton::clicked, this, [this] { input_.onModify(); });
    if (input_.onClose) connect(close_, &QPushButton::clicked, this, [this] { input_.onClose(); });
    styleButtons();
  }
  // A repaint alone is not enough: the close button's colours are written into its style sheet as
  // fixed values, so the sheet has to be built again for the new theme.
  connect(&AppThemeHost::instance(), &AppThemeHost::themeChanged, this, [this] {
    styleButtons();
    update();
  });
}

Mt5PositionTileLook Mt5PositionTile::look() const {
  return Mt5PositionTileLook::of(input_, GlobalThemeExtensions(this));
}

void Mt5PositionTile::setPosition(ForexPosition position, bool repaint) {
  // Storing is enough, because paintEvent works the look out from input_ each time.
  input_.position = std::move(position);
  if (repaint) update();
}

bool Mt5PositionTile::retarget(Mt5PositionTileInput input) {
  const bool buttons = input.expanded && !input.isHistory && (input.onModify || input.onClose);
  // Refuses when either the current row or the new one has buttons. This comes before any change,
  // so after a false the tile is still its old self and the caller has to build another.
  if (buttons_ || buttons) return false;
  // The details add height and the history adds a time to the first line; other changes leave the
  // layout alone. It must be worked out before input_ is overwritten.
  const bool resized = input.expanded != input_.expanded || input.isHistory != input_.isHistory;
  input_ = std::move(input);
  setOnTap(input_.onTap);
  setOnLongPress(input_.onLongPress);
  setPressEnabled(!input_.isClosing);
  // Comes after input_ is replaced, since the layout will ask sizeHint, which reads it.
  if (resized) updateGeometry();
  update();
  return true;
}

// Does nothing for a tile without buttons, so the theme handler can call it for every tile. Each
// arg() fills the lowest marker left: the family takes %1 here, then weight, height and extra
// rules take %2, %3 and %4 for each button.
void Mt5PositionTile::styleButtons() {
  if (!buttons_) return;
  // Compact text buttons: the app's text-button rule, smaller and tighter.
  const QString compact = QStringLiteral(
                              "QPushButton { font-family: \"%1\"; font-size: 12px; font-weight: %2; min-height: %3px; "
                              "max-height: %3px; padding: 0px 8px; border-radius: 4px; %4 }")
                              .arg(AppFonts::family());
  modify_->setStyleSheet(compact.arg(700).arg(kButtonHeight).arg(QString()));
  // The text for %4 closes the first rule and opens a second one for the disabled state, whose
  // closing brace is the one at the end of the template. The inner colours are filled in first, so
  // their markers never mix with those of the template.
  close_->setStyleSheet(compact.arg(800)
                            .arg(kButtonHeight)
                            .arg(QStringLiteral("color: %1; } QPushButton:disabled { color: %2;")
                                     .arg(QColor::fromRgba(Mt5Colors::kSellRed).name(),
                                          GlobalThemeExtensions(this).textTertiary().name())));
}

// Ends at the last painted line, without bottom padding. sizeHint adds the button row below this
// height and placeButtons puts it there, so both rest on the same figure.
qreal Mt5PositionTile::paintedHeight(const Mt5PositionTileLook& l) const {
  const GlobalThemeExtensions t(this);
  qreal h = headHeight(headOf(l));
  // Two cells share a line, so the six cells make three lines.
  if (l.showGrid) h += kSectionGap + metaCellsHeight(l.grid.size() / 2, t);
  return h;
}

QSize Mt5PositionTile::sizeHint() const {
  const Mt5PositionTileLook l = look();
  qreal h = paintedHeight(l);
  if (l.showButtons) h += kSectionGap + kButtonHeight;
  return QSize(360, qCeil(h + kPadV));
}

QSize Mt5PositionTile::minimumSizeHint() const {
  return QSize(0, sizeHint().height());
}

void Mt5PositionTile::placeButtons() {
  if (!buttons_) return;
  // Rounded up so that the buttons never overlap the painted text by a fraction of a pixel.
  const int top = qCeil(paintedHeight(look()) + kSectionGap);
  const int left = qCeil(kStripeWidth + kPadLeft);
  // The extra 8 px match the buttons' side padding, so the text of the last one, not its box,
  // lines up with the right edge. In a tile 360 wide the row spans 16 to 354, and 354 - 8 = 346 =
  // 360 - 14.
  buttons_->setGeometry(left, top, width() - left - int(kPadRight) + 8, kButtonHeight);
}

void Mt5PositionTile::resizeEvent(QResizeEvent* event) {
  Mt5PressableRow::resizeEvent(event);
  placeButtons();
}

void Mt5PositionTile::changeEvent(QEvent* event) {
  Mt5PressableRow::changeEvent(event);
  // These changes need not resize the tile, so no resizeEvent can be relied on to place the
  // buttons again.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) placeButtons();
}

void Mt5PositionTile::paintEvent(QPaintEvent*) {
  const GlobalThemeExtensions t(this);
  const Mt5PositionTileLook l = Mt5PositionTileLook::of(input_, t);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal y = paintHead(p, rect(), headOf(l));
  if (l.showGrid) {
    const qreal left = kStripeWidth + kPadLeft;
    // The box height of 0 is harmless: drawMetaCells uses just the top, the left and the width.
    drawMetaCells(p, l.grid, 2, QRectF(left, y + kSectionGap, width() - kPadRight - left, 0), kCellGap, t);
  }
}

// --- Order tile -------------------------------------------------------------

Mt5OrderTileLook Mt5OrderTileLook::of(const Mt5OrderTileInput& in, const GlobalThemeExtensions& t) {
  const ForexOrder& o = in.order;
  Mt5OrderTileLook look;
  look.isBuy = isBuySide(o.side);
  look.stripe = stripeFor(look.isBuy);
  look.symbol = {o.symbol + QStringLiteral(", "), t.textPrimary(), 15, 800};
  look.side = {o.side.toLower(), sideColorFor(look.isBuy), 15, 600};

  // The first time present wins: closing, then opening, then creation.
  const std::optional<QDateTime> when = o.closeTime ? o.closeTime : o.openedAt ? o.openedAt : o.createdAt;
  look.time = {formatMt5Stamp(when), t.textSecondary(), 11.5, 400};

  if (o.type.toUpper() == u"MARKET") {
    look.priceText = QStringLiteral("at market");
  } else {
    // Takes the first price present in this order; with none, the formatter gets an empty
    // optional.
    const std::optional<double> price = o.entryPrice ? o.entryPrice : o.price ? o.price : o.averagePrice;
    look.priceText = QStringLiteral("at ") + formatMt5Price(price, o.symbol, in.digits);
  }
  const QString lots = formatMt5Lots(o.lots);
  look.volume = {lots + QStringLiteral(" / ") + lots + QStringLiteral(" ") + look.priceText, t.textSecondary(), 13.5,
                 600};

  const QString status = o.status.toUpper();
  // The status is in upper case by now, so "closed" matches as well and reads FILLED; other states
  // get the shared badge text.
  look.status = {status == u"CLOSED" ? QStringLiteral("FILLED") : statusBadgeText(status), t.textSecondary(), 12, 700};

  look.showBlock = in.expanded;
  look.block = {
      {formatMt5Ticket(o.id), QString()},
      {QStringLiteral("S / L:"), formatMt5Price(o.stopLossPrice, o.symbol, in.digits)},
      {QStringLiteral("T / P:"), formatMt5Price(o.takeProfitPrice, o.symbol, in.digits)},
  };
  return look;
}

Mt5OrderHistoryTile::Mt5OrderHistoryTile(Mt5OrderTileInput input, QWidget* parent)
    : Mt5PressableRow(parent), input_(std::move(input)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setOnTap(input_.onTap);
  // A plain repaint is enough for a new theme here, as this tile has no child buttons with colours
  // of their own.
  connect(&AppThemeHost::instance(), &AppThemeHost::themeChanged, this, qOverload<>(&QWidget::update));
}

Mt5OrderTileLook Mt5OrderHistoryTile::look() const {
  return Mt5OrderTileLook::of(input_, GlobalThemeExtensions(this));
}

QSize Mt5OrderHistoryTile::sizeHint() const {
  const GlobalThemeExtensions t(this);
  const Mt5OrderTileLook l = look();
  qreal h = headHeight(headOf(l)) + kPadV;
  // The block has one cell a line, so its size is the number of lines, unlike the position tile's
  // grid.
  if (l.showBlock) h += kSectionGap + metaCellsHeight(l.block.size(), t);
  return QSize(360, qCeil(h));
}

QSize Mt5OrderHistoryTile::minimumSizeHint() const {
  return QSize(0, sizeHint().height());
}

void Mt5OrderHistoryTile::paintEvent(QPaintEvent*) {
  const GlobalThemeExtensions t(this);
  const Mt5OrderTileLook l = Mt5OrderTileLook::of(input_, t);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal y = paintHead(p, rect(), headOf(l));
  if (l.showBlock) {
    const qreal left = kStripeWidth + kPadLeft;
    // Keeps label and value close together on a wide tile: at 360 the room is 330.5 and the block
    // takes 210. At 200 just 170.5 is left, and the block shrinks to that.
    const qreal blockWidth = qMin<qreal>(kBlockWidth, width() - kPadRight - left);
    drawMetaCells(p, l.block, 1, QRectF(left, y + kSectionGap, blockWidth, 0), 0, t);
  }
}

}  // namespace qv

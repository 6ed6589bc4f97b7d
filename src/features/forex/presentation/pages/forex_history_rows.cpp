/*
 * Draws the rows, tab strip and choice sheets of a trading history. Each row tile turns its data
 * into a look of texts and colours, then sizeHint measures that look and paintEvent draws it; the
 * two must agree on fonts and gaps or text is clipped. The tab strip reports a click by signal and
 * leaves the switch to its owner. The sheets build their rows through one shared helper, and a tap
 * on a row ends the enclosing BottomSheet with the chosen value in a std::any.
 */
#include "features/forex/presentation/pages/forex_history_rows.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/global_theme_extensions.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/qv_icons.h"
#include "core/widgets/themed_label.h"
#include "features/forex/presentation/utils/mt5_formatters.h"
#include "features/forex/presentation/widgets/trade/mt5_trade_rows.h"

namespace qv {

namespace {

// Both tiles use the stripe, padding and gap values, in sizeHint as well as in paintEvent, so a
// change here moves the measured height and the drawing together.
constexpr qreal kHistoryStripe = 3.5;
constexpr qreal kHistoryPadLeft = 12;
constexpr qreal kHistoryPadRight = 12;
constexpr qreal kHistoryPadV = 9;
constexpr qreal kHistoryLineGap = 3;
constexpr qreal kLedgerChipPadH = 6;
constexpr qreal kLedgerChipPadV = 2;
constexpr qreal kLedgerChevron = 16;
constexpr int kHistorySheetRowHeight = 48;
const QColor kHistoryBlue = QColor::fromRgba(Mt5Colors::kBuyBlue);

// Used both to measure the chip and to draw it. The letter spacing widens the text, so measuring
// with another font would give a box that does not fit.
QFont ledgerChipFont() {
  QFont font(AppFonts::family());
  font.setPixelSize(10);
  font.setWeight(QFont::ExtraBold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
  return font;
}

// Expects the text already in capitals, as it will be drawn. Text 40 wide and 12 high gives a chip
// of 52 by 16.
QSizeF ledgerChipSize(const QString& text) {
  const QFontMetricsF metrics(ledgerChipFont());
  return QSizeF(metrics.horizontalAdvance(text) + 2 * kLedgerChipPadH, metrics.height() + 2 * kLedgerChipPadV);
}

// A line across a sheet in the theme's border colour.
class HistorySheetLine : public QWidget {
 public:
  HistorySheetLine() { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), GlobalThemeExtensions(this).borderColor()); }
};

// The check at the end of the chosen row.
class HistorySheetCheck : public QWidget {
 public:
  HistorySheetCheck() { setFixedSize(20, 20); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QvIcons::paint(p, QRectF(0, 0, 20, 20), QStringLiteral("check"), kHistoryBlue);
  }
};

// Does nothing when the widget is not inside a BottomSheet. The receiver has to unpack the exact
// type put in: QString from the symbol sheet, HistoryPeriod from the period sheet.
void completeHistorySheet(QWidget* inside, std::any value) {
  if (auto* sheet = BottomSheet::containing(inside)) sheet->complete(std::move(value));
}

// One choice of a sheet: its text, in blue with a check when chosen.
Mt5PressableRow* historySheetRow(const QString& text, bool chosen, int weightChosen, int weightOther,
                                 std::function<void()> onTap) {
  // Made without a parent; the caller's layout takes it over, so the row has to be added to one.
  auto* row = new Mt5PressableRow;
  row->setFixedHeight(kHistorySheetRowHeight);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(20, 0, 20, 0);
  // Captures by value, because the style function can run after this function has returned.
  auto* label = new ThemedLabel(text, [chosen, weightChosen, weightOther](const GlobalThemeExtensions& t) {
    return AppFonts::inter(chosen ? kHistoryBlue : t.textPrimary(), chosen ? weightChosen : weightOther, 15);
  });
  // Qt's automatic format would read a text that looks like markup as rich text.
  label->setTextFormat(Qt::PlainText);
  line->addWidget(label, 1);
  if (chosen) line->addWidget(new HistorySheetCheck);
  row->setOnTap(std::move(onTap));
  return row;
}

}  // namespace

// --- Closed deal ---------------------------------------------------------------

ClosedDealLook ClosedDealLook::of(const ForexPosition& p, std::optional<int> digits, const GlobalThemeExtensions& t) {
  ClosedDealLook look;
  const bool buy = p.isBuy();
  look.stripe = QColor::fromRgba(buy ? Mt5Colors::kBuyBlue : Mt5Colors::kSellOrange);
  // The trailing comma and space join this run to the side drawn right after it: "EURUSD, sell,
  // out".
  look.symbol = {p.symbol + QStringLiteral(", "), t.textPrimary(), 15, 800};
  // The closing deal goes the other way.
  look.side = {buy ? QStringLiteral("sell, out") : QStringLiteral("buy, out"),
               QColor::fromRgba(buy ? Mt5Colors::kSellRed : Mt5Colors::kBuyBlue), 15, 600};
  // A position without a closing time shows its opening time.
  look.time = {formatMt5Stamp(p.closedAt ? p.closedAt : p.openedAt), t.textSecondary(), 11.5, 400};
  // Tries the exit price, then the current one, then the entry price, so a deal without an exit
  // price still shows a figure if one of the others is there.
  const std::optional<double> price = p.exitPrice ? p.exitPrice : p.currentPrice ? p.currentPrice : p.entryPrice;
  look.volume = {formatMt5Lots(p.lots) + QStringLiteral(" at ") + formatMt5Price(price, p.symbol, digits),
                 t.textSecondary(), 13.5, 600};
  // The figure the history worked out, in the account's currency; "–" without one.
  if (p.profit) {
    const double profit = *p.profit;
    look.profit = {formatMt5Money(profit), QColor::fromRgba(profit >= 0 ? Mt5Colors::kBuyBlue : Mt5Colors::kSellRed),
                   15, 700};
  } else {
    look.profit = {kMt5Missing, t.textSecondary(), 15, 700};
  }
  return look;
}

ClosedDealTile::ClosedDealTile(ForexPosition position, std::optional<int> digits, QWidget* parent)
    : QWidget(parent), position_(std::move(position)), digits_(digits) {
  // The width stretches with the list; Fixed holds the height to what sizeHint returns.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Colours are looked up while painting, so a repaint is enough after a theme change.
  connect(&AppThemeHost::instance(), &AppThemeHost::themeChanged, this, qOverload<>(&QWidget::update));
}

// Built anew on each call from the position and the widget's theme, so there is no stored look to
// refresh.
ClosedDealLook ClosedDealTile::look() const {
  return ClosedDealLook::of(position_, digits_, GlobalThemeExtensions(this));
}

QSize ClosedDealTile::sizeHint() const {
  const ClosedDealLook l = look();
  const qreal top = mt5LineBox({l.symbol, l.side, l.time}).height;
  const qreal bottom = mt5LineBox({l.volume, l.profit}).height;
  // Rounded up so that a fraction of a pixel does not cut the last line. Lines of 18 and 16 give
  // 18 + 3 + 16 + 18 = 55.
  return QSize(360, qCeil(top + kHistoryLineGap + bottom + 2 * kHistoryPadV));
}

void ClosedDealTile::paintEvent(QPaintEvent*) {
  const ClosedDealLook l = look();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(QRectF(0, 0, kHistoryStripe, height()), l.stripe);
  const qreal left = kHistoryStripe + kHistoryPadLeft;
  const qreal right = width() - kHistoryPadRight;
  // The returned height of the first line places the second one, with the same padding and gap
  // that sizeHint adds up.
  const qreal first = drawMt5Line(p, kHistoryPadV, left, right, {l.symbol, l.side}, {l.time});
  drawMt5Line(p, kHistoryPadV + first + kHistoryLineGap, left, right, {l.volume}, {l.profit});
}

// --- Ledger row ----------------------------------------------------------------

LedgerDealTile::LedgerDealTile(Json row, std::function<void()> onTap, QWidget* parent)
    : Mt5PressableRow(parent), row_(std::move(row)), look_(ForexLedgerRowLook::of(row_)) {
  // look_ is worked out from the member row_, as the parameter has been moved from by then. This
  // relies on the header declaring row_ before look_.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setOnTap(std::move(onTap));
  connect(&AppThemeHost::instance(), &AppThemeHost::themeChanged, this, qOverload<>(&QWidget::update));
}

// Replaces the row and its look; the tap handler given to the constructor stays in place. An equal
// row returns early and costs neither layout nor repaint.
void LedgerDealTile::setRow(Json row) {
  if (row == row_) return;
  row_ = std::move(row);
  look_ = ForexLedgerRowLook::of(row_);
  // Makes the layout ask sizeHint again, since other texts may need another height; update alone
  // would just repaint.
  updateGeometry();
  update();
}

QSize LedgerDealTile::sizeHint() const {
  const qreal chip = ledgerChipSize(look_.label.toUpper()).height();
  const qreal top = std::max(chip, mt5LineBox({{look_.status, Qt::black, 11.5, 700}}).height);
  // Only the height is read, so black is a filler colour and an empty run with the amount's font
  // stands in for the amount.
  const qreal bottom = mt5LineBox({{look_.description, Qt::black, 13.5, 500}, {QString(), Qt::black, 14, 800}}).height;
  // The extra 2 is the one paintEvent adds above its second line. Lines of 16 and 17 give 16 + 3 +
  // 2 + 17 + 18 = 56.
  return QSize(360, qCeil(top + kHistoryLineGap + 2 + bottom + 2 * kHistoryPadV));
}

void LedgerDealTile::paintEvent(QPaintEvent*) {
  const GlobalThemeExtensions t(this);
  const QColor kind = QColor::fromRgba(look_.color);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(QRectF(0, 0, kHistoryStripe, height()), kind);
  const qreal left = kHistoryStripe + kHistoryPadLeft;
  const qreal right = width() - kHistoryPadRight;

  // The kind's chip, then the status; the time at the right.
  const QString chipText = look_.label.toUpper();
  const QSizeF chip = ledgerChipSize(chipText);
  const Mt5TextRun status{look_.status, t.textSecondary(), 11.5, 700};
  const Mt5TextRun stamp{formatMt5Stamp(look_.time), t.textSecondary(), 11.5, 400};
  const qreal lineHeight = mt5LineBox({status, stamp}).height;
  // Chip and text are each centred in the taller of the two: with a chip of 16 and text of 14, the
  // chip starts at 9 and the text at 10.
  const qreal firstHeight = std::max(chip.height(), lineHeight);
  QColor tint = kind;
  tint.setAlphaF(0.14f);
  const QRectF chipBox(left, kHistoryPadV + (firstHeight - chip.height()) / 2, chip.width(), chip.height());
  // Keeps an outline off the tint. The pen must be set again before drawText, which draws with it.
  p.setPen(Qt::NoPen);
  p.setBrush(tint);
  p.drawRoundedRect(chipBox, 4, 4);
  p.setFont(ledgerChipFont());
  p.setPen(kind);
  p.drawText(chipBox, Qt::AlignCenter, chipText);
  drawMt5Line(p, kHistoryPadV + (firstHeight - lineHeight) / 2, chipBox.right() + 8, right, {status}, {stamp});

  // The description; the signed amount and a chevron at the right.
  const qreal second = kHistoryPadV + firstHeight + kHistoryLineGap + 2;
  const Mt5TextRun description{look_.description, t.textPrimary(), 13.5, 500};
  const Mt5TextRun amount{look_.listAmount(), QColor::fromRgba(look_.listAmountColor()), 14, 800};
  // Ends the amount short of the chevron: at a width of 360 the right edge is 348, the amount
  // stops at 330 and the chevron fills 332 to 348.
  const qreal secondHeight = drawMt5Line(p, second, left, right - kLedgerChevron - 2, {description}, {amount});
  QvIcons::paint(
      p, QRectF(right - kLedgerChevron, second + (secondHeight - kLedgerChevron) / 2, kLedgerChevron, kLedgerChevron),
      QStringLiteral("chevron_right"), t.textSecondary());
}

// --- Tab bar -------------------------------------------------------------------

HistoryTabBar::HistoryTabBar(QWidget* parent) : QWidget(parent) {
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  connect(&AppThemeHost::instance(), &AppThemeHost::themeChanged, this, qOverload<>(&QWidget::update));
}

// A label's place in this list is the index used by setCurrentIndex, tabRect and tabClicked, so
// reordering the labels changes what each index means.
const QStringList& HistoryTabBar::labels() {
  static const QStringList labels{QStringLiteral("POSITIONS"), QStringLiteral("ORDERS"), QStringLiteral("DEALS"),
                                  QStringLiteral("FUNDS")};
  return labels;
}

// Ignores an index out of range, which keeps current_ valid for paintEvent, and emits no signal.
void HistoryTabBar::setCurrentIndex(int index) {
  if (index == current_ || index < 0 || index >= labels().size()) return;
  current_ = index;
  update();
}

// Both edges are computed from the full width, so rounding leaves no gap or overlap. A width of
// 363 gives edges at 0, 90, 181, 272 and 363.
QRect HistoryTabBar::tabRect(int index) const {
  const int count = static_cast<int>(labels().size());
  const int left = width() * index / count;
  const int right = width() * (index + 1) / count;
  return QRect(left, 0, right - left, height());
}

// The place of the release decides, not that of the press; a release off the bar emits nothing.
// current_ is left alone, so the receiver has to call setCurrentIndex to move the indicator.
void HistoryTabBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  for (int i = 0; i < labels().size(); ++i) {
    if (tabRect(i).contains(event->position().toPoint())) {
      emit tabClicked(i);
      return;
    }
  }
}

void HistoryTabBar::paintEvent(QPaintEvent*) {
  const GlobalThemeExtensions t(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < labels().size(); ++i) {
    const QRect box = tabRect(i);
    const TextStyle style = AppFonts::inter(i == current_ ? t.textPrimary() : t.textSecondary(), 700, 12.5, 0.3);
    p.setFont(style.font());
    p.setPen(style.color);
    p.drawText(box, Qt::AlignCenter, labels()[i]);
  }
  // Drawn before the indicator, which then covers the divider under the chosen tab.
  p.fillRect(QRectF(0, height() - 1, width(), 1), t.dividerColor());
  const QRect chosen = tabRect(current_);
  p.fillRect(QRectF(chosen.left(), height() - kIndicator, chosen.width(), kIndicator), kHistoryBlue);
}

// --- Sheets --------------------------------------------------------------------

HistorySymbolSheet::HistorySymbolSheet(const QStringList& symbols, const std::optional<QString>& current,
                                       QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 4, 0, 12);
  column->setSpacing(0);
  // texts_ and rows_ grow in step, so an index into one fits the other.
  texts_.append(QStringLiteral("All symbols"));
  rows_.append(historySheetRow(texts_[0], !current, 800, 600, [this] { completeHistorySheet(this, QString()); }));
  if (!current) checked_ = 0;
  column->addWidget(rows_[0]);
  column->addWidget(new HistorySheetLine);
  for (const QString& symbol : symbols) {
    // An empty optional equals no symbol, so this row is not checked along with "All symbols". A
    // current symbol missing from the list leaves checked_ at -1.
    const bool chosen = current == symbol;
    // Read before the append, so the size is the index the new row will get.
    if (chosen) checked_ = static_cast<int>(rows_.size());
    texts_.append(symbol);
    // The symbol is captured by value because the list it comes from may be gone when the row is
    // tapped.
    rows_.append(historySheetRow(symbol, chosen, 800, 600, [this, symbol] { completeHistorySheet(this, symbol); }));
    column->addWidget(rows_.last());
  }
}

QStringList HistorySymbolSheet::rowTexts() const {
  return texts_;
}

// Rows follow the order of historyPeriods(), and checked_ stays -1 if the current period is not
// among them.
HistoryPeriodSheet::HistoryPeriodSheet(HistoryPeriod current, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 4, 0, 12);
  column->setSpacing(0);
  auto* title =
      new ThemedLabel(kTitle, [](const GlobalThemeExtensions& t) { return AppFonts::inter(t.textPrimary(), 800, 16); });
  title->setContentsMargins(20, 8, 20, 12);
  column->addWidget(title);
  column->addWidget(new HistorySheetLine);
  for (const HistoryPeriod period : historyPeriods()) {
    const bool chosen = period == current;
    if (chosen) checked_ = static_cast<int>(rows_.size());
    rows_.append(historySheetRow(historyPeriodLabel(period), chosen, 800, 600,
                                 [this, period] { completeHistorySheet(this, period); }));
    column->addWidget(rows_.last());
  }
}

}  // namespace qv

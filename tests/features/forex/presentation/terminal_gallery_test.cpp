/*
 * Draws sample price texts and trade rows on two pages, once per theme, and saves each page as a
 * capture. The blocks test applies the theme first, then builds a sheet, puts it in a Page and
 * hands that to saveScreen. Builders return widgets without a parent, and the layout they are
 * added to takes ownership. The check is that the capture file exists; pixels are not compared.
 * The theme host is shared by the process, so the light theme is put back at the end.
 */
#include "features/forex/presentation/terminal_gallery_test.h"

#include <QGridLayout>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/app_themes.h"
#include "core/theme/global_theme_extensions.h"
#include "core/widgets/themed_label.h"
#include "features/forex/presentation/widgets/trade/mt5_price_text.h"
#include "features/forex/presentation/widgets/trade/mt5_trade_rows.h"
#include "features/forex/presentation/widgets/trade/section_band.h"
#include "support/test_support.h"

using namespace qv;

namespace {

// fromRgba keeps the alpha byte, which the plain QColor(QRgb) constructor would ignore.
const QColor kGalleryBlue = QColor::fromRgba(Mt5Colors::kBuyBlue);
const QColor kGalleryRed = QColor::fromRgba(Mt5Colors::kSellRed);

QDateTime at(int day, int hour, int minute) {
  return QDateTime(QDate(2026, 12, day), QTime(hour, minute, 12), Qt::LocalTime);
}

// A painted page background, so the captures show the theme behind the rows.
class Page : public QWidget {
 public:
  Page() { setAutoFillBackground(true); }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), GlobalThemeExtensions(this).background()); }
};

// A coloured panel holding a white price, as the one-click bar shows it.
QWidget* panel(QColor fill, std::optional<double> price, int digits) {
  auto* box = new QWidget;
  // A plain QWidget paints its palette's Window colour only with this flag on; without it the
  // white price would lose its coloured ground.
  box->setAutoFillBackground(true);
  QPalette palette = box->palette();
  palette.setColor(QPalette::Window, fill);
  box->setPalette(palette);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(8, 4, 8, 6);
  column->addWidget(new Mt5PriceText(price, digits, Qt::white, Mt5PriceSizes::oneClickBar()));
  return box;
}

QWidget* priceSheet() {
  struct Cut {
    double price;
    int digits;
  };
  // Covers 0 to 8 digits, a whole number, a value below one and zero.
  const QList<Cut> cuts = {{1.23456, 5}, {151.234, 3}, {2345.67, 2}, {1234, 0}, {0.9, 1}, {0.00012345, 8}, {0, 5}};
  auto* sheet = new QWidget;
  auto* grid = new QGridLayout(sheet);
  grid->setContentsMargins(16, 12, 16, 12);
  grid->setHorizontalSpacing(18);
  grid->setVerticalSpacing(8);
  const QStringList heads = {"price / digits", "quotes row", "order ticket", "one-click bar"};
  for (int c = 0; c < heads.size(); ++c) {
    auto* head = new ThemedLabel(heads[c], &GlobalThemeExtensions::labelS);
    grid->addWidget(head, 0, c, c == 0 ? Qt::AlignLeft : Qt::AlignRight);
  }
  int row = 1;
  for (const Cut& cut : cuts) {
    // Nine significant digits in 'g' format keep the inputs readable: 0.00012345 stays decimal and
    // gives "0.00012345 / 8".
    grid->addWidget(new ThemedLabel(QStringLiteral("%1 / %2").arg(cut.price, 0, 'g', 9).arg(cut.digits),
                                    &GlobalThemeExtensions::bodyM),
                    row, 0);
    // Odd rows are blue, red, blue across the three sizes and even rows the reverse, so each size
    // is drawn in both colours.
    const bool up = row % 2 == 1;
    grid->addWidget(
        new Mt5PriceText(cut.price, cut.digits, up ? kGalleryBlue : kGalleryRed, Mt5PriceSizes::quotesRow()), row, 1);
    grid->addWidget(
        new Mt5PriceText(cut.price, cut.digits, up ? kGalleryRed : kGalleryBlue, Mt5PriceSizes::orderTicket()), row, 2);
    grid->addWidget(panel(up ? kGalleryBlue : kGalleryRed, cut.price, cut.digits), row, 3);
    ++row;
  }
  grid->setColumnStretch(0, 1);
  return sheet;
}

ForexPosition position(const QString& id, const QString& symbol, const QString& side, double lots, double entry,
                       double current) {
  ForexPosition p;
  p.id = id;
  p.symbol = symbol;
  p.side = side;
  p.lots = lots;
  p.entryPrice = entry;
  p.currentPrice = current;
  p.openedAt = at(15, 9, 41);
  return p;
}

// A price also sets a stop 0.005 below it, so 1.0795 gives 1.0745; without a price the stop stays
// empty too.
ForexOrder order(const QString& id, const QString& type, const QString& side, const QString& status,
                 std::optional<double> price) {
  ForexOrder o;
  o.id = id;
  o.symbol = QStringLiteral("EURUSD");
  o.type = type;
  o.side = side;
  o.lots = 0.25;
  o.price = price;
  o.status = status;
  o.createdAt = at(14, 16, 5);
  o.stopLossPrice = price ? std::optional<double>(*price - 0.005) : std::nullopt;
  return o;
}

QWidget* divider() {
  auto* line = new QWidget;
  line->setFixedHeight(1);
  line->setAutoFillBackground(true);
  // paintDividers finds the lines by this name, so the two strings must stay equal.
  line->setObjectName(QStringLiteral("rowDivider"));
  return line;
}

QWidget* rowSheet() {
  auto* sheet = new QWidget;
  auto* column = new QVBoxLayout(sheet);
  column->setContentsMargins(0, 0, 0, 12);
  column->setSpacing(0);

  auto* summary = new QWidget;
  auto* figures = new QVBoxLayout(summary);
  figures->setContentsMargins(16, 8, 16, 8);
  figures->setSpacing(0);
  figures->addWidget(new Mt5DottedSummaryRow("Balance:", "10 250.00"));
  figures->addWidget(new Mt5DottedSummaryRow("Equity:", "10 262.45"));
  figures->addWidget(new Mt5DottedSummaryRow("Margin:", "216.90"));
  // These are fixed strings that have to agree by hand: 10 262.45 - 216.90 = 10 045.55, and 10
  // 262.45 / 216.90 is 4 731.42 %.
  figures->addWidget(new Mt5DottedSummaryRow("Free margin:", "10 045.55"));
  figures->addWidget(new Mt5DottedSummaryRow("Margin level (%):", "4 731.42"));
  figures->addWidget(new Mt5DottedSummaryRow("Profit:", "-37.55", kGalleryRed));
  column->addWidget(summary);

  column->addWidget(new SectionBand("Positions", [] {}));
  // Profits are typed in, not computed, so change them with the prices. With 100 000 units a lot,
  // 0.00162 * 0.1 lots gives 16.20 here.
  ForexPosition buy = position("7f3a91", "EURUSD", "BUY", 0.1, 1.0845, 1.08612);
  buy.profit = 16.2;
  ForexPosition sell = position("7f3a92", "XAUUSD", "SELL", 0.05, 2031.45, 2038.9);
  sell.profit = -37.25;
  sell.stopLossPrice = 2045.0;
  sell.swap = -1.2;
  // A move of -0.025 on 0.2 lots is -500 yen, which divided by 150.087 gives -3.33.
  ForexPosition closing = position("7f3a93", "USDJPY", "BUY", 0.2, 150.112, 150.087);
  closing.profit = -3.33;
  ForexPosition closed = position("7f3a80", "GBPUSD", "SELL", 1.0, 1.2731, 1.2702);
  closed.exitPrice = 1.2702;
  closed.profit = 290;
  closed.commission = -7;
  closed.takeProfitPrice = 1.27;
  closed.status = "CLOSED";
  closed.closedAt = at(14, 22, 17);
  column->addWidget(new Mt5PositionTile({.position = buy, .onTap = [] {}, .digits = 5}));
  column->addWidget(divider());
  // Designated initializers must follow the order in which the fields are declared; fields left
  // out keep their defaults.
  column->addWidget(new Mt5PositionTile(
      {.position = sell, .expanded = true, .onTap = [] {}, .digits = 2, .onModify = [] {}, .onClose = [] {}}));
  column->addWidget(divider());
  column->addWidget(new Mt5PositionTile(
      {.position = closing, .expanded = true, .digits = 3, .isClosing = true, .onModify = [] {}, .onClose = [] {}}));
  column->addWidget(divider());
  column->addWidget(new Mt5PositionTile({.position = closed, .expanded = true, .digits = 5, .isHistory = true}));

  column->addWidget(new SectionBand("Orders"));
  // The lambda is called on the spot, so the entry price and close time can be added to the order
  // inside the initializer.
  column->addWidget(new Mt5OrderHistoryTile({.order =
                                                 [] {
                                                   ForexOrder o =
                                                       order("9c01", "MARKET", "BUY", "closed", std::nullopt);
                                                   o.entryPrice = 1.08512;
                                                   o.closeTime = at(15, 10, 2);
                                                   return o;
                                                 }(),
                                             .expanded = true,
                                             .digits = 5}));
  column->addWidget(divider());
  // A pending order with neither price nor stop, left collapsed, shows the row with its optional
  // values empty.
  column->addWidget(new Mt5OrderHistoryTile({.order = order("9c02", "LIMIT", "SELL", "pending", std::nullopt)}));
  column->addWidget(divider());
  column->addWidget(
      new Mt5OrderHistoryTile({.order = order("9c03", "LIMIT", "BUY", "pending", 1.0795), .expanded = true}));
  // Takes up spare height so the rows stay packed at the top.
  column->addStretch(1);
  return sheet;
}

// Copies the theme's divider colour into each line's palette. Call it once the rows are under root
// and the theme is applied; a later theme change needs another call.
void paintDividers(QWidget* root) {
  for (QWidget* line : root->findChildren<QWidget*>(QStringLiteral("rowDivider"))) {
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, GlobalThemeExtensions(line).dividerColor());
    line->setPalette(palette);
  }
}

}  // namespace

void TerminalGalleryTest::cleanupTestCase() {
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

void TerminalGalleryTest::blocks_data() {
  QTest::addColumn<bool>("dark");
  QTest::newRow("light") << false;
  QTest::newRow("dark") << true;
}

void TerminalGalleryTest::blocks() {
  QFETCH(bool, dark);
  QVERIFY(AppFonts::ensureLoaded());
  // Must come before the sheets are built, since paintDividers copies the colour of the theme in
  // force.
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");

  Page prices;
  auto* pricesColumn = new QVBoxLayout(&prices);
  pricesColumn->setContentsMargins(0, 0, 0, 0);
  pricesColumn->addWidget(priceSheet());
  // The width is fixed and the height follows the content, so added rows make the capture taller
  // instead of squeezing it.
  prices.resize(640, prices.sizeHint().height());
  // The theme in the name keeps the dark run from overwriting the light capture. A failed QVERIFY
  // returns at once, so the rows page is then not drawn.
  QVERIFY(QFileInfo::exists(test::saveScreen(&prices, "mt5_price_text_" + theme)));

  Page rows;
  auto* rowsColumn = new QVBoxLayout(&rows);
  rowsColumn->setContentsMargins(0, 0, 0, 0);
  rowsColumn->addWidget(rowSheet());
  paintDividers(&rows);
  rows.resize(440, rows.sizeHint().height());
  QVERIFY(QFileInfo::exists(test::saveScreen(&rows, "mt5_trade_rows_" + theme)));
}

#include "features/forex/presentation/mt5_trade_rows_test.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QStyleHints>
#include <QTest>

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/app_themes.h"
#include "core/theme/global_theme_extensions.h"
#include "core/theme/tabular_figures.h"
#include "features/forex/presentation/widgets/trade/mt5_trade_rows.h"
#include "features/forex/presentation/widgets/trade/section_band.h"

using namespace qv;

namespace {

const QColor kBlue = QColor::fromRgba(0xFF1A73E8);
const QColor kOrange = QColor::fromRgba(0xFFD97724);
const QColor kRed = QColor::fromRgba(0xFFD93025);

GlobalThemeExtensions lightTheme() {
  static const AppTheme theme = AppThemes::lightTheme();
  return GlobalThemeExtensions(theme, 1000);
}

ForexPosition position(const QString& side = QStringLiteral("BUY")) {
  ForexPosition p;
  p.id = QStringLiteral("1a2b3c");
  p.symbol = QStringLiteral("EURUSD");
  p.side = side;
  p.lots = 0.1;
  p.entryPrice = 1.0845;
  p.currentPrice = 1.08612;
  p.openedAt = QDateTime(QDate(2026, 12, 15), QTime(9, 30), Qt::UTC);
  return p;
}

Mt5PositionTileLook lookOf(const Mt5PositionTileInput& input) {
  return Mt5PositionTileLook::of(input, lightTheme());
}

}  // namespace

void Mt5TradeRowsTest::initTestCase() {
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

void Mt5TradeRowsTest::leaderDots_data() {
  QTest::addColumn<QSizeF>("size");
  QTest::addColumn<QList<qreal>>("xs");
  QTest::newRow("20 wide") << QSizeF(20, 10) << QList<qreal>{2, 7, 12, 17};
  QTest::newRow("19 wide: 17 is not below 17") << QSizeF(19, 10) << QList<qreal>{2, 7, 12};
  QTest::newRow("4 wide") << QSizeF(4, 10) << QList<qreal>{};
  QTest::newRow("5 wide") << QSizeF(5, 10) << QList<qreal>{2};
}

void Mt5TradeRowsTest::leaderDots() {
  QFETCH(QSizeF, size);
  QFETCH(QList<qreal>, xs);
  const QList<QPointF> dots = Mt5DottedSummaryRow::leaderDots(size);
  QList<qreal> got;
  for (const QPointF& dot : dots) {
    got.append(dot.x());
    QCOMPARE(dot.y(), size.height() - 2);
  }
  QCOMPARE(got, xs);
}

void Mt5TradeRowsTest::summaryValueColour() {
  Mt5DottedSummaryRow plain(QStringLiteral("Balance"), QStringLiteral("10 250.00"));
  QCOMPARE(plain.valueColor(), GlobalThemeExtensions(&plain).textPrimary());
  Mt5DottedSummaryRow loss(QStringLiteral("Profit"), QStringLiteral("-12.40"), kRed);
  QCOMPARE(loss.valueColor(), kRed);
  loss.setValue(QStringLiteral("3.10"));
  QCOMPARE(loss.valueColor(), GlobalThemeExtensions(&loss).textPrimary());
}

void Mt5TradeRowsTest::positionSides_data() {
  QTest::addColumn<QString>("side");
  QTest::addColumn<QColor>("stripe");
  QTest::addColumn<QColor>("sideColor");
  QTest::addColumn<QString>("sideText");
  QTest::newRow("BUY") << "BUY" << kBlue << kBlue << "buy 0.10";
  QTest::newRow("buy in lower case") << "buy" << kBlue << kBlue << "buy 0.10";
  QTest::newRow("SELL") << "SELL" << kOrange << kRed << "sell 0.10";
  QTest::newRow("HOLD is drawn as a sell") << "HOLD" << kOrange << kRed << "hold 0.10";
}

void Mt5TradeRowsTest::positionSides() {
  QFETCH(QString, side);
  QFETCH(QColor, stripe);
  QFETCH(QColor, sideColor);
  QFETCH(QString, sideText);
  const Mt5PositionTileLook look = lookOf({.position = position(side)});
  QCOMPARE(look.stripe, stripe);
  QCOMPARE(look.side.color, sideColor);
  QCOMPARE(look.side.text, sideText);
}

void Mt5TradeRowsTest::positionTexts() {
  ForexPosition p = position();
  p.profit = -12.5;
  p.stopLossPrice = 1.08;
  p.swap = -0.35;
  Mt5PositionTileLook open = lookOf({.position = p, .expanded = true, .digits = 5});
  QCOMPARE(open.symbol.text, QStringLiteral("EURUSD, "));
  QCOMPARE(open.symbol.weight, 800);
  QCOMPARE(open.prices.text, QStringLiteral("1.08450 \u2192 1.08612"));
  QCOMPARE(open.profit.text, QStringLiteral("-12.50"));
  QCOMPARE(open.profit.color, kRed);
  QVERIFY(open.time.text.isEmpty());  // open positions show no time
  QCOMPARE(open.grid.size(), 6);
  QCOMPARE(open.grid[0], (Mt5MetaCell{QStringLiteral("#1715004"), QString()}));
  QCOMPARE(open.grid[2], (Mt5MetaCell{QStringLiteral("S / L:"), QStringLiteral("1.08000")}));
  QCOMPARE(open.grid[3], (Mt5MetaCell{QStringLiteral("Swap:"), QStringLiteral("-0.35")}));
  QCOMPARE(open.grid[4], (Mt5MetaCell{QStringLiteral("T / P:"), QStringLiteral("\u2013")}));
  QCOMPARE(open.grid[5], Mt5MetaCell{});

  // In the history: the exit price, the close time and the commission.
  p.exitPrice = 1.087;
  p.closedAt = QDateTime(QDate(2026, 12, 15), QTime(11, 0, 5), Qt::LocalTime);
  p.status = QStringLiteral("CLOSED");
  const Mt5PositionTileLook closed = lookOf({.position = p, .expanded = true, .digits = 5, .isHistory = true});
  QCOMPARE(closed.prices.text, QStringLiteral("1.08450 \u2192 1.08700"));
  QCOMPARE(closed.time.text, QStringLiteral("2026.12.15 11:00:05"));
  QCOMPARE(closed.grid[5], (Mt5MetaCell{QStringLiteral("Commission:"), QStringLiteral("0.00")}));
}

void Mt5TradeRowsTest::openPositionWithoutProfitShowsZero() {
  const Mt5PositionTileLook look = lookOf({.position = position(QStringLiteral("SELL"))});
  QCOMPARE(look.profit.text, QStringLiteral("0.00"));
  QCOMPARE(look.profit.color, kBlue);
}

void Mt5TradeRowsTest::closedPositionShowsTheHistorysFigure() {
  // The history hands the row its profit in the account's currency, worked out
  // already; the row works nothing out from the prices.
  ForexPosition p = position();
  p.entryPrice = 1.1;
  p.exitPrice = 1.101;
  p.profit = 10;
  p.status = QStringLiteral("CLOSED");
  Mt5PositionTileLook look = lookOf({.position = p, .isHistory = true});
  QCOMPARE(look.profit.text, QStringLiteral("10.00"));
  QCOMPARE(look.profit.color, kBlue);
  // Without a figure in the account's currency: "–", in no side's colour.
  p.profit = std::nullopt;
  look = lookOf({.position = p, .isHistory = true});
  QCOMPARE(look.profit.text, QStringLiteral("\u2013"));
  QVERIFY(look.profit.color != kBlue && look.profit.color != kRed);
}

void Mt5TradeRowsTest::closingDisablesEverything() {
  int taps = 0, longPresses = 0, modifies = 0, closes = 0;
  Mt5PositionTileInput input{.position = position(),
                             .expanded = true,
                             .onTap = [&] { ++taps; },
                             .onLongPress = [&] { ++longPresses; },
                             .isClosing = true,
                             .onModify = [&] { ++modifies; },
                             .onClose = [&] { ++closes; }};
  const Mt5PositionTileLook look = lookOf(input);
  QCOMPARE(look.profit.text, QStringLiteral("Closing\u2026"));
  QCOMPARE(look.profit.color, lightTheme().textTertiary());
  QCOMPARE(look.closeLabel, QStringLiteral("Closing\u2026"));
  QVERIFY(!look.actionsEnabled);

  Mt5PositionTile tile(input);
  tile.resize(420, tile.sizeHint().height());
  tile.show();
  QVERIFY(tile.closeButton() && !tile.closeButton()->isEnabled());
  QVERIFY(!tile.modifyButton()->isEnabled());
  QCOMPARE(tile.closeButton()->text(), QStringLiteral("Closing\u2026"));
  QTest::mouseClick(tile.closeButton(), Qt::LeftButton);
  QTest::mouseClick(tile.modifyButton(), Qt::LeftButton);
  QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(40, 10));
  QTest::mouseClick(&tile, Qt::RightButton, {}, QPoint(40, 10));
  QCOMPARE(taps + longPresses + modifies + closes, 0);
}

void Mt5TradeRowsTest::expandedButtonRow() {
  int modifies = 0, closes = 0;
  // Expanded and open without the two actions: the grid and no button row.
  const Mt5PositionTileLook bare = lookOf({.position = position(), .expanded = true});
  QVERIFY(bare.showGrid);
  QVERIFY(!bare.showButtons);
  Mt5PositionTile bareTile({.position = position(), .expanded = true});
  QVERIFY(!bareTile.closeButton());

  // The history never shows the buttons.
  QVERIFY(!lookOf({.position = position(), .expanded = true, .isHistory = true, .onClose = [] {}}).showButtons);
  // Collapsed: no grid, no buttons.
  const Mt5PositionTileLook collapsed = lookOf({.position = position(), .onClose = [] {}});
  QVERIFY(!collapsed.showGrid && !collapsed.showButtons);

  Mt5PositionTile tile(
      {.position = position(), .expanded = true, .onModify = [&] { ++modifies; }, .onClose = [&] { ++closes; }});
  tile.resize(420, tile.sizeHint().height());
  tile.show();
  QVERIFY(tile.sizeHint().height() > bareTile.sizeHint().height());
  QCOMPARE(tile.modifyButton()->text(), QStringLiteral("Modify S/L \u00B7 T/P"));
  QCOMPARE(tile.closeButton()->text(), QStringLiteral("Close position"));
  // The buttons sit at the right end, the close button last.
  QVERIFY(tile.closeButton()->mapTo(&tile, QPoint(tile.closeButton()->width(), 0)).x() > 380);
  QTest::mouseClick(tile.modifyButton(), Qt::LeftButton);
  QTest::mouseClick(tile.closeButton(), Qt::LeftButton);
  QCOMPARE(modifies, 1);
  QCOMPARE(closes, 1);
}

void Mt5TradeRowsTest::labelOnlyCellIsCut() {
  const Mt5PositionTileLook look = lookOf({.position = position(), .expanded = true});
  QVERIFY(look.grid[0].value.isEmpty());  // the ticket is a label-only cell
  const TabularFigures figures(AppFonts::inter(Qt::black, 400, 11.5).font());
  const QString cut = figures.elided(look.grid[0].label, 30);
  QVERIFY(cut.endsWith(QStringLiteral("\u2026")));
  QVERIFY(figures.width(cut) <= 30);
  QVERIFY(look.grid[0].label.startsWith(cut.chopped(1)));
  QCOMPARE(figures.elided(look.grid[0].label, 500), look.grid[0].label);
}

void Mt5TradeRowsTest::tapAndLongPress() {
  int taps = 0, longPresses = 0;
  Mt5PositionTile tile({.position = position(), .onTap = [&] { ++taps; }, .onLongPress = [&] { ++longPresses; }});
  tile.resize(420, tile.sizeHint().height());
  tile.show();
  QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(40, 10));
  QCOMPARE(taps, 1);
  QTest::mouseClick(&tile, Qt::RightButton, {}, QPoint(40, 10));
  QCOMPARE(longPresses, 1);

  // A press held for the platform's press-and-hold time is a long press, not a tap.
  // (Waited for rather than slept on: a loaded machine may run the hold timer late.)
  QTest::mousePress(&tile, Qt::LeftButton, {}, QPoint(40, 10));
  QTRY_COMPARE_WITH_TIMEOUT(longPresses, 2, QGuiApplication::styleHints()->mousePressAndHoldInterval() + 5000);
  QTest::mouseRelease(&tile, Qt::LeftButton, {}, QPoint(40, 10));
  QCOMPARE(longPresses, 2);
  QCOMPARE(taps, 1);

  // The order tile only taps.
  int orderTaps = 0;
  Mt5OrderHistoryTile order({.order = ForexOrder{}, .onTap = [&] { ++orderTaps; }});
  order.resize(420, order.sizeHint().height());
  order.show();
  QTest::mouseClick(&order, Qt::LeftButton, {}, QPoint(40, 10));
  QTest::mouseClick(&order, Qt::RightButton, {}, QPoint(40, 10));
  QCOMPARE(orderTaps, 1);
}

void Mt5TradeRowsTest::orderTexts_data() {
  QTest::addColumn<QString>("type");
  QTest::addColumn<QString>("side");
  QTest::addColumn<std::optional<double>>("entryPrice");
  QTest::addColumn<std::optional<double>>("price");
  QTest::addColumn<QString>("status");
  QTest::addColumn<QString>("priceText");
  QTest::addColumn<QString>("statusText");
  QTest::addColumn<QColor>("stripe");
  using P = std::optional<double>;
  QTest::newRow("market with a fill price") << "MARKET"
                                            << "BUY" << P(1.0851) << P() << "closed"
                                            << "at market"
                                            << "FILLED" << kBlue;
  QTest::newRow("limit without a price") << "LIMIT"
                                         << "SELL" << P() << P() << "pending"
                                         << "at \u2013"
                                         << "PENDING" << kOrange;
  QTest::newRow("limit at its price") << "limit"
                                      << "sell" << P() << P(1.09) << "cancelled"
                                      << "at 1.09000"
                                      << "CANCELLED" << kOrange;
  QTest::newRow("entry before price") << "STOP"
                                      << "BUY" << P(1.0861) << P(1.09) << "CLOSED"
                                      << "at 1.08610"
                                      << "FILLED" << kBlue;
}

void Mt5TradeRowsTest::orderTexts() {
  QFETCH(QString, type);
  QFETCH(QString, side);
  QFETCH(std::optional<double>, entryPrice);
  QFETCH(std::optional<double>, price);
  QFETCH(QString, status);
  QFETCH(QString, priceText);
  QFETCH(QString, statusText);
  QFETCH(QColor, stripe);
  ForexOrder o;
  o.id = QStringLiteral("ff");
  o.symbol = QStringLiteral("EURUSD");
  o.type = type;
  o.side = side;
  o.lots = 0.1;
  o.entryPrice = entryPrice;
  o.price = price;
  o.status = status;
  const Mt5OrderTileLook look = Mt5OrderTileLook::of({.order = o, .expanded = true}, lightTheme());
  QCOMPARE(look.priceText, priceText);
  QCOMPARE(look.volume.text, QStringLiteral("0.10 / 0.10 ") + priceText);
  QCOMPARE(look.status.text, statusText);
  QCOMPARE(look.stripe, stripe);
  QCOMPARE(look.side.text, side.toLower());
  QCOMPARE(look.time.text, QStringLiteral("\u2013"));
  QCOMPARE(look.block.size(), 3);
  QCOMPARE(look.block[0].label, QStringLiteral("#255"));
  QCOMPARE(look.block[1], (Mt5MetaCell{QStringLiteral("S / L:"), QStringLiteral("\u2013")}));
}

void Mt5TradeRowsTest::sectionBandAction() {
  int runs = 0;
  SectionBand withAction(QStringLiteral("Positions"), [&] { ++runs; });
  SectionBand plain(QStringLiteral("Orders"));
  QCOMPARE(plain.moreButton(), nullptr);
  withAction.resize(400, SectionBand::kHeight);
  withAction.show();
  QCOMPARE(withAction.height(), 32);
  QVERIFY(withAction.moreButton());
  QVERIFY(withAction.moreButton()->geometry().right() > 370);
  QTest::mouseClick(withAction.moreButton(), Qt::LeftButton);
  QCOMPARE(runs, 1);
}

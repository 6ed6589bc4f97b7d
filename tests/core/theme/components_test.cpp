/*
 * Checks the small themed widgets by building each one directly and reading back its text,
 * colours, sizes and reaction to clicks. initTestCase applies the dark theme once to the shared
 * theme host, and the colours written as numbers below are what the widgets resolve to under it,
 * so a test that switched theme would upset the ones after it. The icon tests go through render(),
 * which paints a widget into a transparent image so that single pixels can be judged by their
 * alpha.
 */
#include "core/theme/components_test.h"

#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include "core/theme/app_theme_host.h"
#include "core/theme/app_themes.h"
#include "core/widgets/app_surface.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/empty_state_widget.h"
#include "core/widgets/error_widget.h"
#include "core/widgets/loading_widget.h"
#include "core/widgets/qv_account_tag.h"
#include "core/widgets/qv_card.h"
#include "core/widgets/qv_nav_icons.h"
#include "core/widgets/qv_pnl_text.h"
#include "core/widgets/qv_section_header.h"
#include "core/widgets/qv_stat.h"
#include "core/widgets/qv_symbol_badge.h"

using namespace qv;

namespace {
// DrawChildren is passed without DrawWindowBackground, so pixels the icon does not touch keep
// alpha 0. The image has the widget's own size, so pixel coordinates are widget coordinates.
QImage render(QWidget* w) {
  QImage image(w->size(), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}
}  // namespace

void ComponentsTest::initTestCase() {
  AppThemeHost::instance().apply(AppThemes::darkTheme());
}

// The colour column holds a word, not a colour, because the test looks the real colour up in the
// theme. Any word but "up" or "down" means the secondary text colour.
void ComponentsTest::pnlTextSignAndColour_data() {
  QTest::addColumn<double>("amount");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("colour");
  QTest::newRow("profit") << 12.5 << "+12.50"
                          << "up";
  QTest::newRow("loss") << -3.0 << "-3.00"
                        << "down";
  QTest::newRow("zero") << 0.0 << "0.00"
                        << "secondary";
  // -0.0 equals 0.0 but still carries a sign bit, which number formatting can print as a minus;
  // the text must not show it.
  QTest::newRow("negative zero") << -0.0 << "0.00"
                                 << "secondary";
  // NaN is neither above nor below zero, so it has to end up with the neutral colour.
  QTest::newRow("not a number") << qQNaN() << "NaN"
                                << "secondary";
}

void ComponentsTest::pnlTextSignAndColour() {
  QFETCH(double, amount);
  QFETCH(QString, text);
  QFETCH(QString, colour);
  QvPnlText pnl(amount);
  QCOMPARE(pnl.text(), text);
  GlobalThemeExtensions t(&pnl);
  const QColor expected = colour == "up" ? t.priceUpColor() : colour == "down" ? t.priceDownColor() : t.textSecondary();
  QCOMPARE(pnl.textStyle().color, expected);
  // The resolved colour must also reach the palette, which is where a label takes its text colour
  // from.
  QCOMPARE(pnl.palette().color(QPalette::WindowText), expected);
  QCOMPARE(pnl.textStyle().weight, 700);
  QCOMPARE(pnl.textStyle().size, 13.0);
  // Prefix after the sign, suffix at the end.
  QCOMPARE(QvPnlText::format(-3, "$", " USD"), "$-3.00 USD");
  // A gain's plus goes before the prefix, giving "+$12.50", while in the loss above the minus
  // stays with the number, giving "$-3.00".
  QCOMPARE(QvPnlText::format(12.5, "$"), "+$12.50");
}

void ComponentsTest::symbolBadgeText_data() {
  QTest::addColumn<QString>("symbol");
  QTest::addColumn<QString>("text");
  QTest::newRow("pair") << "EUR/USD"
                        << "EU";
  QTest::newRow("single") << "x"
                          << "X";
  // The slash does not use up one of the two letters: "/btc" gives "BT", not "/B".
  QTest::newRow("slash first") << "/btc"
                               << "BT";
  QTest::newRow("empty") << ""
                         << "";
}

void ComponentsTest::symbolBadgeText() {
  QFETCH(QString, symbol);
  QFETCH(QString, text);
  QvSymbolBadge badge(symbol);
  QCOMPARE(badge.text(), text);
  // The size is the same for every row, the empty symbol included.
  QCOMPARE(badge.size(), QSize(22, 22));
}

void ComponentsTest::symbolBadgeColourIsStable() {
  // One symbol always gets one colour, whatever its slashes or case.
  QCOMPARE(QvSymbolBadge::paletteColor("EUR/USD"), QvSymbolBadge::paletteColor("eurusd"));
  QVERIFY(QvSymbolBadge::palette().contains(QvSymbolBadge::paletteColor("XAUUSD")));
  QSet<QRgb> seen;
  for (const QString s : {"EURUSD", "GBPUSD", "USDJPY", "XAUUSD", "BTCUSD", "AUDCAD", "NZDCHF", "US30"}) {
    seen.insert(QvSymbolBadge::paletteColor(s).rgb());
  }
  // Eight symbols must give at least three colours. Some may share one, but a choice that always
  // fell on the same entry would pass the checks above and fail here.
  QVERIFY(seen.size() > 2);  // spread over the palette
}

void ComponentsTest::emptyStateButtonNeedsLabelAndAction() {
  // The action is left out, so there is nothing for the label to run. The child search also shows
  // that no button exists outside the accessor.
  EmptyStateWidget labelOnly("inbox", "No positions", "Open a trade to see it here.", "Trade");
  QCOMPARE(labelOnly.actionButton(), nullptr);
  QVERIFY(labelOnly.findChildren<QPushButton*>().isEmpty());
  int runs = 0;
  EmptyStateWidget actionOnly("inbox", "t", "m", {}, [&] { ++runs; });
  QCOMPARE(actionOnly.actionButton(), nullptr);
  EmptyStateWidget both("inbox", "t", "m", "Trade", [&] { ++runs; });
  QVERIFY(both.actionButton());
  QTest::mouseClick(both.actionButton(), Qt::LeftButton);
  QCOMPARE(runs, 1);
  QCOMPARE(both.titleLabel()->textStyle().weight, 600);
}

void ComponentsTest::loadingWidgetAnnouncesLoading() {
  // With no message the accessible name falls back to "Loading" and no label is made; with one,
  // the same text serves as name and label.
  LoadingWidget plain;
  QCOMPARE(plain.accessibleName(), "Loading");
  QCOMPARE(plain.messageLabel(), nullptr);
  QCOMPARE(plain.spinner()->size(), QSize(28, 28));
  // QColor ignores the alpha bits of a plain RGB number, so 0x2F80FF is opaque.
  QCOMPARE(plain.spinner()->resolvedColor(), QColor(0x2F80FF));
  LoadingWidget withMessage("Preparing your workspace");
  QCOMPARE(withMessage.accessibleName(), "Preparing your workspace");
  QCOMPARE(withMessage.messageLabel()->text(), "Preparing your workspace");
  // Only a shown spinner turns.
  QVERIFY(!plain.spinner()->isSpinning());
  plain.show();
  QVERIFY(plain.spinner()->isSpinning());
  plain.hide();
  QVERIFY(!plain.spinner()->isSpinning());
}

void ComponentsTest::navIconForAnUnknownIdIsACircle() {
  QCOMPARE(QvNavIcons::of("wallet", false), "circle_outlined");
  QCOMPARE(QvNavIcons::of("wallet", true), "circle");
  QCOMPARE(QvNavIcons::of("chart", true), "candlestick");
  QCOMPARE(QvNavIcons::of("profile", false), "person_outline");
  // The graphic is created without a parent, so the unique_ptr deletes it.
  std::unique_ptr<QvNavIconGraphic> outlined(QvNavIcons::graphic("wallet", Qt::red, false, 24));
  std::unique_ptr<QvNavIconGraphic> filled(QvNavIcons::graphic("wallet", Qt::red, true, 24));
  // An id with no drawing of its own is shown as a standard icon, so isPainted() is false and
  // standardIconName() tells which one.
  QVERIFY(!outlined->isPainted());
  QCOMPARE(outlined->standardIconName(), "circle_outlined");
  // The outlined circle leaves its middle empty; the filled one does not.
  QCOMPARE(qAlpha(render(outlined.get()).pixel(12, 12)), 0);
  QVERIFY(qAlpha(render(filled.get()).pixel(12, 12)) > 200);
  // In a 24 px icon (12, 12) is the centre and (12, 3) lies on the ring near the top. The limit of
  // 100 leaves room for a softened edge.
  QVERIFY(qAlpha(render(outlined.get()).pixel(12, 3)) > 100);
}

void ComponentsTest::navIconsPaintTheTabIds() {
  for (const QString id : {"quotes", "market", "dashboard", "chart", "trade", "history", "insights", "profile"}) {
    std::unique_ptr<QvNavIconGraphic> icon(QvNavIcons::graphic(id, Qt::blue, false, 24));
    QVERIFY2(icon->isPainted(), qPrintable(id));
    const QImage image = render(icon.get());
    int inked = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) inked += qAlpha(image.pixel(x, y)) > 0;
    // The loop counts pixels with any ink at all. More than 20 of the 576 is a low bar that still
    // catches a blank drawing.
    QVERIFY2(inked > 20, qPrintable(id));
  }
  // The selected chart fills its left body; the unselected one leaves it open.
  std::unique_ptr<QvNavIconGraphic> open(QvNavIcons::graphic("chart", Qt::blue, false, 50));
  std::unique_ptr<QvNavIconGraphic> filled(QvNavIcons::graphic("chart", Qt::blue, true, 50));
  // At 50 px, (16, 25) is about a third of the way across and halfway down, inside the left body.
  QCOMPARE(qAlpha(render(open.get()).pixel(16, 25)), 0);
  QVERIFY(qAlpha(render(filled.get()).pixel(16, 25)) > 200);
  Mt5NavIconPainter a("chart", Qt::blue, false);
  // Equal id, colour and selection need no repaint. The three checks after this one each change
  // just one of them, so leaving any out of the comparison fails its own line.
  QVERIFY(!a.shouldRepaint(Mt5NavIconPainter("chart", Qt::blue, false)));
  QVERIFY(a.shouldRepaint(Mt5NavIconPainter("chart", Qt::blue, true)));
  QVERIFY(a.shouldRepaint(Mt5NavIconPainter("chart", Qt::red, false)));
  QVERIFY(a.shouldRepaint(Mt5NavIconPainter("trade", Qt::blue, false)));
}

void ComponentsTest::cardAndSurfaceRunTheirTapAction() {
  QvCard card(new QWidget);
  card.resize(200, 80);
  QCOMPARE(card.radius(), 16.0);
  QCOMPARE(card.resolvedFill(), QColor(0x181C22));
  QCOMPARE(card.resolvedBorder(), QColor(0x2A3038));
  QTest::mouseClick(&card, Qt::LeftButton);  // inert without an action
  int taps = 0;
  card.setOnTap([&] { ++taps; });
  // An explicit border colour takes the place of the theme's, which the earlier check read.
  card.setBorderColor(QColor(0x2F80FF));
  card.setBorderWidth(1.5);
  QCOMPARE(card.resolvedBorder(), QColor(0x2F80FF));
  QTest::mouseClick(&card, Qt::LeftButton);
  QCOMPARE(taps, 1);

  AppSurface surface(new QWidget, QMargins(12, 12, 12, 12), 6);
  surface.setSemanticLabel("Deposit");
  QCOMPARE(surface.accessibleName(), "Deposit");
  // The description stays empty until a tap action is set, so a surface that does nothing is not
  // announced as a button.
  QCOMPARE(surface.accessibleDescription(), QString());
  surface.setOnTap([&] { ++taps; });
  QCOMPARE(surface.accessibleDescription(), "button");
  surface.resize(100, 40);
  surface.setFocus();
  // Return must run the same action as a click. The counter is shared with the card above, so it
  // goes from 1 to 2.
  QTest::keyClick(&surface, Qt::Key_Return);
  QCOMPARE(taps, 2);
}

void ComponentsTest::statAndHeaderText() {
  QvStat stat("Equity", "10 250.00");
  QCOMPARE(stat.valueText()->textStyle().size, 15.0);
  QCOMPARE(stat.valueText()->textStyle().weight, 700);
  QCOMPARE(stat.labelText()->textStyle().size, 10.5);
  QCOMPARE(stat.labelText()->textStyle().color, QColor(0x71757A));
  QVERIFY(stat.valueText()->isElided());
  QvSectionHeader header("Open positions");
  // The header does the upper-casing itself; callers pass normal text.
  QCOMPARE(header.text(), "OPEN POSITIONS");
  QCOMPARE(header.contentsMargins(), QMargins(4, 20, 4, 10));
  QCOMPARE(header.textStyle().letterSpacing, 1.1);
}

void ComponentsTest::accountTagWords() {
  QvAccountTag live(true);
  QvAccountTag demo(false);
  // One flag picks both the word and the colour.
  QCOMPARE(live.text(), "LIVE");
  QCOMPARE(demo.text(), "DEMO");
  QCOMPARE(live.color(), QColor(0x12B76A));
  QCOMPARE(demo.color(), QColor(0xF79009));
}

void ComponentsTest::errorWidgetRetries() {
  int retries = 0;
  ErrorWidget error("Network unreachable", [&] { ++retries; });
  QCOMPARE(error.messageLabel()->text(), "Network unreachable");
  QCOMPARE(error.retryButton()->text(), "Try Again");
  QTest::mouseClick(error.retryButton(), Qt::LeftButton);
  QCOMPARE(retries, 1);
}

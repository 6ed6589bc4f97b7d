/*
 * Drives the modify-position sheet with mouse and key events in a shown window and checks the
 * levels its coroutine hands back. The single-sheet tests share one order: fixture, window,
 * position, show call, interaction, and last an await on the task, which stays pending while the
 * sheet is open. Another test opens three kinds of sheet under two themes and compares how they
 * look. The theme belongs to a shared host, so tests that switch it put the light one back at
 * their end.
 */
#include "features/forex/presentation/forex_modify_position_sheet_test.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "core/theme/app_theme_host.h"
#include "core/theme/app_themes.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/themed_label.h"
#include "features/forex/chart/presentation/widgets/chart_indicator_picker_sheet.h"
#include "features/forex/presentation/trade_book_fixture.h"
#include "features/forex/presentation/widgets/forex_modify_position_sheet.h"
#include "features/forex/presentation/widgets/mt5_level_stepper_field.h"
#include "features/forex/presentation/widgets/trade/forex_account_switcher.h"
#include "support/screen_checks.h"
#include "support/test_support.h"

using namespace qv;

namespace {

// Shown at once because isVisible(), used on the error label, is true only when every ancestor is
// visible too.
std::unique_ptr<QWidget> makeWindow() {
  auto window = std::make_unique<QWidget>();
  window->resize(720, 520);
  window->show();
  return window;
}

// A winning buy without stop-loss or take-profit; tests add the levels they need. The profit fits
// the prices at 100 000 units a lot: 0.00088 × 0.1 × 100 000 = 8.8.
ForexPosition eurusd() {
  ForexPosition p;
  p.id = QStringLiteral("65f1a2b3c4d5e6f7a8b9c0d1");
  p.symbol = QStringLiteral("EURUSD");
  p.side = QStringLiteral("BUY");
  p.lots = 0.1;
  p.entryPrice = 1.08412;
  p.currentPrice = 1.085;
  p.profit = 8.8;
  return p;
}

// Gives null when the window holds no such sheet, and just one of them if it holds several, so
// each window gets a single modify sheet.
ForexModifyPositionSheet* openSheet(QWidget* window) {
  return window->findChild<ForexModifyPositionSheet*>();
}

void click(QWidget* w) {
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

}  // namespace

void ForexModifyPositionSheetTest::initTestCase() {
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

void ForexModifyPositionSheetTest::stepsClearsAndConfirms() {
  test::TradeBookFixture t;
  auto window = makeWindow();
  ForexPosition p = eurusd();
  p.takeProfitPrice = 1.09;
  auto result = showForexModifyPositionSheet(window.get(), t.services(), p, std::nullopt);
  auto* sheet = openSheet(window.get());
  QVERIFY(sheet);
  Mt5LevelStepperField* sl = sheet->stopLossField();
  Mt5LevelStepperField* tp = sheet->takeProfitField();
  QCOMPARE(sl->text(), QString());
  QCOMPARE(tp->text(), QStringLiteral("1.09000"));
  // isHidden() reads the link's own state, whatever its ancestors do.
  QVERIFY(sl->clearLink()->isHidden());
  QVERIFY(!tp->clearLink()->isHidden());

  // An empty field steps from the current price, not the entry price: 1.08500 + 0.00010 = 1.08510.
  click(sl->plusButton());
  QCOMPARE(sl->text(), QStringLiteral("1.08510"));
  QVERIFY(!sl->clearLink()->isHidden());
  click(sl->minusButton());
  click(sl->minusButton());
  QCOMPARE(sl->text(), QStringLiteral("1.08490"));
  // A comma is read as the decimal point.
  sl->lineEdit()->clear();
  // Typed text becomes the base of the next step: 1.0823 + 0.0001 = 1.08240.
  QTest::keyClicks(sl->lineEdit(), "1,0823");
  click(sl->plusButton());
  QCOMPARE(sl->text(), QStringLiteral("1.08240"));

  click(tp->clearLink());
  QCOMPARE(tp->text(), QString());
  QVERIFY(tp->clearLink()->isHidden());
  click(sheet->modifyButton());
  // The outer optional says the sheet was confirmed, the inner ones hold the levels. The cleared
  // take-profit comes back as nullopt, not as the position's old 1.09.
  QCOMPARE(test::await(std::move(result)),
           (std::optional<ForexModifyLevels>(ForexModifyLevels{.sl = 1.0824, .tp = std::nullopt})));
  // The overlay may outlast the result, so its removal is waited for.
  QVERIFY(test::waitUntil([&] { return window->findChildren<BottomSheet*>().isEmpty(); }));
}

void ForexModifyPositionSheetTest::typoKeepsTheSheetOpen() {
  test::TradeBookFixture t;
  auto window = makeWindow();
  ForexPosition p = eurusd();
  p.stopLossPrice = 1.08;
  auto result = showForexModifyPositionSheet(window.get(), t.services(), p, std::nullopt);
  auto* sheet = openSheet(window.get());
  Mt5LevelStepperField* sl = sheet->stopLossField();
  QCOMPARE(sl->text(), QStringLiteral("1.08000"));
  // A typo must not remove the stop-loss: it stays open with an error under the field.
  sl->lineEdit()->clear();
  QTest::keyClicks(sl->lineEdit(), "1.07x");
  click(sheet->modifyButton());
  QCOMPARE(sl->error(), std::optional<QString>(ForexModifyPositionForm::kInvalidLevel));
  QVERIFY(sl->errorLabel()->isVisible());
  QCOMPARE(sheet->takeProfitField()->error(), std::nullopt);
  // The refused confirmation leaves the task pending, so the same sheet can be corrected and
  // confirmed below.
  QVERIFY(!BottomSheet::containing(sheet)->completion()->isDone());
  test::saveScreen(window.get(), "forex_modify_position_sheet_error");

  // "Clear" still means no level.
  click(sl->clearLink());
  // Clearing drops the error at once, before Modify is pressed again.
  QCOMPARE(sl->error(), std::nullopt);
  click(sheet->modifyButton());
  // Confirmed with both levels empty, which differs from the bare nullopt of a dismissed sheet.
  QCOMPARE(test::await(std::move(result)), (std::optional<ForexModifyLevels>(ForexModifyLevels{})));
}

void ForexModifyPositionSheetTest::dismissedGivesNone() {
  test::TradeBookFixture t;
  auto window = makeWindow();
  auto result = showForexModifyPositionSheet(window.get(), t.services(), eurusd(), std::nullopt);
  auto* overlay = window->findChild<BottomSheet*>();
  QTest::keyClick(overlay, Qt::Key_Escape);
  QCOMPARE(test::await(std::move(result)), std::nullopt);
}

namespace {

// The three sheets that set colours of their own, each open in a window of its own.
struct OpenSheets {
  // The windows are declared before the tasks because members are built in that order: the tasks'
  // initialisers already need them as parents. Destruction runs in reverse, so the windows outlive
  // the tasks.
  std::unique_ptr<QWidget> modifyWindow = makeWindow();
  std::unique_ptr<QWidget> accountsWindow = makeWindow();
  std::unique_ptr<QWidget> studiesWindow = makeWindow();
  QCoro::Task<std::optional<ForexModifyLevels>> modify;
  QCoro::Task<std::optional<QStringList>> studies;

  // The modify sheet receives the services in the initialiser list, before the body moves them
  // into the account picker; moving them earlier could leave it with emptied ones.
  explicit OpenSheets(ForexTerminalServices services)
      : modify(showForexModifyPositionSheet(modifyWindow.get(), services, eurusd(), std::nullopt)),
        studies(showChartIndicatorPickerSheet(studiesWindow.get(), {QStringLiteral("ema-20")})) {
    BottomSheet::open(accountsWindow.get(), new ForexAccountPickerSheet(std::move(services), {}));
  }
  // Dismisses each sheet before awaiting, since a task whose sheet is still open would not finish.
  // The account picker has no task to await.
  ~OpenSheets() {
    for (QWidget* window : windows()) {
      if (auto* sheet = window->findChild<BottomSheet*>()) sheet->dismiss();
    }
    test::await(std::move(modify));
    test::await(std::move(studies));
  }
  // The order must match the names given to staleAfterThemeSwitch.
  QList<QWidget*> windows() const { return {modifyWindow.get(), accountsWindow.get(), studiesWindow.get()}; }
};

}  // namespace

// Sheets left open across a theme switch take the new theme's colours: each,
// opened light and switched to dark, looks as the same sheet opened dark.
void ForexModifyPositionSheetTest::sheetsFollowAThemeChange() {
  test::TradeBookFixture t;
  AppThemeHost::instance().apply(AppThemes::lightTheme());
  OpenSheets switched(t.services());
  AppThemeHost::instance().apply(AppThemes::darkTheme());
  // Opened only after the switch, so these sheets never had light colours and serve as the
  // reference.
  OpenSheets fresh(t.services());
  QCoreApplication::processEvents();
  const QStringList stale = test::staleAfterThemeSwitch(switched.windows(), fresh.windows(),
                                                        {"modify_position", "account_picker", "indicator_picker"});
  QVERIFY2(stale.isEmpty(), qPrintable(stale.join(QStringLiteral(", "))));
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

void ForexModifyPositionSheetTest::screens_data() {
  QTest::addColumn<QString>("theme");
  QTest::addColumn<QString>("side");
  QTest::newRow("light buy") << "light"
                             << "BUY";
  QTest::newRow("dark sell") << "dark"
                             << "SELL";
}

void ForexModifyPositionSheetTest::screens() {
  QFETCH(QString, theme);
  QFETCH(QString, side);
  AppThemeHost::instance().apply(theme == "dark" ? AppThemes::darkTheme() : AppThemes::lightTheme());
  test::TradeBookFixture t;
  auto window = makeWindow();
  ForexPosition p = eurusd();
  p.side = side;
  // The stop lies on the losing side of the 1.08412 entry: below it for a buy, above it for a
  // sell.
  p.stopLossPrice = side == "BUY" ? 1.08012 : 1.09012;
  // Set by hand, as nothing here derives it from the side: the same rise in price loses 8.80 on a
  // sell.
  p.profit = side == "BUY" ? 8.8 : -8.8;
  auto result = showForexModifyPositionSheet(window.get(), t.services(), p, std::nullopt);
  auto* sheet = openSheet(window.get());
  QCOMPARE(sheet->findChild<ThemedLabel*>("profit")->text(),
           side == "BUY" ? QStringLiteral("8.80") : QStringLiteral("-8.80"));
  const QString name = QStringLiteral("forex_modify_position_sheet_") + theme;
  QVERIFY(!QImage(test::saveScreen(window.get(), name)).isNull());
  // Ends the pending task, so the await below returns, with nullopt as nothing was confirmed.
  BottomSheet::containing(sheet)->dismiss();
  QCOMPARE(test::await(std::move(result)), std::nullopt);
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

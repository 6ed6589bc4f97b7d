#include "core/theme/toolkit_test.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

#include "core/theme/app_theme_host.h"
#include "core/theme/app_themes.h"
#include "core/time/clock.h"
#include "core/widgets/back_app_bar.h"
#include "core/widgets/back_navigation.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/snack_bar_view.h"
#include "support/screen_checks.h"
#include "support/test_support.h"

using namespace qv;

namespace {

std::unique_ptr<QWidget> makeWindow(QSize size = QSize(800, 600)) {
  auto window = std::make_unique<QWidget>();
  window->resize(size);
  window->show();
  return window;
}

QWidget* sheetContent(int height) {
  auto* content = new QWidget;
  content->setMinimumHeight(height);
  return content;
}

}  // namespace

void ToolkitTest::initTestCase() {
  AppThemeHost::instance().apply(AppThemes::darkTheme());
}

void ToolkitTest::snackBarsQueueAndTime() {
  auto window = makeWindow();
  ManualClock clock;
  auto* host = SnackBarHost::of(window.get());
  QCOMPARE(SnackBarHost::of(new QWidget(window.get())), host);  // one host per window
  host->setClock(clock);
  host->show({.message = "First"});
  host->show({.message = "Second", .durationMs = 1200});
  QCOMPARE(host->currentMessage(), QStringLiteral("First"));
  QCOMPARE(host->queuedCount(), 1);
  clock.advance(3999);
  QCOMPARE(host->currentMessage(), QStringLiteral("First"));
  clock.advance(1);  // the standard 4 s
  QCOMPARE(host->currentMessage(), QStringLiteral("Second"));
  clock.advance(1199);
  QCOMPARE(host->currentMessage(), QStringLiteral("Second"));
  clock.advance(1);
  QCOMPARE(host->currentMessage(), std::nullopt);
  QCOMPARE(host->queuedCount(), 0);
  // hideCurrent lets the next one through at once.
  host->show({.message = "A"});
  host->show({.message = "B"});
  host->hideCurrent();
  QCOMPARE(host->currentMessage(), QStringLiteral("B"));
  host->removeAll();
}

void ToolkitTest::snackBarReplaceAndRemoveAll() {
  auto window = makeWindow();
  ManualClock clock;
  auto* host = SnackBarHost::of(window.get());
  host->setClock(clock);
  host->show({.message = "Closed 2 of 3 position(s)"});
  host->show({.message = "queued"});
  host->replace({.message = "Order rejected", .durationMs = 2000, .background = QColor(0xF04438)});
  QCOMPARE(host->currentMessage(), QStringLiteral("Order rejected"));
  QCOMPARE(host->queuedCount(), 0);
  QCOMPARE(host->currentView()->background(), QColor(0xF04438));
  clock.advance(2000);
  QCOMPARE(host->currentMessage(), std::nullopt);
  host->show({.message = "one"});
  host->show({.message = "two"});
  host->removeAll();
  QCOMPARE(host->currentMessage(), std::nullopt);
  QCOMPARE(host->queuedCount(), 0);
  clock.advance(10000);  // no stale timer brings anything back
  QCOMPARE(host->currentMessage(), std::nullopt);
  QCOMPARE(clock.activeTimers(), 0);
}

void ToolkitTest::snackBarActionRunsAndCloses() {
  auto window = makeWindow();
  ManualClock clock;
  auto* host = SnackBarHost::of(window.get());
  host->setClock(clock);
  int undone = 0;
  host->show({.message = "Removed from watchlist", .actionLabel = "UNDO", .action = [&] { ++undone; }});
  host->show({.message = "next"});
  QTest::mouseClick(host->currentView()->actionButton(), Qt::LeftButton);
  QCOMPARE(undone, 1);
  QCOMPARE(host->currentMessage(), QStringLiteral("next"));
  QCOMPARE(host->currentView()->secondActionButton(), nullptr);
  host->removeAll();

  // Two ways out, each on its own button in the order added (a third finds none):
  // each runs its own action and closes the message.
  for (const bool second : {false, true}) {
    QStringList ran;
    SnackBarSpec spec{.message = "Choose"};
    spec.addAction("One", [&] { ran << "one"; });
    spec.addAction("Two", [&] { ran << "two"; });
    spec.addAction("Three", [&] { ran << "three"; });
    host->show(spec);
    SnackBarView* view = host->currentView();
    QCOMPARE(view->findChildren<QPushButton*>().size(), 2);
    QCOMPARE(view->actionButton()->text(), QStringLiteral("One"));
    QCOMPARE(view->secondActionButton()->text(), QStringLiteral("Two"));
    QTest::mouseClick(second ? view->secondActionButton() : view->actionButton(), Qt::LeftButton);
    QCOMPARE(ran, QStringList{second ? "two" : "one"});
    QCOMPARE(host->currentMessage(), std::nullopt);
  }
}

void ToolkitTest::snackBarFloatsAtTheBottom() {
  auto window = makeWindow(QSize(1000, 700));
  auto* host = SnackBarHost::of(window.get());
  host->show({.message = "Secret copied to clipboard", .icon = "check_circle", .iconColor = QColor(0x12B76A)});
  QVERIFY(host->currentView()->isVisible());
  QRect g = host->currentView()->geometry();
  QCOMPARE(g.bottom() + 1, 700 - SnackBarView::kMargin);
  QCOMPARE(g.width(), SnackBarView::kMaxWidth);
  QCOMPARE(g.center().x(), 500 - 1);
  window->resize(400, 500);  // follows the window
  g = host->currentView()->geometry();
  QCOMPARE(g.width(), 400 - 2 * SnackBarView::kMargin);
  QCOMPARE(g.bottom() + 1, 500 - SnackBarView::kMargin);
  host->removeAll();
}

// A message belongs to the page on top when it appears: covering or popping
// that page takes it away, queued ones included; one shown after a pop stays.
void ToolkitTest::snackBarLeavesWithItsPage() {
  auto window = makeWindow();
  auto* column = new QVBoxLayout(window.get());
  auto* stack = new PageStack(new QLabel("first"));
  column->addWidget(stack);
  ManualClock clock;
  auto* host = SnackBarHost::of(window.get());
  host->setClock(clock);
  auto* withdraw = new QLabel("withdraw");
  stack->push(withdraw);
  host->show({.message = "Withdrawal submitted"});
  host->show({.message = "queued on withdraw"});
  stack->push(new QLabel("chat"));  // covered: both go
  QCOMPARE(host->currentMessage(), std::nullopt);
  QCOMPARE(host->queuedCount(), 0);
  host->show({.message = "Profile updated"});
  stack->pop();  // popped: its message goes with it
  QCOMPARE(host->currentMessage(), std::nullopt);
  stack->pop();
  host->show({.message = "Ticket created"});  // after the pop: it stays on the page below
  QCOMPARE(host->currentMessage(), QStringLiteral("Ticket created"));
  clock.advance(SnackBarSpec::kDefaultDurationMs);
  QCOMPARE(host->currentMessage(), std::nullopt);
  // A sign-out notice belongs to no page.
  stack->push(new QLabel("settings"));
  host->show({.message = "Session ended", .outlivesSignOut = true});
  stack->popToFirst();
  QCOMPARE(host->currentMessage(), QStringLiteral("Session ended"));
  host->removeAll();
}

// The message floats above fixed controls at the window's bottom (a submit bar,
// a reply box) instead of over them; a list that scrolls does not move it.
void ToolkitTest::snackBarStaysAboveTheBottomControls() {
  auto window = makeWindow(QSize(1000, 700));
  auto* column = new QVBoxLayout(window.get());
  column->setContentsMargins(0, 0, 0, 0);
  auto* stack = new PageStack(new QLabel("first"));
  column->addWidget(stack);
  auto* page = new QWidget;
  auto* pageColumn = new QVBoxLayout(page);
  pageColumn->setContentsMargins(16, 0, 16, 12);
  auto* list = new QScrollArea;
  auto* rows = new QWidget;
  auto* rowsColumn = new QVBoxLayout(rows);
  for (int i = 0; i < 30; ++i) rowsColumn->addWidget(new QPushButton(QString::number(i)));
  list->setWidget(rows);
  pageColumn->addWidget(list, 1);
  auto* submit = new QPushButton("WITHDRAW");
  submit->setFixedHeight(48);
  pageColumn->addWidget(submit);
  stack->push(page);
  QCoreApplication::processEvents();
  auto* host = SnackBarHost::of(window.get());
  host->show({.message = "Withdrawal submitted"});
  const QRect submitArea(submit->mapTo(window.get(), QPoint(0, 0)), submit->size());
  const QRect notice = host->currentView()->geometry();
  QVERIFY(!notice.intersects(submitArea));
  QVERIFY(notice.bottom() < submitArea.top());
  QVERIFY(notice.bottom() >= submitArea.top() - 2 * SnackBarView::kMargin);
  // Without the bar it sits at the window's bottom again, over the list's rows.
  submit->hide();
  window->resize(1000, 701);
  QCOMPARE(host->currentView()->geometry().bottom() + 1, 701 - SnackBarView::kMargin);
  host->removeAll();
}

// A button that trades is never under a message, not even in a list that scrolls;
// nor is a control of an open sheet. A sheet opened under a message, or one that
// grows under it, moves it off their controls, and it stays on top.
void ToolkitTest::snackBarKeepsOffTradeButtonsAndSheetControls() {
  auto window = makeWindow(QSize(1000, 700));
  auto* column = new QVBoxLayout(window.get());
  column->setContentsMargins(0, 0, 0, 0);
  auto* list = new QScrollArea;
  list->setWidgetResizable(true);
  auto* rows = new QWidget;
  auto* rowsColumn = new QVBoxLayout(rows);
  rowsColumn->addStretch(1);
  auto* buy = new QLabel("BUY");  // not a button: it takes taps on its own
  buy->setFixedHeight(46);
  keepSnackBarsOff(buy);
  rowsColumn->addWidget(buy);
  list->setWidget(rows);
  column->addWidget(list);
  QCoreApplication::processEvents();
  const auto areaOf = [&](QWidget* w) { return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size()); };
  auto* host = SnackBarHost::of(window.get());
  host->show({.message = "Order refused", .actionLabel = "Try Again", .action = [] {}});
  SnackBarView* view = host->currentView();
  QVERIFY(!view->geometry().intersects(areaOf(buy)));
  QVERIFY(view->geometry().bottom() < areaOf(buy).top());

  // A sheet opened under the message, then grown by a row of controls at its top.
  auto* content = new QWidget;
  auto* sheetColumn = new QVBoxLayout(content);
  auto* levels = new QPushButton("S / L");
  levels->setFixedHeight(40);
  levels->hide();
  auto* field = new QLineEdit;
  auto* sell = new QPushButton("SELL");
  sell->setFixedHeight(46);
  keepSnackBarsOff(sell);
  sheetColumn->addWidget(levels);
  sheetColumn->addWidget(new QLabel("Margin"));
  sheetColumn->addWidget(field);
  sheetColumn->addWidget(sell);
  BottomSheet* sheet = BottomSheet::open(window.get(), content);
  // Off every control, and the first to take a tap where it shows.
  const auto clear = [&] {
    const QRect notice = view->geometry();
    QWidget* top = window->childAt(notice.center());
    return (top == view || view->isAncestorOf(top)) && !notice.intersects(areaOf(buy)) &&
           !notice.intersects(areaOf(sell)) && !notice.intersects(areaOf(field)) &&
           !(levels->isVisible() && notice.intersects(areaOf(levels)));
  };
  QVERIFY(test::waitUntil(clear));
  const QRect before = view->geometry();
  levels->show();
  QVERIFY(test::waitUntil([&] { return levels->isVisible() && view->geometry() != before && clear(); }));
  sheet->dismiss();
  host->removeAll();
}

void ToolkitTest::backActionGoesBack_data() {
  QTest::addColumn<QString>("trigger");
  for (const char* trigger : {"escape", "alt+left", "mouse back"}) QTest::newRow(trigger) << QString(trigger);
}

// Escape, Alt+Left and the mouse's back button act as the back arrow of the page
// on top, with its leave rules; an open sheet closes first.
void ToolkitTest::backActionGoesBack() {
  QFETCH(QString, trigger);
  auto window = makeWindow();
  auto* column = new QVBoxLayout(window.get());
  auto* stack = new PageStack(new QLabel("first"));
  column->addWidget(stack);
  QCoreApplication::processEvents();
  const auto back = [&](QWidget* target) {
    if (trigger == u"escape") QTest::keyClick(target, Qt::Key_Escape);
    if (trigger == u"alt+left") QTest::keyClick(target, Qt::Key_Left, Qt::AltModifier);
    if (trigger == u"mouse back") QTest::mouseClick(target, Qt::BackButton);
  };
  const auto page = [](QWidget* top) {
    auto* p = new QWidget;
    auto* layout = new QVBoxLayout(p);
    if (top) layout->addWidget(top);
    layout->addWidget(new QLabel("body"));
    return p;
  };
  // A page with the back arrow: popped.
  auto* plainBar = new BackAppBar("Deposit Details");
  stack->push(page(plainBar));
  back(plainBar);
  QCOMPARE(stack->depth(), 1);
  // A page that asks first: asked, still there.
  auto* asking = new BackAppBar("Payment");
  int asked = 0;
  asking->setOnLeading([&] { ++asked; });
  stack->push(page(asking));
  back(asking);
  QCOMPARE(asked, 1);
  QCOMPARE(stack->depth(), 2);
  stack->pop();
  // A page with its own marked back control: pressed.
  auto* own = new QPushButton("back");
  BackNavigation::markBackButton(own);
  int pressed = 0;
  QObject::connect(own, &QPushButton::clicked, own, [&] { ++pressed; });
  stack->push(page(own));
  back(own);
  QCOMPARE(pressed, 1);
  stack->pop();
  // A page without one: popped all the same.
  auto* bare = page(nullptr);
  stack->push(bare);
  back(bare);
  QCOMPARE(stack->depth(), 1);
  // An open sheet closes first and gives none; the page stays.
  auto* under = page(new BackAppBar("Trade"));
  stack->push(under);
  auto* sheet = BottomSheet::open(window.get(), sheetContent(200));
  QPointer<BottomSheet> alive(sheet);
  back(sheet);
  QVERIFY(test::waitUntil([&] { return !alive || !alive->isVisible(); }));
  QCOMPARE(stack->depth(), 2);
  // One that must be answered stays, and so does the page.
  auto* required = BottomSheet::open(window.get(), sheetContent(200), false);
  back(required);
  QVERIFY(required->isVisible());
  QCOMPARE(stack->depth(), 2);
  required->dismiss();
  // At the first page nothing goes.
  stack->popToFirst();
  back(stack->first());
  QCOMPARE(stack->depth(), 1);
}

void ToolkitTest::bottomSheetReturnsItsValue() {
  auto window = makeWindow();
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  auto* modify = new QPushButton("MODIFY");
  layout->addWidget(modify);
  auto* sheet = BottomSheet::open(window.get(), content);
  QCOMPARE(BottomSheet::containing(modify), sheet);
  QObject::connect(modify, &QPushButton::clicked, modify,
                   [modify] { BottomSheet::containing(modify)->complete(1.0851); });
  auto result = sheet->result<double>();
  QTest::mouseClick(modify, Qt::LeftButton);
  QCOMPARE(test::await(std::move(result)), std::optional<double>(1.0851));
  QVERIFY(test::waitUntil([&] { return window->findChildren<BottomSheet*>().isEmpty(); }));
}

void ToolkitTest::bottomSheetDismissedGivesNone_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("escape") << "escape";
  QTest::newRow("scrim click") << "scrim";
  QTest::newRow("window closed") << "window";
}

void ToolkitTest::bottomSheetDismissedGivesNone() {
  QFETCH(QString, how);
  auto window = makeWindow();
  auto* sheet = BottomSheet::open(window.get(), sheetContent(200));
  auto result = sheet->result<double>();
  if (how == "escape") QTest::keyClick(sheet, Qt::Key_Escape);
  if (how == "scrim") QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(400, 20));
  if (how == "window") window.reset();
  QCOMPARE(test::await(std::move(result)), std::nullopt);
}

void ToolkitTest::bottomSheetSitsAtTheBottom() {
  auto window = makeWindow(QSize(1200, 800));
  auto* sheet = BottomSheet::open(window.get(), sheetContent(300));
  QWidget* panel = sheet->content()->parentWidget();
  while (panel->parentWidget() != sheet) panel = panel->parentWidget();
  QCOMPARE(sheet->geometry(), window->rect());
  QCOMPARE(panel->geometry().bottom() + 1, 800);
  QCOMPARE(panel->width(), BottomSheet::kMaxWidth);
  QVERIFY(panel->height() >= 300);
  // A tall content is held to 90 % of the window and scrolls.
  auto* tall = BottomSheet::open(window.get(), sheetContent(2000));
  QWidget* tallPanel = tall->content()->parentWidget();
  while (tallPanel->parentWidget() != tall) tallPanel = tallPanel->parentWidget();
  QCOMPARE(tallPanel->height(), 720);
  // A sheet that may not be dismissed ignores Escape.
  auto* fixed = BottomSheet::open(window.get(), sheetContent(100), false);
  QTest::keyClick(fixed, Qt::Key_Escape);
  QVERIFY(!fixed->completion()->isDone());
  fixed->complete(QStringLiteral("done"));
  tall->dismiss();
  sheet->dismiss();
}

void ToolkitTest::confirmDialogAnswers() {
  auto window = makeWindow();
  auto* dialog = ConfirmDialog::open(
      window.get(), {.title = "Close all positions?", .confirmLabel = "Close all", .destructive = true});
  auto yes = dialog->result<bool>();
  QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
  QCOMPARE(test::await(std::move(yes)), std::optional<bool>(true));

  auto asked = ConfirmDialog::ask(window.get(), {.title = "Sign out?"});
  auto* second = window->findChildren<ConfirmDialog*>().last();
  QTest::mouseClick(second->cancelButton(), Qt::LeftButton);
  QCOMPARE(test::await(std::move(asked)), false);

  auto dismissed = ConfirmDialog::ask(window.get(), {.title = "Discard?"});
  auto* third = window->findChildren<ConfirmDialog*>().last();
  QTest::keyClick(third, Qt::Key_Escape);
  QCOMPARE(test::await(std::move(dismissed)), false);
}

void ToolkitTest::pageStackPushesAndPops() {
  auto* home = new QLabel("home");
  PageStack stack(home);
  QCOMPARE(stack.depth(), 1);
  QVERIFY(!stack.pop());  // the first page stays
  auto* login = new QLabel("login");
  stack.push(login);
  QCOMPARE(stack.top(), login);
  QCOMPARE(PageStack::of(login), &stack);
  stack.push(new QLabel("reset"));
  QCOMPARE(stack.depth(), 3);
  QVERIFY(stack.pop());
  QCOMPARE(stack.top(), login);
  stack.push(new QLabel("register"));
  stack.popToFirst();
  QCOMPARE(stack.depth(), 1);
  QCOMPARE(stack.top(), home);
  // A page deleted by its owner leaves the stack.
  auto* gone = new QLabel("gone");
  stack.push(gone);
  delete gone;
  QCOMPARE(stack.depth(), 1);
  // A page closing itself late (a save answering after the trader went back) takes
  // nothing else with it; only the page on top, or a widget inside it, pops.
  auto* settings = new QWidget;
  auto* saveButton = new QPushButton("Save", settings);
  stack.push(settings);
  QVERIFY(stack.pop());
  auto* news = new QLabel("news");
  stack.push(news);
  PageStack::popFrom(settings);
  QCOMPARE(stack.top(), news);
  auto* detail = new QWidget;
  auto* closeButton = new QPushButton("Close", detail);
  stack.push(detail);
  PageStack::popFrom(news);
  QCOMPARE(stack.top(), detail);
  PageStack::popFrom(closeButton);
  QCOMPARE(stack.top(), news);
  Q_UNUSED(saveButton);
}

void ToolkitTest::pushedPageGivesBackAValue() {
  PageStack stack(new QLabel("tab"));
  auto* form = new QLabel("kyc");
  auto submitted = stack.pushForResult<bool>(form);
  PageStack::of(form)->pop(true);
  QCOMPARE(test::await(std::move(submitted)), std::optional<bool>(true));
  auto closed = stack.pushForResult<bool>(new QLabel("kyc"));
  stack.popToFirst();
  QCOMPARE(test::await(std::move(closed)), std::nullopt);
  std::optional<QCoro::Task<std::optional<int>>> orphan;
  {
    PageStack dying(new QLabel("root"));
    orphan.emplace(dying.pushForResult<int>(new QLabel("top")));
  }
  QCOMPARE(test::await(std::move(*orphan)), std::nullopt);
}

void ToolkitTest::fieldsTakeTheWheelOnlyWithFocus_data() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("drop-down") << "combo";
  QTest::newRow("spin box") << "spin";
  QTest::newRow("date field") << "date";
}

// A page of rows with one field in the middle: a wheel turned over the field
// scrolls the page until the field has the focus, then changes the field.
void ToolkitTest::fieldsTakeTheWheelOnlyWithFocus() {
  QFETCH(QString, kind);
  QWidget window;
  auto* area = new QScrollArea;
  auto* content = new QWidget;
  auto* rows = new QVBoxLayout(content);
  for (int i = 0; i < 20; ++i) rows->addWidget(new QLabel(QStringLiteral("row %1").arg(i)));
  QWidget* field = nullptr;
  std::function<QString()> value;
  if (kind == "combo") {
    auto* combo = new QComboBox;
    combo->addItems({"Passport", "National ID card", "Driving licence"});
    value = [combo] { return combo->currentText(); };
    field = combo;
  } else if (kind == "spin") {
    auto* spin = new QSpinBox;
    spin->setRange(0, 100);
    spin->setValue(50);
    value = [spin] { return spin->text(); };
    field = spin;
  } else {
    auto* date = new QDateEdit(QDate(2024, 3, 5));
    value = [date] { return date->date().toString(Qt::ISODate); };
    field = date;
  }
  rows->addWidget(field);
  for (int i = 0; i < 40; ++i) rows->addWidget(new QLabel(QStringLiteral("row %1").arg(i)));
  area->setWidget(content);
  area->setWidgetResizable(true);
  auto* column = new QVBoxLayout(&window);
  column->addWidget(area);
  window.resize(300, 400);
  window.show();
  QApplication::setActiveWindow(&window);
  QVERIFY(QTest::qWaitForWindowActive(&window));
  area->setFocus();
  QTRY_VERIFY(area->hasFocus());
  area->ensureWidgetVisible(field);
  QScrollBar* bar = area->verticalScrollBar();

  const QString before = value();
  const int top = bar->value();
  test::turnWheelOver(field, -1);
  QCOMPARE(value(), before);
  QVERIFY(bar->value() > top);
  QVERIFY(!field->hasFocus());
  QVERIFY((field->focusPolicy() & Qt::WheelFocus) != Qt::WheelFocus);  // a turn gives no focus

  field->setFocus(Qt::TabFocusReason);
  QTRY_VERIFY(field->hasFocus());
  const int held = bar->value();
  test::turnWheelOver(field, -1);
  QVERIFY(value() != before);
  QCOMPARE(bar->value(), held);
}

void ToolkitTest::dropDownsShowTheirArrow_data() {
  QTest::addColumn<bool>("dark");
  QTest::newRow("light") << false;
  QTest::newRow("dark") << true;
}

// A drop-down of the theme, chosen or showing its hint, focused or not, carries
// an arrow at its right end: it does not pass for a text field.
void ToolkitTest::dropDownsShowTheirArrow() {
  QFETCH(bool, dark);
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  const auto light = qScopeGuard([] { AppThemeHost::instance().apply(AppThemes::lightTheme()); });
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* chosen = new QComboBox;
  chosen->setObjectName(QStringLiteral("chosen"));
  chosen->addItems({QStringLiteral("Passport"), QStringLiteral("National ID")});
  auto* hint = new QComboBox;
  hint->setObjectName(QStringLiteral("hint"));
  hint->setPlaceholderText(QStringLiteral("Select a country"));
  hint->addItems({QStringLiteral("Germany"), QStringLiteral("France")});
  hint->setCurrentIndex(-1);
  auto* line = new QLineEdit(QStringLiteral("A text field beside them"));
  for (QWidget* w : {static_cast<QWidget*>(chosen), static_cast<QWidget*>(hint), static_cast<QWidget*>(line)})
    column->addWidget(w);
  column->addStretch();
  window.resize(420, 260);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QStringList plain = test::dropDownsWithoutArrow(&window);
  QVERIFY2(plain.isEmpty(), qPrintable(plain.join(QStringLiteral("; "))));
  chosen->setFocus(Qt::TabFocusReason);
  QVERIFY(test::waitUntil([&] { return chosen->hasFocus(); }));
  plain = test::dropDownsWithoutArrow(&window);
  QVERIFY2(plain.isEmpty(), qPrintable(plain.join(QStringLiteral("; "))));
  test::saveScreen(&window, QStringLiteral("theme_drop_down_closed_%1").arg(dark ? "dark" : "light"));
}

void ToolkitTest::dropDownsShowEveryChoiceAfterAClick_data() {
  QTest::addColumn<int>("choices");
  QTest::addColumn<bool>("dark");
  for (const bool dark : {false, true}) {
    for (const int choices : {3, 5, 10}) {
      QTest::newRow(qPrintable(QStringLiteral("%1 choices %2").arg(choices).arg(dark ? "dark" : "light")))
          << choices << dark;
    }
  }
}

// A drop-down of the theme opened by a mouse click, as a user opens it (the click
// gives it the focus first): every choice shows whole, with nothing to scroll, in
// a list that lies on the screen.
void ToolkitTest::dropDownsShowEveryChoiceAfterAClick() {
  QFETCH(int, choices);
  QFETCH(bool, dark);
  if (QGuiApplication::platformName() != u"xcb") QSKIP("needs an X display");
  AppThemeHost::instance().apply(dark ? AppThemes::darkTheme() : AppThemes::lightTheme());
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* combo = new QComboBox;
  for (int i = 0; i < choices; ++i) combo->addItem(QStringLiteral("Choice %1").arg(i + 1));
  column->addWidget(new QLabel(QStringLiteral("Above")));
  column->addWidget(combo);
  column->addWidget(new QLabel(QStringLiteral("Below")));
  column->addStretch();
  window.resize(400, 600);
  window.show();
  window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window));
  QTest::mouseClick(combo, Qt::LeftButton, {}, combo->rect().center());
  QAbstractItemView* list = combo->view();
  QVERIFY(test::waitUntil([&] { return list->isVisible(); }));
  QTest::qWait(50);  // drawn on the screen
  QWidget* popup = list->window();
  const QRect onScreen(popup->mapToGlobal(QPoint(0, 0)), popup->size());
  QVERIFY(popup->screen()->availableGeometry().contains(onScreen));
  const int arrows = test::visibleScrollArrows(popup);
  const QRect viewport = list->viewport()->rect();
  QVERIFY2(arrows == 0 && list->verticalScrollBar()->maximum() == 0,
           qPrintable(QStringLiteral("the list shows %1 scroll arrow(s) and scrolls %2 step(s) (popup %3 high, "
                                     "rows in %4 px)")
                          .arg(arrows)
                          .arg(list->verticalScrollBar()->maximum())
                          .arg(onScreen.height())
                          .arg(viewport.height())));
  for (int row = 0; row < choices; ++row) {
    const QRect item = list->visualRect(combo->model()->index(row, 0));
    QVERIFY2(item.top() >= viewport.top() && item.bottom() <= viewport.bottom() &&
                 item.height() >= list->fontMetrics().height(),
             qPrintable(QStringLiteral("\"%1\" at %2..%3 in rows %4 px high")
                            .arg(combo->itemText(row))
                            .arg(item.top())
                            .arg(item.bottom())
                            .arg(viewport.height())));
  }
  popup->screen()
      ->grabWindow(0, 0, 0, 400, 600)
      .save(test::screensDir() +
            QStringLiteral("/theme_drop_down_%1_%2.png").arg(choices).arg(dark ? "dark" : "light"));
  combo->hidePopup();
  AppThemeHost::instance().apply(AppThemes::lightTheme());
}

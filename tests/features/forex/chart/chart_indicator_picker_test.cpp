/*
 * Exercises the indicator picker at two levels. The model tests drive search, category filter,
 * selection and the limit of three lower-pane studies without any window. The sheet tests open the
 * real bottom sheet in a window, click its controls and then await the task, which yields the
 * chosen ids, or nothing if the sheet was dismissed. Expected lists and counts are mostly worked
 * out from the catalogue, so they follow it when it changes.
 */
#include "features/forex/chart/chart_indicator_picker_test.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "core/widgets/bottom_sheet.h"
#include "features/forex/chart/domain/indicators/chart_indicator_catalog.h"
#include "features/forex/chart/presentation/widgets/chart_indicator_picker_sheet.h"
#include "support/test_support.h"

using namespace qv;

// Lets the optional list serve as the result column of sheetExits_data.
Q_DECLARE_METATYPE(std::optional<QStringList>)

namespace {

using Category = ChartIndicatorCategory;

int catalogueCount(Category category) {
  int n = 0;
  for (const ChartIndicatorSpec& spec : ChartIndicatorCatalog::all()) n += spec.category == category ? 1 : 0;
  return n;
}

// Flattens the sections in display order, so that one comparison covers both which entries are
// listed and their order.
QStringList listedIds(const ChartIndicatorPickerModel& model) {
  QStringList ids;
  for (const auto& section : model.sections()) {
    for (const ChartIndicatorSpec* spec : section.entries) ids << spec->id;
  }
  return ids;
}

// A second statement of the search rule, kept apart from the model so that the two can be
// compared. The query must already be trimmed and in lower case, since only the entry's texts are
// lowered here.
bool matches(const ChartIndicatorSpec& spec, const QString& q) {
  return spec.title.toLower().contains(q) || spec.shortLabel.toLower().contains(q) ||
         chartIndicatorCategoryLabel(spec.category).toLower().contains(q);
}

}  // namespace

void ChartIndicatorPickerTest::queryMatchesTitleLabelOrCategory_data() {
  QTest::addColumn<QString>("query");
  QTest::addColumn<int>("filter");  // −1: "Browse"
  QTest::addColumn<QString>("mustList");
  QTest::addColumn<QStringList>("sectionTitles");
  QTest::newRow("blanks and case ignored") << " RSI " << -1 << "rsi-14" << QStringList{"OSCILLATORS & MOMENTUM"};
  // The word comes from the category label, so the whole volume category must be listed, whatever
  // its entries are called.
  QTest::newRow("part of a category label") << "flow" << -1 << "" << QStringList{"VOLUME & FLOW"};
  QTest::newRow("filter and query") << "ma" << int(Category::oscillators) << ""
                                    << QStringList{"OSCILLATORS & MOMENTUM"};
  // The blanks and the percent sign must come back unchanged in the no-match text, although the
  // search itself ignores the outer blanks.
  QTest::newRow("no match") << " Zq% " << -1 << "" << QStringList{};
}

void ChartIndicatorPickerTest::queryMatchesTitleLabelOrCategory() {
  QFETCH(QString, query);
  QFETCH(int, filter);
  QFETCH(QString, mustList);
  QFETCH(QStringList, sectionTitles);
  ChartIndicatorPickerModel model({});
  model.setQuery(query);
  // The filter is set after the query and must not reset it: an entry has to pass both.
  if (filter >= 0) model.tapCategory(Category(filter));
  const auto sections = model.sections();
  QStringList titles;
  for (const auto& s : sections) titles << s.title;
  QCOMPARE(titles, sectionTitles);
  const QString q = query.trimmed().toLower();
  const QStringList listed = listedIds(model);
  if (!mustList.isEmpty()) QVERIFY(listed.contains(mustList));
  // Every entry that should be listed is, in catalogue order, and nothing else.
  QStringList expected;
  for (const ChartIndicatorSpec& spec : ChartIndicatorCatalog::all()) {
    if (filter >= 0 && spec.category != Category(filter)) continue;
    if (matches(spec, q)) expected << spec.id;
  }
  QCOMPARE(listed, expected);
  if (query == "flow") QCOMPARE(int(listed.size()), catalogueCount(Category::volume));
  // Proves that the query narrows the filtered category, rather than the filter alone deciding the
  // list.
  if (filter >= 0) QVERIFY(listed.size() < catalogueCount(Category(filter)));
  // The no-match text repeats the query as typed.
  if (sections.isEmpty()) QCOMPARE(model.noMatchText(), QString("No indicators match \" Zq% \""));
}

void ChartIndicatorPickerTest::categoryTabs() {
  ChartIndicatorPickerModel model({});
  // With no filter and no query, each of the six categories has its section.
  QCOMPARE(model.sections().size(), qsizetype(6));
  QCOMPARE(model.sections()[0].category, Category::movingAverages);
  model.tapCategory(Category::trend);
  QCOMPARE(model.sections().size(), qsizetype(1));
  QCOMPARE(int(model.sections()[0].entries.size()), catalogueCount(Category::trend));
  // The selected tab again shows everything, like "Browse".
  model.tapCategory(Category::trend);
  QVERIFY(!model.categoryFilter());
  model.tapCategory(Category::volume);
  // Tapping another category replaces the filter; the two are not combined.
  model.tapCategory(Category::structure);
  QCOMPARE(model.categoryFilter(), std::optional(Category::structure));
  model.tapCategory(std::nullopt);
  QVERIFY(!model.categoryFilter());
}

void ChartIndicatorPickerTest::toggleMovesAnIdToTheEnd() {
  ChartIndicatorPickerModel model({"rsi-14", "macd", "stoch", "ema-20"});
  // Removing a lower-pane study frees one of the three places, which lets the same id be added
  // again, now at the end.
  model.toggle("rsi-14");
  QCOMPARE(model.selected(), QStringList({"macd", "stoch", "ema-20"}));
  model.toggle("rsi-14");
  QCOMPARE(model.selected(), QStringList({"macd", "stoch", "ema-20", "rsi-14"}));
  // Every overlay goes on; no further lower study.
  for (const ChartIndicatorSpec& spec : ChartIndicatorCatalog::all()) {
    // The check is needed because toggling an active id would remove it. With macd, stoch and
    // rsi-14 in place, each further lower-pane study is refused.
    if (!model.isActive(spec.id)) model.toggle(spec.id);
  }
  int overlays = 0;
  for (const ChartIndicatorSpec& spec : ChartIndicatorCatalog::all()) {
    overlays += spec.pane == ChartIndicatorPane::overlay ? 1 : 0;
    QCOMPARE(model.isActive(spec.id), spec.pane == ChartIndicatorPane::overlay || spec.id == u"macd" ||
                                          spec.id == u"stoch" || spec.id == u"rsi-14");
  }
  // The overlays and the three studies account for the whole selection, so refused ids leave no
  // trace and none is listed twice.
  QCOMPARE(model.selected().size(), qsizetype(overlays + 3));
  // The notice names the three active studies in the order of selection, then the study refused
  // last; the catalogue ends with the volume bars.
  QCOMPARE(model.limitNotice(), std::optional<QString>("Only 3 lower-pane studies fit under the chart. "
                                                       "Remove MACD, Stoch or RSI 14 to add Volume."));
}

void ChartIndicatorPickerTest::addedText_data() {
  QTest::addColumn<QStringList>("ids");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("chips");
  QTest::newRow("none") << QStringList{} << "None added" << 0;
  // The text counts the selected ids, while chips need a catalogue entry: ema-20 and gone-1 give
  // "2 added" but one chip.
  QTest::newRow("an unknown id counts but has no chip") << QStringList{"ema-20", "gone-1"} << "2 added" << 1;
}

void ChartIndicatorPickerTest::addedText() {
  QFETCH(QStringList, ids);
  QFETCH(QString, text);
  QFETCH(int, chips);
  ChartIndicatorPickerModel model(ids);
  QCOMPARE(model.addedText(), text);
  QCOMPARE(int(model.selectedSpecs().size()), chips);
}

void ChartIndicatorPickerTest::sheetExits_data() {
  QTest::addColumn<QString>("exit");
  QTest::addColumn<std::optional<QStringList>>("result");
  const QStringList current{"ema-20", "rsi-14"};
  QTest::newRow("DONE unchanged") << "done" << std::optional(current);
  QTest::newRow("back arrow unchanged") << "back" << std::optional(current);
  // An empty list is a real answer, meaning that all indicators go. It must stay distinct from the
  // dismissed case below, which yields no list at all.
  QTest::newRow("Delete All then DONE") << "deleteAll" << std::optional(QStringList{});
  QTest::newRow("dismissed") << "dismiss" << std::optional<QStringList>();
}

void ChartIndicatorPickerTest::sheetExits() {
  QFETCH(QString, exit);
  QFETCH(std::optional<QStringList>, result);
  QWidget window;
  window.resize(700, 900);
  window.show();
  // The sheet has to exist as soon as this call returns, since the next line looks it up. The ids
  // must equal the current list in the data function, which the unchanged exits expect back.
  auto task = showChartIndicatorPickerSheet(&window, {"ema-20", "rsi-14"});
  auto* sheet = window.findChild<ChartIndicatorPickerSheet*>();
  QVERIFY(sheet);
  // The sheet takes 88 % of the window (its content starts under the drag handle).
  QCOMPARE(sheet->mapTo(&window, QPoint(0, 0)).y(), 900 - int(900 * 0.88) + 22);
  if (exit == "done") sheet->doneButton()->click();
  if (exit == "back") sheet->backButton()->click();
  if (exit == "deleteAll") {
    // Delete All empties the selection and hides its own button, but the sheet stays open until
    // DONE is clicked.
    sheet->deleteAllButton()->click();
    QVERIFY(sheet->deleteAllButton()->isHidden());
    QCOMPARE(sheet->addedLabel()->text(), QString("None added"));
    sheet->doneButton()->click();
  }
  if (exit == "dismiss") BottomSheet::containing(sheet)->dismiss();
  // The exit has to be triggered before this await, because the task finishes only when the sheet
  // closes.
  QCOMPARE(test::await(std::move(task)), result);
}

void ChartIndicatorPickerTest::sheetControls() {
  QWidget window;
  window.resize(1400, 900);
  window.show();
  auto task = showChartIndicatorPickerSheet(&window, {"ema-20"});
  auto* sheet = window.findChild<ChartIndicatorPickerSheet*>();
  QVERIFY(sheet);
  // Positions of rows, tabs and chips are read below, so the window must be on screen first.
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QCOMPARE(sheet->addedLabel()->text(), QString("1 added"));
  QVERIFY(sheet->clearButton()->isHidden());

  // A tap on a row adds its study at the end; on an active row removes it.
  PickerIndicatorList* list = sheet->list();
  // The row may lie outside the visible part of the list, so it is brought into view before its
  // rectangle is used for a click.
  list->showRow("rsi-14");
  const auto rsiRow = list->rowRect("rsi-14");
  QVERIFY(rsiRow);
  QTest::mouseClick(list, Qt::LeftButton, {}, rsiRow->center().toPoint());
  QCOMPARE(sheet->model().selected(), QStringList({"ema-20", "rsi-14"}));
  QCOMPARE(sheet->addedLabel()->text(), QString("2 added"));
  // The task is done once the sheet has closed, so this tells whether a click wrongly ended the
  // choice.
  const auto open = [sheet] { return !BottomSheet::containing(sheet)->completion()->isDone(); };
  QVERIFY(open());

  // Typing filters; the clear button empties the field and the query.
  test::type(sheet->searchField(), "macd");
  QVERIFY(!sheet->clearButton()->isHidden());
  QVERIFY(list->rowRect("macd"));
  // A row that is filtered out has no rectangle, which makes the optional a test of whether it is
  // listed.
  QVERIFY(!list->rowRect("rsi-14"));
  sheet->clearButton()->click();
  QCOMPARE(sheet->searchField()->text(), QString());
  QVERIFY(list->rowRect("rsi-14"));
  QVERIFY(open());

  // Category tabs: tapping the selected one clears the filter.
  PickerCategoryTabs* tabs = sheet->tabs();
  const QList<QRectF> rects = tabs->tabRects();
  // Tab 4 belongs to the oscillators, as the filter check confirms. The same rectangle serves for
  // the second tap.
  QTest::mouseClick(tabs, Qt::LeftButton, {}, rects[4].center().toPoint());
  QCOMPARE(sheet->model().categoryFilter(), std::optional(Category::oscillators));
  QCOMPARE(list->sections().size(), qsizetype(1));
  QTest::mouseClick(tabs, Qt::LeftButton, {}, rects[4].center().toPoint());
  QVERIFY(!sheet->model().categoryFilter());
  QVERIFY(open());

  // A chip's delete mark removes its study.
  PickerChipWrap* chips = sheet->chips();
  // Chips follow the selection order, so the first one is ema-20. The rectangles are asked for at
  // the widget's current width to match the layout on screen.
  const QRectF first = chips->chipRects(chips->width())[0];
  // The delete mark sits at the chip's right end, so the click lands 12 pixels inside that edge.
  QTest::mouseClick(chips, Qt::LeftButton, {}, QPoint(int(first.right()) - 12, int(first.center().y())));
  QCOMPARE(sheet->model().selected(), QStringList({"rsi-14"}));
  QVERIFY(open());
  sheet->doneButton()->click();
  // The result is the edited selection, not the ema-20 the sheet was opened with.
  QCOMPARE(test::await(std::move(task)), std::optional(QStringList{"rsi-14"}));
}

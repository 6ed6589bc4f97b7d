/*
 * Guards the indicator catalogue and the saved set of active indicators. The first tests check the
 * fixed list: its size, order, panes, categories, plot styles and lookup by id. The others write a
 * set to an in-memory preferences store and load it again, where unknown ids, repeats and surplus
 * lower-pane studies are filtered out. Each test, and each data row, has its own store, so nothing
 * saved carries over.
 */
#include "features/forex/chart/chart_indicator_catalog_test.h"

#include <QSet>
#include <QTest>

#include "core/storage/in_memory_preferences_store.h"
#include "features/forex/chart/domain/indicators/chart_indicator_catalog.h"

using namespace qv;

// Makes the preference value known to Qt's meta-type system; activeSet_data uses it, wrapped in an
// optional, as a column type.
Q_DECLARE_METATYPE(qv::PreferenceValue)

void ChartIndicatorCatalogTest::holdsSixtyEightEntriesInOrder() {
  // The list is held by reference so that the address comparison at the end of the test is
  // meaningful.
  const auto& all = ChartIndicatorCatalog::all();
  QCOMPARE(all.size(), 68);
  QSet<QString> ids;
  for (int i = 0; i < all.size(); ++i) {
    ids.insert(all[i].id);
    // Overlays fill positions 0 to 40 and lower-pane studies 41 to 67. An indicator added in the
    // wrong block fails here, and any addition shifts the positions checked below.
    QCOMPARE(all[i].pane, i < 41 ? ChartIndicatorPane::overlay : ChartIndicatorPane::subpane);
    QVERIFY(all[i].compute);
    QVERIFY(!ChartIndicatorCatalog::plotTemplates(all[i]).isEmpty());
  }
  // The set drops repeats, so a size of 68 proves that the ids are unique.
  QCOMPARE(ids.size(), 68);
  QCOMPARE(all.first().id, QStringLiteral("sma-5"));
  QCOMPARE(all[25].id, QStringLiteral("ema-ribbon"));
  QCOMPARE(all[40].id, QStringLiteral("sr-zones"));
  QCOMPARE(all[41].id, QStringLiteral("rsi-14"));
  QCOMPARE(all.last().id, QStringLiteral("vol-bars"));
  QCOMPARE(&ChartIndicatorCatalog::all(), &all);  // built once
}

// The six counts add up to 68, so no entry lies outside these categories. Category does not decide
// the pane: oscillators and volume hold 25 entries together, while 27 entries are lower-pane
// studies.
void ChartIndicatorCatalogTest::categoryCounts() {
  QHash<ChartIndicatorCategory, int> counts;
  for (const auto& spec : ChartIndicatorCatalog::all()) ++counts[spec.category];
  QCOMPARE(counts[ChartIndicatorCategory::movingAverages], 26);
  QCOMPARE(counts[ChartIndicatorCategory::trend], 6);
  QCOMPARE(counts[ChartIndicatorCategory::volatility], 7);
  QCOMPARE(counts[ChartIndicatorCategory::structure], 4);
  QCOMPARE(counts[ChartIndicatorCategory::oscillators], 18);
  QCOMPARE(counts[ChartIndicatorCategory::volume], 7);
}

void ChartIndicatorCatalogTest::entryDetails() {
  // The result of byId is dereferenced unchecked, so this helper may only be given ids that exist.
  auto plots = [](const char* id) { return ChartIndicatorCatalog::plotTemplates(*ChartIndicatorCatalog::byId(id)); };
  QCOMPARE(plots("ema-200")[0].strokeWidth, 1.6);
  QCOMPARE(plots("sma-200")[0].strokeWidth, 1.6);
  QCOMPARE(plots("sma-20")[0].strokeWidth, 1.35);
  QCOMPARE(plots("vwap")[0].strokeWidth, 1.5);

  const auto* rsi = ChartIndicatorCatalog::byId("rsi-14");
  QCOMPARE(rsi->title, QStringLiteral("RSI 14 (Relative Strength Index)"));
  QCOMPARE(rsi->shortLabel, QStringLiteral("RSI 14"));
  QCOMPARE(rsi->fixedMin, std::optional<double>(0));
  QCOMPARE(rsi->fixedMax, std::optional<double>(100));
  // The extra parentheses keep the commas inside the braces from being read as further macro
  // arguments.
  QCOMPARE(rsi->levels, (QList<double>{30, 50, 70}));

  const auto macd = plots("macd");
  QCOMPARE(macd.size(), 3);
  QCOMPARE(macd[0].label, QStringLiteral("Hist"));
  QCOMPARE(macd[1].label, QStringLiteral("MACD"));
  QCOMPARE(macd[2].label, QStringLiteral("Signal"));
  QCOMPARE(macd[0].style, ChartPlotStyle::histogram);
  // The value is in the order alpha, red, green, blue, so the leading FF means fully opaque.
  QCOMPARE(macd[0].color.rgba(), 0xFF64748Bu);
  // MACD has no fixed range, unlike RSI with its 0 to 100, but still has a level at zero.
  QVERIFY(!ChartIndicatorCatalog::byId("macd")->fixedMin);
  QCOMPARE(ChartIndicatorCatalog::byId("macd")->levels, QList<double>{0});

  const auto* sma = ChartIndicatorCatalog::byId("sma-5");
  QVERIFY(!sma->fixedMin && !sma->fixedMax && sma->levels.isEmpty());
  const auto* atr = ChartIndicatorCatalog::byId("atr-14");
  // ATR is filed under volume although a volatility category exists, and the counts in
  // categoryCounts depend on that.
  QCOMPARE(atr->category, ChartIndicatorCategory::volume);
  QCOMPARE(atr->pane, ChartIndicatorPane::subpane);
  QCOMPARE(ChartIndicatorCatalog::byId("willr-14")->fixedMin, std::optional<double>(-100));
  QCOMPARE(ChartIndicatorCatalog::byId("chop-14")->levels, (QList<double>{38.2, 61.8}));

  const auto ribbon = plots("ema-ribbon");
  QCOMPARE(ribbon.size(), 5);
  QCOMPARE(ribbon[4].label, QStringLiteral("EMA 55"));
  QCOMPARE(ribbon[4].strokeWidth, 1.2);
  QCOMPARE(plots("psar")[0].style, ChartPlotStyle::dots);
  QCOMPARE(plots("ichimoku")[3].style, ChartPlotStyle::dashed);
  QCOMPARE(ChartIndicatorCatalog::byId("auto-fib")->title,
           QStringLiteral("Auto Fibonacci Retracement (38.2% / 50% / 61.8%)"));
  QCOMPARE(ChartIndicatorCatalog::byId("sr-zones")->shortLabel, QStringLiteral("S/R Levels"));
}

void ChartIndicatorCatalogTest::byIdFindsEveryEntry() {
  // Addresses are compared, not contents: byId must return a pointer into the catalogue itself
  // rather than to a copy.
  for (const auto& spec : ChartIndicatorCatalog::all()) QCOMPARE(ChartIndicatorCatalog::byId(spec.id), &spec);
  QVERIFY(!ChartIndicatorCatalog::byId("nope"));
  // Ids are matched with case, so the upper-case form finds nothing and yields null.
  QVERIFY(!ChartIndicatorCatalog::byId("RSI-14"));
}

void ChartIndicatorCatalogTest::activeSet_data() {
  QTest::addColumn<std::optional<PreferenceValue>>("stored");
  QTest::addColumn<QStringList>("loaded");
  QTest::newRow("nothing stored") << std::optional<PreferenceValue>() << QStringList{};
  // The first rsi-14 keeps its place and the second is dropped, as is the id that the catalogue
  // does not hold.
  QTest::newRow("unknown and repeated dropped")
      << std::optional<PreferenceValue>(QStringList{"rsi-14", "nope", "rsi-14", "ema-20"})
      << QStringList{"rsi-14", "ema-20"};
  QTest::newRow("display order kept") << std::optional<PreferenceValue>(QStringList{"obv", "sma-5", "macd"})
                                      << QStringList{"obv", "sma-5", "macd"};
  // obv, rsi-14 and macd take the three lower places in stored order, so stoch and cci-20 are
  // dropped. Overlays do not count towards the limit, which is why sma-5 stays although it comes
  // after stoch.
  QTest::newRow("lower studies beyond three dropped")
      << std::optional<PreferenceValue>(QStringList{"obv", "rsi-14", "ema-20", "macd", "stoch", "sma-5", "cci-20"})
      << QStringList{"obv", "rsi-14", "ema-20", "macd", "sma-5"};
  // A stored value that is not a string list loads as an empty set, even if its text is a valid
  // id.
  QTest::newRow("another type") << std::optional<PreferenceValue>(QStringLiteral("rsi-14")) << QStringList{};
  QTest::newRow("a number") << std::optional<PreferenceValue>(qint64(3)) << QStringList{};
  QTest::newRow("empty list") << std::optional<PreferenceValue>(QStringList{}) << QStringList{};
}

void ChartIndicatorCatalogTest::activeSet() {
  QFETCH(std::optional<PreferenceValue>, stored);
  QFETCH(QStringList, loaded);
  InMemoryPreferencesStore store;
  // The first row skips this write, so it tests a store without the key. The key is spelled out
  // because changing it would leave sets already saved under it unread.
  if (stored) store.setValue("qv_chart_active_indicators_v3", *stored);
  QCOMPARE(ChartIndicatorCatalog::loadSavedIndicatorIds(store), loaded);
}

void ChartIndicatorCatalogTest::activeSetSurvivesANewStoreReader() {
  InMemoryPreferencesStore store;
  ChartIndicatorCatalog::saveIndicatorIds(store, {"macd", "ema-50", "bb-20"});
  // A later start reads the same store afresh.
  const PreferencesStore& reader = store;
  QCOMPARE(ChartIndicatorCatalog::loadSavedIndicatorIds(reader), (QStringList{"macd", "ema-50", "bb-20"}));
  // The raw value is checked too, so that the save is known to use this key and to keep the order
  // by itself.
  QCOMPARE(store.getStringList("qv_chart_active_indicators_v3"), (QStringList{"macd", "ema-50", "bb-20"}));
}

// An earlier set is saved first, so the empty one has to replace it. The key must remain with an
// empty list, rather than be removed.
void ChartIndicatorCatalogTest::savingEmptySetStoresEmptyList() {
  InMemoryPreferencesStore store;
  ChartIndicatorCatalog::saveIndicatorIds(store, {"rsi-14"});
  ChartIndicatorCatalog::saveIndicatorIds(store, {});
  QVERIFY(store.containsKey("qv_chart_active_indicators_v3"));
  QCOMPARE(store.getStringList("qv_chart_active_indicators_v3"), QStringList{});
  QCOMPARE(ChartIndicatorCatalog::loadSavedIndicatorIds(store), QStringList{});
}

void ChartIndicatorCatalogTest::failedSaveIsSwallowed() {
  InMemoryPreferencesStore store;
  ChartIndicatorCatalog::saveIndicatorIds(store, {"rsi-14"});
  // From here on the save cannot take effect. It must return normally all the same, and the set
  // saved before must still load.
  store.failWrites = true;
  ChartIndicatorCatalog::saveIndicatorIds(store, {"obv"});
  QCOMPARE(ChartIndicatorCatalog::loadSavedIndicatorIds(store), QStringList{"rsi-14"});
}

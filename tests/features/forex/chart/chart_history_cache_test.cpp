/*
 * Checks that the chart history cache holds at most 64 entries, drops the least recently used one,
 * refuses empty data and builds the expected lookup keys. Each test makes its own cache, so no
 * state passes between them. The key test runs once per row of its data function.
 */
#include "features/forex/chart/chart_history_cache_test.h"

#include <QTest>

#include "features/forex/chart/data/chart_history_cache.h"

using namespace qv;

namespace {
// The number goes into the row's first cell, so entries differ and a mix-up between keys shows.
Json rows(int n) {
  return Json::array({Json::array({n, 1.1, 1.2, 1.0, 1.15})});
}
}  // namespace

void ChartHistoryCacheTest::dropsLeastRecentlyUsed() {
  ChartHistoryCache cache;
  for (int i = 0; i < 65; ++i) cache.put(QString("k%1").arg(i), rows(i));
  QCOMPARE(cache.size(), 64);
  QVERIFY(!cache.contains("k0"));
  QVERIFY(cache.contains("k1"));
  QVERIFY(cache.read("k64").value() == rows(64));
}

void ChartHistoryCacheTest::readMakesNewest() {
  ChartHistoryCache cache;
  for (int i = 0; i < 64; ++i) cache.put(QString("k%1").arg(i), rows(i));
  // Reading k0 moves it to the end of the order, so the 65th entry pushes out k1 instead.
  QVERIFY(cache.read("k0").value() == rows(0));
  QCOMPARE(cache.keys().last(), QString("k0"));
  cache.put("k64", rows(64));
  QVERIFY(cache.contains("k0"));
  QVERIFY(!cache.contains("k1"));
  QVERIFY(!cache.read("missing"));
}

void ChartHistoryCacheTest::emptyRowsNotCached() {
  ChartHistoryCache cache;
  cache.put("empty", Json::array());
  cache.put("object", Json::object());
  QCOMPARE(cache.size(), 0);
}

void ChartHistoryCacheTest::key_data() {
  QTest::addColumn<qint64>("toMs");
  QTest::addColumn<qint64>("nowMs");
  QTest::addColumn<QString>("key");
  const qint64 now = 1'700'000'012'345LL;
  // Less than two minutes back, the key ends in toMs / 15000 rounded down: 1700000012345 gives
  // 113333334. At 120000 ms away, in either direction, it ends in toMs itself.
  QTest::newRow("ends now: 15 s slot") << now << now << "EURUSD:15m:1000:113333334";
  QTest::newRow("just within two minutes") << now - 119'999 << now << "EURUSD:15m:1000:113333326";
  QTest::newRow("two minutes back: exact") << now - 120'000 << now << "EURUSD:15m:1000:1699999892345";
  QTest::newRow("future beyond two minutes") << now + 120'000 << now << "EURUSD:15m:1000:1700000132345";
}

void ChartHistoryCacheTest::key() {
  QFETCH(qint64, toMs);
  QFETCH(qint64, nowMs);
  QFETCH(QString, key);
  QCOMPARE(ChartHistoryCache::keyFor("eurusd", "15m", 1000, toMs, nowMs), key);
}

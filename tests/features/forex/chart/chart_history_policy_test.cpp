/*
 * Pins the numbers and rules behind the forex chart's history requests and live bars: the
 * timeframe list, bar lengths and counts, the start time of a request, the price taken from a
 * feed, and the start of the bar a moment falls in. Most tests come in pairs, where a data
 * function fills a table and the slot of the same name runs once per row. Nothing is shared
 * between rows, and all times are fixed, so the results do not depend on the clock.
 */
#include "features/forex/chart/chart_history_policy_test.h"

#include <QTest>
#include <cmath>
#include <limits>

#include "features/forex/chart/domain/chart_history_policy.h"
#include "features/forex/chart/domain/forex_chart_interval.h"
#include "support/optional_metatypes.h"

using namespace qv;

namespace {
using OptDouble = std::optional<double>;
}  // namespace

// The order matters beyond display: liveBucketStart_data picks timeframes by their position in
// all(), so a moved entry would make its rows test another timeframe.
void ChartHistoryPolicyTest::intervalsInWheelOrder() {
  QStringList labels, apis;
  for (const auto& i : ForexChartInterval::all()) {
    labels << i.label;
    apis << i.api;
  }
  QCOMPARE(labels, QStringList({"M1", "M5", "M15", "M30", "H1", "H4", "D1", "W1", "MN"}));
  QCOMPARE(apis, QStringList({"1m", "5m", "15m", "30m", "1h", "4h", "1d", "1w", "1M"}));
  QCOMPARE(ForexChartInterval::defaultInterval().label, QString("M15"));
  // The month, at index 8, counts as 30 days: 30 × 86,400,000 ms.
  QCOMPARE(ForexChartInterval::all()[8].durationMs, 2'592'000'000LL);
  // Each timeframe's bar length agrees with the policy's.
  for (const auto& i : ForexChartInterval::all()) QCOMPARE(ChartHistoryPolicy::intervalMs(i.api), i.durationMs);
}

void ChartHistoryPolicyTest::tableValues_data() {
  QTest::addColumn<QString>("api");
  QTest::addColumn<qint64>("intervalMs");
  QTest::addColumn<int>("initialBars");
  QTest::addColumn<int>("maxBars");
  QTest::newRow("1m") << "1m" << 60'000LL << 360 << 2500;
  QTest::newRow("30m") << "30m" << 1'800'000LL << 384 << 2500;
  QTest::newRow("1h") << "1h" << 3'600'000LL << 504 << 2500;
  // The bar counts equal those of an unknown text, so only the 7,200,000 ms length shows that 2h
  // has its own entry.
  QTest::newRow("2h is known") << "2h" << 7'200'000LL << 360 << 2500;
  QTest::newRow("4h") << "4h" << 14'400'000LL << 1080 << 4000;
  QTest::newRow("1d") << "1d" << 86'400'000LL << 1845 << 2190;
  QTest::newRow("1w") << "1w" << 604'800'000LL << 272 << 416;
  QTest::newRow("1M month") << "1M" << 2'592'000'000LL << 120 << 240;
  // An unknown text falls back to one hour, 360 initial bars and a maximum of 2500.
  QTest::newRow("3h unknown") << "3h" << 3'600'000LL << 360 << 2500;
  // Lookup minds case. The length is the same as for 1h, so it is the 360 bars instead of 504 that
  // show the fallback.
  QTest::newRow("1H is not 1h") << "1H" << 3'600'000LL << 360 << 2500;
}

void ChartHistoryPolicyTest::tableValues() {
  QFETCH(QString, api);
  QFETCH(qint64, intervalMs);
  QFETCH(int, initialBars);
  QFETCH(int, maxBars);
  QCOMPARE(ChartHistoryPolicy::intervalMs(api), intervalMs);
  QCOMPARE(ChartHistoryPolicy::initialBars(api), initialBars);
  // The local variable maxBars hides the function of that name, so the call has to be qualified.
  QCOMPARE(qv::maxBars(api), maxBars);
}

void ChartHistoryPolicyTest::fromMs_data() {
  QTest::addColumn<QString>("api");
  QTest::addColumn<int>("bars");  // -1: not given
  QTest::addColumn<qint64>("span");
  // With no bar count given, the 15m request reaches back at least 5 days: 5 × 86,400,000 ms.
  QTest::newRow("15m floor of 5 days") << "15m" << -1 << 432'000'000LL;
  QTest::newRow("30m 8 days") << "30m" << -1 << 691'200'000LL;
  // The 1080 initial bars of 14,400,000 ms already cover 180 days, so the floor has no effect.
  QTest::newRow("4h floor does not change it") << "4h" << -1 << 15'552'000'000LL;
  QTest::newRow("1d 1845 days") << "1d" << -1 << 159'408'000'000LL;
  QTest::newRow("1d with 1845 bars equals") << "1d" << 1845 << 159'408'000'000LL;
  // A given count is used as it stands: 360 × 60,000 ms is 6 hours, well short of the 5 days.
  QTest::newRow("1m with bars has no floor") << "1m" << 360 << 21'600'000LL;
  QTest::newRow("1M 3600 days") << "1M" << -1 << 311'040'000'000LL;
}

void ChartHistoryPolicyTest::fromMs() {
  QFETCH(QString, api);
  QFETCH(int, bars);
  QFETCH(qint64, span);
  const qint64 t = 1'700'000'000'000LL;
  // The −1 in the table becomes an absent count, because giving a count and leaving it out take
  // different paths: only the latter applies the floor.
  const auto given = bars < 0 ? std::nullopt : std::optional<int>(bars);
  QCOMPARE(ChartHistoryPolicy::fromMs(api, t, given), t - span);
}

void ChartHistoryPolicyTest::feedPrice_data() {
  QTest::addColumn<double>("price");
  QTest::addColumn<OptDouble>("bid");
  QTest::addColumn<OptDouble>("ask");
  QTest::addColumn<OptDouble>("expected");
  const OptDouble none;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  QTest::newRow("price") << 1.2 << OptDouble(1.1) << OptDouble(1.3) << OptDouble(1.2);
  // A price of zero is not usable, so the middle of bid and ask is taken: (1.1000 + 1.1002) / 2 =
  // 1.1001.
  QTest::newRow("mid of bid and ask") << 0.0 << OptDouble(1.1000) << OptDouble(1.1002) << OptDouble(1.1001);
  QTest::newRow("ask alone") << 0.0 << none << OptDouble(1.1002) << OptDouble(1.1002);
  // Zero and negative numbers count as absent, so neither the price of −1 nor the ask of 0 is
  // used, and the bid is not averaged with the zero.
  QTest::newRow("bid alone") << -1.0 << OptDouble(1.1) << OptDouble(0.0) << OptDouble(1.1);
  QTest::newRow("NaN price, nothing else") << nan << none << none << none;
  QTest::newRow("infinite price falls back") << inf << OptDouble(2.0) << none << OptDouble(2.0);
}

void ChartHistoryPolicyTest::feedPrice() {
  QFETCH(double, price);
  QFETCH(OptDouble, bid);
  QFETCH(OptDouble, ask);
  QFETCH(OptDouble, expected);
  const auto got = ChartHistoryPolicy::feedPrice(price, bid, ask);
  QCOMPARE(got.has_value(), expected.has_value());
  // Comparing the doubles rather than the optionals gives QCOMPARE's fuzzy comparison, which the
  // computed middle price needs. The check above makes the dereference valid.
  if (expected) QCOMPARE(*got, *expected);
}

void ChartHistoryPolicyTest::matchInterval_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("label");  // empty: no match
  // 1M and 1m differ only in case, so these texts must be matched exactly, while labels such as D1
  // match in any case.
  QTest::newRow("1M is the month") << "1M"
                                   << "MN";
  QTest::newRow("1m is the minute") << "1m"
                                    << "M1";
  QTest::newRow("label any case") << "d1"
                                  << "D1";
  QTest::newRow("mn") << "mn"
                      << "MN";
  QTest::newRow("1h") << "1h"
                      << "H1";
  // The policy table knows 2h, but it is not one of the chart's timeframes, so there is no match.
  QTest::newRow("2h") << "2h"
                      << "";
  QTest::newRow("empty") << ""
                         << "";
}

void ChartHistoryPolicyTest::matchInterval() {
  QFETCH(QString, text);
  QFETCH(QString, label);
  // Inside this class the plain name would find the test slot, hence the qv:: prefix.
  const auto match = qv::matchInterval(text);
  QCOMPARE(match ? match->label : QString(), label);
}

// Without an anchor, bars are counted in whole lengths from the epoch. That day was a Thursday, so
// weeks start on Thursdays. In the month row, 2024-03-15 is day 19,797, which lies 27 days into
// the span that starts at day 19,770.
void ChartHistoryPolicyTest::liveBucketStart_data() {
  QTest::addColumn<int>("index");
  QTest::addColumn<qint64>("time");
  QTest::addColumn<qint64>("bucket");
  QTest::newRow("M1") << 0 << test::utcMs("2024-03-05T10:05:30Z") << test::utcMs("2024-03-05T10:05:00Z");
  QTest::newRow("D1 at midnight UTC") << 6 << test::utcMs("2024-03-05T23:59:59Z")
                                      << test::utcMs("2024-03-05T00:00:00Z");
  // 2024-03-07 is a Thursday.
  QTest::newRow("W1 from Thursday") << 7 << test::utcMs("2024-03-11T12:00:00Z") << test::utcMs("2024-03-07T00:00:00Z");
  // 30-day spans from the epoch: 19,770 days = 659 spans.
  QTest::newRow("MN 30-day span") << 8 << test::utcMs("2024-03-15T00:00:00Z") << 659LL * 2'592'000'000LL;
  // Rounding goes down, not towards zero: −30,000 belongs to the minute that starts at −60,000,
  // where plain integer division would give 0.
  QTest::newRow("before the epoch") << 0 << qint64(-30'000) << qint64(-60'000);
}

void ChartHistoryPolicyTest::liveBucketStart() {
  QFETCH(int, index);
  QFETCH(qint64, time);
  QFETCH(qint64, bucket);
  QCOMPARE(ForexChartInterval::all()[size_t(index)].liveBucketStart(time), bucket);
}

// With an anchor, weeks are counted from it in 7-day steps and months in calendar months, so live
// bars line up with the bar the anchor stands for.
void ChartHistoryPolicyTest::anchoredLiveBucketStart_data() {
  QTest::addColumn<QString>("api");
  QTest::addColumn<QString>("anchor");
  QTest::addColumn<QString>("time");
  QTest::addColumn<QString>("bucket");
  QTest::newRow("W1 same week") << "1w"
                                << "2024-03-04T00:00:00Z"
                                << "2024-03-10T23:59:59Z"
                                << "2024-03-04T00:00:00Z";
  // Three whole weeks fit between the anchor and the time: 4 March + 21 days is 25 March.
  QTest::newRow("W1 three weeks on") << "1w"
                                     << "2024-03-04T00:00:00Z"
                                     << "2024-03-27T08:00:00Z"
                                     << "2024-03-25T00:00:00Z";
  // A fixed 30-day span would already have started a new bar on 31 March.
  QTest::newRow("MN last moment of the month") << "1M"
                                               << "2024-03-01T00:00:00Z"
                                               << "2024-03-31T23:59:59Z"
                                               << "2024-03-01T00:00:00Z";
  QTest::newRow("MN a year on") << "1M"
                                << "2024-03-01T00:00:00Z"
                                << "2025-03-01T00:00:00Z"
                                << "2025-03-01T00:00:00Z";
  // April has no 31st, so the start falls on its last day, the 30th.
  QTest::newRow("MN from the 31st into April") << "1M"
                                               << "2024-01-31T00:00:00Z"
                                               << "2024-04-30T12:00:00Z"
                                               << "2024-04-30T00:00:00Z";
  // M1 to D1 ignore the anchor.
  QTest::newRow("D1 stays on UTC days") << "1d"
                                        << "2024-03-04T05:00:00Z"
                                        << "2024-03-05T03:00:00Z"
                                        << "2024-03-05T00:00:00Z";
}

void ChartHistoryPolicyTest::anchoredLiveBucketStart() {
  QFETCH(QString, api);
  QFETCH(QString, anchor);
  QFETCH(QString, time);
  QFETCH(QString, bucket);
  // The dereference needs a text that matches a timeframe, so each api in the table must be one
  // that matchInterval knows.
  const ForexChartInterval interval = *qv::matchInterval(api);
  const qint64 anchorMs = test::utcMs(qPrintable(anchor));
  QCOMPARE(interval.liveBucketStart(test::utcMs(qPrintable(time)), anchorMs), test::utcMs(qPrintable(bucket)));
  // A time before the anchor gives a start before it.
  QVERIFY(interval.liveBucketStart(anchorMs - 1, anchorMs) < anchorMs);
}

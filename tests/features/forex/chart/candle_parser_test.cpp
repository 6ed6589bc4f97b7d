/*
 * Checks how loosely typed JSON becomes chart candles, using tables of input and expected output.
 * The time and number conversions are tested alone first, then whole row lists, where bad rows are
 * dropped, the rest is sorted by time, and implausible prices are repaired or removed. Expected
 * candles are written as JSON too, so a table row shows input and result in the same form.
 */
#include "features/forex/chart/candle_parser_test.h"

#include <QTest>

#include "features/forex/chart/domain/candle_parser.h"
#include "support/optional_metatypes.h"

using namespace qv;

namespace {
using OptMs = std::optional<qint64>;
using OptDouble = std::optional<double>;
}  // namespace

// Lets Json be used as a column type by addColumn and QFETCH. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(qv::Json)

void CandleParserTest::timestamp_data() {
  QTest::addColumn<Json>("item");
  QTest::addColumn<OptMs>("expected");
  const OptMs none;
  // Worked out in the machine's own time zone, so the row without a zone passes wherever the tests
  // run.
  const qint64 localNoZone = QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20), Qt::LocalTime).toMSecsSinceEpoch();
  QTest::newRow("seconds") << Json(1'700'000'000) << OptMs(1'700'000'000'000LL);
  // This row and the next fix the boundary: a number below 100,000,000,000 is taken as seconds and
  // multiplied by 1000, and from that value on it is milliseconds already.
  QTest::newRow("99,999,999,999 is seconds") << Json(99'999'999'999LL) << OptMs(99'999'999'999'000LL);
  QTest::newRow("100,000,000,000 is ms") << Json(100'000'000'000LL) << OptMs(100'000'000'000LL);
  // The fraction is cut before scaling, so .9 of a second does not become 900 ms.
  QTest::newRow("real truncated") << Json(1'700'000'000.9) << OptMs(1'700'000'000'000LL);
  QTest::newRow("integer text") << Json("1700000000") << OptMs(1'700'000'000'000LL);
  QTest::newRow("ms text") << Json("1700000000123") << OptMs(1'700'000'000'123LL);
  QTest::newRow("ISO with Z") << Json("2023-11-14T22:13:20Z") << OptMs(1'700'000'000'000LL);
  QTest::newRow("ISO with offset") << Json("2023-11-14T23:13:20+01:00") << OptMs(1'700'000'000'000LL);
  QTest::newRow("ISO without zone is local") << Json("2023-11-14T22:13:20") << OptMs(localNoZone);
  QTest::newRow("ISO six fraction digits") << Json("2023-11-14T22:13:20.123456Z") << OptMs(1'700'000'000'123LL);
  QTest::newRow("ISO ms kept exact") << Json("1973-03-03T09:46:40Z") << OptMs(100'000'000'000LL);
  QTest::newRow("decimal text") << Json("1700000000.5") << none;
  QTest::newRow("letters") << Json("abc") << none;
  QTest::newRow("null") << Json() << none;
  // 1e30 does not fit in a qint64, and converting it would be undefined, so the parser has to
  // refuse it.
  QTest::newRow("huge real") << Json(1e30) << none;
}

void CandleParserTest::timestamp() {
  QFETCH(Json, item);
  QFETCH(OptMs, expected);
  QCOMPARE(CandleParser::timestamp(&item), expected);
}

void CandleParserTest::number_data() {
  QTest::addColumn<Json>("item");
  QTest::addColumn<OptDouble>("expected");
  QTest::newRow("number") << Json(1.25) << OptDouble(1.25);
  QTest::newRow("text") << Json(" 1.25 ") << OptDouble(1.25);
  QTest::newRow("letters") << Json("abc") << OptDouble();
  // A boolean is refused rather than read as 1.
  QTest::newRow("flag") << Json(true) << OptDouble();
}

void CandleParserTest::number() {
  QFETCH(Json, item);
  QFETCH(OptDouble, expected);
  QCOMPARE(CandleParser::number(&item), expected);
  // A null pointer stands for an absent item and gives no number.
  QCOMPARE(CandleParser::number(nullptr), OptDouble());
}

void CandleParserTest::parse_data() {
  QTest::addColumn<QString>("rows");
  QTest::addColumn<QString>("expected");  // [[time, open, high, low, close, volume], ...]
  QTest::newRow("five numeric texts, volume 0") << R"([["1700000000","1.1","1.2","1.0","1.15"]])"
                                                << "[[1700000000000,1.1,1.2,1.0,1.15,0]]";
  QTest::newRow("ISO time with zone and volume") << R"([["2023-11-14T22:13:20Z",1.1,1.2,1.0,1.15,"42",99]])"
                                                 << "[[1700000000000,1.1,1.2,1.0,1.15,42]]";
  // One row per reason: too few items, a close of 0, an open that is not a number, a good row, and
  // an item that is no list. Only time 4 survives, scaled to 4000.
  QTest::newRow("four items, zero close, letters skipped")
      << R"([[1,2,3,4],[2,1.1,1.2,1.0,0],[3,"abc",1.2,1.0,1.1],[4,1.1,1.2,1.0,1.1],"x"])"
      << "[[4000,1.1,1.2,1.0,1.1,0]]";
  // A bad price costs the whole row, while an unreadable volume only becomes 0.
  QTest::newRow("non-positive open skipped, bad volume is 0") << R"([[1,-1.1,1.2,1.0,1.1],[2,1.1,1.2,1.0,1.1,"n/a"]])"
                                                              << "[[2000,1.1,1.2,1.0,1.1,0]]";
  QTest::newRow("same time twice, later wins") << "[[5,1.1,1.2,1.0,1.1],[5,1.2,1.3,1.1,1.25]]"
                                               << "[[5000,1.2,1.3,1.1,1.25,0]]";
  QTest::newRow("out of order sorted") << "[[7,1.1,1.2,1.0,1.1],[6,1.1,1.2,1.0,1.15]]"
                                       << "[[6000,1.1,1.2,1.0,1.15,0],[7000,1.1,1.2,1.0,1.1,0]]";
  // The high of 1.05 lies below the close, so it is raised to the top of the body, 1.15. The next
  // two tables do the same for the low, which moves to the body's bottom, 1.1.
  QTest::newRow("high below body") << "[[1,1.1,1.05,1.0,1.15]]"
                                   << "[[1000,1.1,1.15,1.0,1.15,0]]";
  QTest::newRow("low of 0") << "[[1,1.1,1.2,0,1.15]]"
                            << "[[1000,1.1,1.2,1.1,1.15,0]]";
  QTest::newRow("low above body") << "[[1,1.1,1.2,1.12,1.15]]"
                                  << "[[1000,1.1,1.2,1.1,1.15,0]]";
  // The second candle has a gapped open and a long wick, which the tables below repair in lists of
  // three. With two candles both are left alone.
  QTest::newRow("two candles untouched") << "[[1,1.0,1.0,1.0,1.0],[2,1.01,1.5,1.003,1.003]]"
                                         << "[[1000,1.0,1.0,1.0,1.0,0],[2000,1.01,1.5,1.003,1.003,0]]";
  // The median price is 1.0, so 1.4 is 40% away and goes, while 1.3 in the next table is 30% away
  // and stays.
  QTest::newRow("40% from the median dropped") << "[[1,1.0,1.0,1.0,1.0],[2,1.0,1.0,1.0,1.0],[3,1.4,1.4,1.4,1.4]]"
                                               << "[[1000,1.0,1.0,1.0,1.0,0],[2000,1.0,1.0,1.0,1.0,0]]";
  QTest::newRow("30% from the median kept")
      << "[[1,1.0,1.0,1.0,1.0],[2,1.0,1.0,1.0,1.0],[3,1.3,1.3,1.3,1.3]]"
      << "[[1000,1.0,1.0,1.0,1.0,0],[2000,1.0,1.0,1.0,1.0,0],[3000,1.3,1.3,1.3,1.3,0]]";
  // The bar opens 1% above the last close of 1.0 but closes only 0.3% above it, so the open moves
  // to 1.0 and the low follows. With a close of 1.008, as in the next table, the gap is kept.
  QTest::newRow("gapped open repaired")
      << "[[1,1.0,1.0,1.0,1.0],[2,1.0,1.0,1.0,1.0],[3,1.0100,1.0100,1.0030,1.0030]]"
      << "[[1000,1.0,1.0,1.0,1.0,0],[2000,1.0,1.0,1.0,1.0,0],[3000,1.0,1.01,1.0,1.003,0]]";
  QTest::newRow("gapped open kept when the bar moved")
      << "[[1,1.0,1.0,1.0,1.0],[2,1.0,1.0,1.0,1.0],[3,1.0100,1.0100,1.0080,1.0080]]"
      << "[[1000,1.0,1.0,1.0,1.0,0],[2000,1.0,1.0,1.0,1.0,0],[3000,1.01,1.01,1.008,1.008,0]]";
  QTest::newRow("body beyond 4% opens at the last close")
      << "[[1,1.0,1.0,1.0,1.0],[2,1.0,1.0,1.0,1.0],[3,1.005,1.06,1.005,1.06]]"
      << "[[1000,1.0,1.0,1.0,1.0,0],[2000,1.0,1.0,1.0,1.0,0],[3000,1.0,1.06,1.0,1.06,0]]";
  // The wick may reach 0.45% beyond the body: 1.001 * 1.0045 = 1.0055045. The low wick below works
  // alike, 1.0 * 0.9955 = 0.9955.
  QTest::newRow("wick capped on the first candle")
      << "[[1,1.0,1.02,1.0,1.001],[2,1.001,1.001,1.001,1.001],[3,1.001,1.001,1.001,1.001]]"
      << "[[1000,1.0,1.0055045,1.0,1.001,0],[2000,1.001,1.001,1.001,1.001,0],[3000,1.001,1.001,1.001,1.001,0]]";
  QTest::newRow("low wick capped") << "[[1,1.0,1.0,0.9,1.0],[2,1.0,1.0,1.0,1.0],[3,1.0,1.0,1.0,1.0]]"
                                   << "[[1000,1.0,1.0,0.9955,1.0,0],[2000,1.0,1.0,1.0,1.0,0],[3000,1.0,1.0,1.0,1.0,0]]";
  QTest::newRow("only malformed rows") << R"([[1,2],{"a":1},[null,1,1,1,1]])"
                                       << "[]";
  QTest::newRow("not a list") << R"({"data":[]})"
                              << "[]";
}

void CandleParserTest::parse() {
  QFETCH(QString, rows);
  QFETCH(QString, expected);
  const CandleList got = CandleParser::parse(json::parse(rows.toStdString()));
  const Json want = json::parse(expected.toStdString());
  // Stops the test on a mismatch, so the indexing below stays inside both lists.
  QCOMPARE(got.size(), qsizetype(want.size()));
  for (qsizetype i = 0; i < got.size(); ++i) {
    const Json& w = want[size_t(i)];
    const Candle& c = got[i];
    QCOMPARE(c.time, w[0].get<qint64>());
    // Repaired prices come from multiplication, so they are compared with a relative tolerance.
    // That suits values away from 0, which every expected price is.
    QVERIFY2(qFuzzyCompare(c.open, w[1].get<double>()), qPrintable(QString("open %1").arg(c.open, 0, 'g', 12)));
    QVERIFY2(qFuzzyCompare(c.high, w[2].get<double>()), qPrintable(QString("high %1").arg(c.high, 0, 'g', 12)));
    QVERIFY2(qFuzzyCompare(c.low, w[3].get<double>()), qPrintable(QString("low %1").arg(c.low, 0, 'g', 12)));
    QVERIFY2(qFuzzyCompare(c.close, w[4].get<double>()), qPrintable(QString("close %1").arg(c.close, 0, 'g', 12)));
    QCOMPARE(c.volume, w[5].get<double>());
  }
}

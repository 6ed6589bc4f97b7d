#include "core/json_reader_test.h"

#include <QTest>
#include <QTimeZone>

#include "core/json/json_reader.h"

using namespace qv;

void JsonReaderTest::numbers_data() {
  QTest::addColumn<QString>("raw");
  QTest::addColumn<bool>("present");
  QTest::addColumn<double>("value");
  QTest::newRow("integer") << "3" << true << 3.0;
  QTest::newRow("real") << "3.25" << true << 3.25;
  QTest::newRow("numeric text") << "\"1.1050\"" << true << 1.105;
  QTest::newRow("text with spaces") << "\" 42 \"" << true << 42.0;
  QTest::newRow("garbage text") << "\"abc\"" << false << 0.0;
  QTest::newRow("null") << "null" << false << 0.0;
  QTest::newRow("object") << "{}" << false << 0.0;
  QTest::newRow("flag") << "true" << false << 0.0;
}

void JsonReaderTest::numbers() {
  QFETCH(QString, raw);
  QFETCH(bool, present);
  QFETCH(double, value);
  const Json obj = json::parse("{\"v\":" + raw.toStdString() + "}");
  const auto n = json::numberOrNull(json::find(obj, "v"));
  QCOMPARE(n.has_value(), present);
  if (present) QCOMPARE(*n, value);
  QCOMPARE(json::numberOrZero(json::find(obj, "v")), present ? value : 0.0);
}

void JsonReaderTest::wholeNumberRefusesText() {
  const Json obj = json::parse(R"({"a": 100, "b": "100", "c": 200.7, "d": -3.9})");
  QCOMPARE(json::wholeNumber(json::find(obj, "a")), std::optional<qint64>(100));
  QVERIFY(!json::wholeNumber(json::find(obj, "b")).has_value());
  QCOMPARE(json::wholeNumber(json::find(obj, "c")), std::optional<qint64>(200));
  QCOMPARE(json::wholeNumber(json::find(obj, "d")), std::optional<qint64>(-3));
  QVERIFY(json::isWholeNumber(json::find(obj, "a")));
  QVERIFY(!json::isWholeNumber(json::find(obj, "c")));
}

void JsonReaderTest::textForms() {
  const Json obj = json::parse(R"({"i": 3, "r": 3.0, "f": 0.1, "s": "x", "b": true, "o": {}})");
  QCOMPARE(json::text(json::find(obj, "i")), QStringLiteral("3"));
  QCOMPARE(json::text(json::find(obj, "r")), QStringLiteral("3.0"));
  QCOMPARE(json::text(json::find(obj, "f")), QStringLiteral("0.1"));
  QCOMPARE(json::text(json::find(obj, "s")), QStringLiteral("x"));
  QCOMPARE(json::text(json::find(obj, "b")), QStringLiteral("true"));
  QCOMPARE(json::text(json::find(obj, "o"), QStringLiteral("dflt")), QStringLiteral("dflt"));
  QVERIFY(!json::stringOrNull(json::find(obj, "i")).has_value());
  // The message form of any value.
  QCOMPARE(json::displayText(json::find(obj, "i")), QStringLiteral("3"));
  QCOMPARE(json::displayText(json::find(obj, "s")), QStringLiteral("x"));
  QCOMPARE(json::displayText(json::find(obj, "o")), QStringLiteral("{}"));
  QCOMPARE(json::displayText(json::find(obj, "missing")), QStringLiteral("null"));
}

void JsonReaderTest::aliasOrder() {
  const Json obj = json::parse(R"({"entryPrice": null, "openPrice": "1.2", "price": 1.3})");
  // A null alias is skipped; the first present one wins even when a later one is a number.
  const Json* v = json::firstOf(obj, {"entryPrice", "openPrice", "price"});
  QVERIFY(v);
  QCOMPARE(json::numberOrZero(v), 1.2);
  QVERIFY(!json::firstOf(obj, {"missing", "alsoMissing"}));
  QVERIFY(!json::firstOf(Json::array(), {"a"}));
}

void JsonReaderTest::flags_data() {
  QTest::addColumn<QString>("raw");
  QTest::addColumn<int>("expected");  // -1 none, 0 false, 1 true
  QTest::newRow("bool") << "true" << 1;
  QTest::newRow("YES with spaces") << "\"  YES \"" << 1;
  QTest::newRow("text 0") << "\"0\"" << 0;
  QTest::newRow("text no") << "\"no\"" << 0;
  QTest::newRow("text off") << "\"off\"" << -1;
  QTest::newRow("number 2") << "2" << 1;
  QTest::newRow("number 0.0") << "0.0" << 0;
  QTest::newRow("array") << "[]" << -1;
}

void JsonReaderTest::flags() {
  QFETCH(QString, raw);
  QFETCH(int, expected);
  const Json obj = json::parse("{\"v\":" + raw.toStdString() + "}");
  const auto f = json::flagOrNull(json::find(obj, "v"));
  QCOMPARE(f.has_value() ? int(*f) : -1, expected);
}

void JsonReaderTest::keyOrderAndRealsSurviveWrite() {
  Json record;
  record["zeta"] = 1;
  record["alpha"] = 3.0;
  record["mid"] = "x";
  QCOMPARE(QString::fromStdString(record.dump()), QStringLiteral(R"({"zeta":1,"alpha":3.0,"mid":"x"})"));
  const Json back = json::parse(record.dump());
  QVERIFY(back["alpha"].is_number_float());
  QVERIFY(back["zeta"].is_number_integer());
  QCOMPARE(back.begin().key(), std::string("zeta"));
}

void JsonReaderTest::malformedInputDoesNotThrow() {
  QVERIFY(json::parse(std::string_view("{not json")).is_discarded());
  QVERIFY(!json::isUsable(json::parse(QByteArray("[1,"))));
  QVERIFY(json::isUsable(json::parse(QByteArray("[1]"))));
  QVERIFY(!json::find(json::parse(QByteArray("oops")), "x"));
}

void JsonReaderTest::dates() {
  const auto zoned = json::parseIsoDateTime(QStringLiteral("2024-03-01T10:00:00Z"));
  QVERIFY(zoned);
  QCOMPARE(zoned->toMSecsSinceEpoch(), 1709287200000LL);
  const auto micro = json::parseIsoDateTime(QStringLiteral("2024-03-01T10:00:00.123456Z"));
  QVERIFY(micro);
  QCOMPARE(micro->toMSecsSinceEpoch(), 1709287200123LL);
  const auto local = json::parseIsoDateTime(QStringLiteral("2024-03-01T10:00:00"));
  QVERIFY(local);
  QCOMPARE(local->timeSpec(), Qt::LocalTime);
  QVERIFY(!json::parseIsoDateTime(QStringLiteral("yesterday")));

  QCOMPARE(json::fromEpochGuess(1'700'000'000).toMSecsSinceEpoch(), 1'700'000'000'000LL);
  QCOMPARE(json::fromEpochGuess(99'999'999'999.0).toMSecsSinceEpoch(), 99'999'999'999'000LL);
  QCOMPARE(json::fromEpochGuess(100'000'000'000.0).toMSecsSinceEpoch(), 100'000'000'000LL);
  const Json obj = json::parse(R"({"t": "1700000000"})");
  QCOMPARE(json::dateTimeOrNull(json::find(obj, "t"))->toMSecsSinceEpoch(), 1'700'000'000'000LL);
  QCOMPARE(QString::fromStdString(json::isoUtc(*zoned)), QStringLiteral("2024-03-01T10:00:00.000Z"));
}

void JsonReaderTest::basicIsoAndEpochMilliseconds() {
  QCOMPARE(json::parseIsoDateTime(QStringLiteral("20231114T221320Z"))->toMSecsSinceEpoch(), 1'700'000'000'000LL);
  QCOMPARE(json::parseIsoDateTime(QStringLiteral("20231114T231320+0100"))->toMSecsSinceEpoch(), 1'700'000'000'000LL);
  QCOMPARE(json::parseIsoDateTime(QStringLiteral("20231114T221320,5Z"))->toMSecsSinceEpoch(), 1'700'000'000'500LL);
  QCOMPARE(json::parseIsoDateTime(QStringLiteral("20231114"))->date(), QDate(2023, 11, 14));

  const Json obj = json::parse(R"({"n": 1700000000000, "r": 1700000000000.9, "t": "1700000000000", "b": true})");
  const auto n = json::dateTimeFromIsoOrEpochMs(json::find(obj, "n"));
  QCOMPARE(n->toMSecsSinceEpoch(), 1'700'000'000'000LL);
  QCOMPARE(n->timeSpec(), Qt::LocalTime);
  QCOMPARE(json::dateTimeFromIsoOrEpochMs(json::find(obj, "r"))->toMSecsSinceEpoch(), 1'700'000'000'000LL);
  QVERIFY(!json::dateTimeFromIsoOrEpochMs(json::find(obj, "t")));  // numeric text is no epoch here
  QVERIFY(!json::dateTimeFromIsoOrEpochMs(json::find(obj, "b")));

  QCOMPARE(json::epochMsFromSecondsOrMs(999'999'999'999LL), 999'999'999'999'000LL);
  QCOMPARE(json::epochMsFromSecondsOrMs(1'000'000'000'000LL), 1'000'000'000'000LL);
  QCOMPARE(json::epochMsFromSecondsOrMs(-1'700'000'000LL), -1'700'000'000'000LL);

  QCOMPARE(QString::fromStdString(json::isoAsHeld(*n)), n->toString(Qt::ISODateWithMs));
  const auto offset = json::parseIsoDateTime(QStringLiteral("2024-03-01T11:00:00+01:00"));
  QCOMPARE(QString::fromStdString(json::isoAsHeld(*offset)), QStringLiteral("2024-03-01T10:00:00.000Z"));
  QVERIFY(json::orNull(std::optional<QDateTime>()).is_null());
}

void JsonReaderTest::trueOneOrTrueText() {
  const Json obj = json::parse(R"({"t": true, "f": false, "one": 1, "oneReal": 1.0, "two": 2, "lower": "true",
      "upper": "TRUE", "yes": "yes", "list": [true]})");
  auto is = [&](const char* key, Qt::CaseSensitivity cs) {
    return json::isTrueOneOrTrueText(json::find(obj, key), cs);
  };
  QVERIFY(is("t", Qt::CaseSensitive));
  QVERIFY(!is("f", Qt::CaseSensitive));
  QVERIFY(is("one", Qt::CaseSensitive));
  QVERIFY(is("oneReal", Qt::CaseSensitive));
  QVERIFY(!is("two", Qt::CaseSensitive));
  QVERIFY(is("lower", Qt::CaseSensitive));
  QVERIFY(!is("upper", Qt::CaseSensitive));
  QVERIFY(is("upper", Qt::CaseInsensitive));
  QVERIFY(!is("yes", Qt::CaseInsensitive));
  QVERIFY(!is("list", Qt::CaseInsensitive));
  QVERIFY(!is("missing", Qt::CaseInsensitive));
}

void JsonReaderTest::outOfRangeNumbersReadAsNone() {
  // Beyond 64 bits a float has no integer form: none, never an arbitrary value.
  const Json obj = json::parse(R"({"huge": 1.7e300, "low": -1e19, "edge": 9.2e18, "ms": 1700000000000.0,
      "min": -9223372036854775808})");
  QVERIFY(!json::wholeNumber(json::find(obj, "huge")));
  QVERIFY(!json::wholeNumber(json::find(obj, "low")));
  QCOMPARE(*json::wholeNumber(json::find(obj, "edge")), 9'200'000'000'000'000'000LL);
  QVERIFY(!json::integerOrNull(json::find(obj, "huge")));
  QVERIFY(!json::dateTimeOrNull(json::find(obj, "huge")));
  QVERIFY(!json::dateTimeFromIsoOrEpochMs(json::find(obj, "low")));
  QCOMPARE(json::dateTimeOrNull(json::find(obj, "ms"))->toMSecsSinceEpoch(), 1'700'000'000'000LL);
  QCOMPARE(json::epochMsFromSecondsOrMs(*json::wholeNumber(json::find(obj, "min"))), INT64_MIN);
  QCOMPARE(json::epochMsFromSecondsOrMs(-5), qint64(-5000));
}

void JsonReaderTest::strictReaders() {
  const Json obj = json::parse(R"({"s": "x", "n": null, "i": 3, "r": 3.5, "b": true, "d": "2024-01-02T03:04:05Z"})");
  QCOMPARE(json::requiredString(obj, "s"), QStringLiteral("x"));
  QVERIFY_THROWS_EXCEPTION(json::TypeError, json::requiredString(obj, "i"));
  QVERIFY_THROWS_EXCEPTION(json::TypeError, json::requiredString(obj, "missing"));
  QVERIFY_THROWS_EXCEPTION(json::TypeError, json::requiredString(Json::array(), "s"));
  QVERIFY(!json::nullableString(obj, "n"));
  QVERIFY(!json::nullableString(obj, "missing"));
  QVERIFY_THROWS_EXCEPTION(json::TypeError, json::nullableString(obj, "b"));
  QCOMPARE(json::requiredBool(obj, "b"), true);
  QVERIFY_THROWS_EXCEPTION(json::TypeError, json::nullableBool(obj, "s"));
  QCOMPARE(json::requiredInteger(obj, "i"), 3);
  QVERIFY_THROWS_EXCEPTION(json::TypeError, json::requiredInteger(obj, "r"));
  QCOMPARE(json::nullableNumber(obj, "r"), std::optional<double>(3.5));
  QCOMPARE(json::nullableInteger(obj, "i"), std::optional<qint64>(3));
  QVERIFY(!json::nullableInteger(obj, "n"));
  QVERIFY(!json::nullableInteger(obj, "missing"));
  QVERIFY_THROWS_EXCEPTION(json::TypeError, json::nullableInteger(obj, "r"));
  QVERIFY_THROWS_EXCEPTION(json::TypeError, json::nullableInteger(json::parse(R"({"i": "3"})"), "i"));
  // An unsigned integer past the signed range is refused rather than wrapped.
  const Json big = json::parse(R"({"max": 9223372036854775807, "over": 9223372036854775808})");
  QCOMPARE(json::requiredInteger(big, "max"), std::numeric_limits<qint64>::max());
  QVERIFY_THROWS_EXCEPTION(json::TypeError, json::requiredInteger(big, "over"));
  QVERIFY_THROWS_EXCEPTION(json::TypeError, json::nullableInteger(big, "over"));
  const Json holders = json::parse(R"({"l": [1], "o": {"a": 1}, "n": null})");
  QCOMPARE(json::requiredArray(holders, "l").size(), size_t(1));
  QVERIFY_THROWS_EXCEPTION(json::TypeError, json::requiredArray(holders, "n"));
  QVERIFY_THROWS_EXCEPTION(json::TypeError, json::requiredArray(holders, "o"));
  QCOMPARE(json::nullableArray(holders, "l"), &holders["l"]);
  QVERIFY(!json::nullableArray(holders, "n") && !json::nullableObject(holders, "missing"));
  QVERIFY_THROWS_EXCEPTION(json::TypeError, json::nullableArray(holders, "o"));
  QCOMPARE(json::nullableObject(holders, "o"), &holders["o"]);
  QVERIFY_THROWS_EXCEPTION(json::TypeError, json::nullableObject(holders, "l"));
  QCOMPARE(json::requiredIsoDate(obj, "d"), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));
  QVERIFY_THROWS_EXCEPTION(json::TypeError, json::requiredIsoDate(obj, "s"));
  try {
    json::requiredString(obj, "i");
  } catch (const json::TypeError& e) {
    QVERIFY(QString::fromUtf8(e.what()).contains("type"));
  }
}

void JsonReaderTest::integersAndContainersFromText() {
  const Json obj =
      json::parse(R"({"i": 4, "t": " 5 ", "r": 4.0, "x": "4.5", "o": "{\"a\":1}", "l": "[1]", "bad": "{"})");
  QCOMPARE(json::integerOrIntegerText(json::find(obj, "i")), std::optional<qint64>(4));
  QCOMPARE(json::integerOrIntegerText(json::find(obj, "t")), std::optional<qint64>(5));
  QVERIFY(!json::integerOrIntegerText(json::find(obj, "r")));
  QVERIFY(!json::integerOrIntegerText(json::find(obj, "x")));
  QVERIFY(json::objectOrObjectText(json::find(obj, "o"))->contains("a"));
  QVERIFY(!json::objectOrObjectText(json::find(obj, "l")));
  QVERIFY(!json::objectOrObjectText(json::find(obj, "bad")));
  QCOMPARE(json::arrayOrArrayText(json::find(obj, "l"))->size(), 1u);
  QCOMPARE(json::stringList(&obj["l"]), std::nullopt);
  QVERIFY(json::orNull(std::optional<QStringList>(QStringList{"a"})) == Json::array({"a"}));
  QVERIFY(json::orNull(std::optional<int>()).is_null());
}

/*
 * Pins down how JSON values are read into C++ types, and how strict each reader is. Lenient
 * readers convert what they can and answer with none or a default; strict ones throw a TypeError
 * on a wrong kind; defaulted ones forgive a missing or null key but not a wrong kind. Many tests
 * parse a small object and pass the result of json::find, which may be null, straight to the
 * reader. The last slots check number ordering and the scan that refuses oversized text before it
 * is parsed.
 */
#include "core/json_reader_test.h"

#include <QTest>
#include <QTimeZone>

#include "core/json/json_reader.h"
#include "core/json/wire_reader.h"
#include "core/time/clock.h"

using namespace qv;

void JsonReaderTest::numbers_data() {
  QTest::addColumn<QString>("raw");
  QTest::addColumn<bool>("present");
  QTest::addColumn<double>("value");
  QTest::newRow("integer") << "3" << true << 3.0;
  QTest::newRow("real") << "3.25" << true << 3.25;
  QTest::newRow("numeric text") << "\"1.1050\"" << true << 1.105;
  // Numeric text is trimmed before it is read; a flag, though, is not taken as 0 or 1.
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
  // The raw text goes into the object as it stands, so a row for a JSON string carries its own
  // quotes: "\"abc\"" gives {"v":"abc"}.
  const Json obj = json::parse("{\"v\":" + raw.toStdString() + "}");
  const auto n = json::numberOrNull(json::find(obj, "v"));
  QCOMPARE(n.has_value(), present);
  if (present) QCOMPARE(*n, value);
  // The OrZero reader must agree with the optional one and turn each "none" into 0.
  QCOMPARE(json::numberOrZero(json::find(obj, "v")), present ? value : 0.0);
}

void JsonReaderTest::wholeNumberRefusesText() {
  const Json obj = json::parse(R"({"a": 100, "b": "100", "c": 200.7, "d": -3.9})");
  QCOMPARE(json::wholeNumber(json::find(obj, "a")), std::optional<qint64>(100));
  QVERIFY(!json::wholeNumber(json::find(obj, "b")).has_value());
  // The fraction is cut towards zero: 200.7 gives 200 and -3.9 gives -3, where rounding down would
  // give -4.
  QCOMPARE(json::wholeNumber(json::find(obj, "c")), std::optional<qint64>(200));
  QCOMPARE(json::wholeNumber(json::find(obj, "d")), std::optional<qint64>(-3));
  QVERIFY(json::isWholeNumber(json::find(obj, "a")));
  // This asks about the value as it was sent, so 200.7 fails here although wholeNumber reads 200
  // from it.
  QVERIFY(!json::isWholeNumber(json::find(obj, "c")));
}

void JsonReaderTest::textForms() {
  const Json obj = json::parse(R"({"i": 3, "r": 3.0, "f": 0.1, "s": "x", "b": true, "o": {}})");
  QCOMPARE(json::text(json::find(obj, "i")), QStringLiteral("3"));
  // A real keeps its ".0", so the text still shows whether an integer or a real was received.
  QCOMPARE(json::text(json::find(obj, "r")), QStringLiteral("3.0"));
  QCOMPARE(json::text(json::find(obj, "f")), QStringLiteral("0.1"));
  QCOMPARE(json::text(json::find(obj, "s")), QStringLiteral("x"));
  QCOMPARE(json::text(json::find(obj, "b")), QStringLiteral("true"));
  // An object has no plain text form, so the fallback is returned.
  QCOMPARE(json::text(json::find(obj, "o"), QStringLiteral("dflt")), QStringLiteral("dflt"));
  // Unlike text, stringOrNull does not convert: a number is simply not a string.
  QVERIFY(!json::stringOrNull(json::find(obj, "i")).has_value());
  // The message form of any value.
  QCOMPARE(json::displayText(json::find(obj, "i")), QStringLiteral("3"));
  QCOMPARE(json::displayText(json::find(obj, "s")), QStringLiteral("x"));
  QCOMPARE(json::displayText(json::find(obj, "o")), QStringLiteral("{}"));
  // A missing key and a JSON null look the same in messages.
  QCOMPARE(json::displayText(json::find(obj, "missing")), QStringLiteral("null"));
}

void JsonReaderTest::aliasOrder() {
  const Json obj = json::parse(R"({"entryPrice": null, "openPrice": "1.2", "price": 1.3})");
  // A null alias is skipped; the first present one wins even when a later one is a number.
  const Json* v = json::firstOf(obj, {"entryPrice", "openPrice", "price"});
  QVERIFY(v);
  // The winner is the text "1.2", read as a number, and not the later 1.3. Presence decides, not
  // how well the kind fits.
  QCOMPARE(json::numberOrZero(v), 1.2);
  QVERIFY(!json::firstOf(obj, {"missing", "alsoMissing"}));
  // Looking for keys in a list finds nothing instead of failing, so a body of the wrong shape
  // needs no check beforehand.
  QVERIFY(!json::firstOf(Json::array(), {"a"}));
}

void JsonReaderTest::flags_data() {
  QTest::addColumn<QString>("raw");
  // The column folds three outcomes into one int, since a bool could not tell "no answer" from
  // false.
  QTest::addColumn<int>("expected");  // -1 none, 0 false, 1 true
  QTest::newRow("bool") << "true" << 1;
  QTest::newRow("YES with spaces") << "\"  YES \"" << 1;
  QTest::newRow("text 0") << "\"0\"" << 0;
  QTest::newRow("text no") << "\"no\"" << 0;
  // "off" is not among the known words and reads as none, not as false, so a caller's default
  // still applies.
  QTest::newRow("text off") << "\"off\"" << -1;
  // Numbers follow the zero test: any value other than zero is true, and 0.0 is false.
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
  // Keys come out in the order they were set. A sorted map would put alpha first and change the
  // written record.
  QCOMPARE(QString::fromStdString(record.dump()), QStringLiteral(R"({"zeta":1,"alpha":3.0,"mid":"x"})"));
  const Json back = json::parse(record.dump());
  // The real 3.0 is written with its decimal point, which is what lets it come back as a real and
  // not as an integer.
  QVERIFY(back["alpha"].is_number_float());
  QVERIFY(back["zeta"].is_number_integer());
  QCOMPARE(back.begin().key(), std::string("zeta"));
}

void JsonReaderTest::malformedInputDoesNotThrow() {
  // Bad text gives a discarded value, not an exception, so callers have to test the result.
  QVERIFY(json::parse(std::string_view("{not json")).is_discarded());
  QVERIFY(!json::isUsable(json::parse(QByteArray("[1,"))));
  QVERIFY(json::isUsable(json::parse(QByteArray("[1]"))));
  // A lookup in a discarded value finds nothing, so a chain of reads on bad input ends in "none".
  QVERIFY(!json::find(json::parse(QByteArray("oops")), "x"));
}

void JsonReaderTest::dates() {
  const auto zoned = json::parseIsoDateTime(QStringLiteral("2024-03-01T10:00:00Z"));
  QVERIFY(zoned);
  QCOMPARE(zoned->toMSecsSinceEpoch(), 1709287200000LL);
  const auto micro = json::parseIsoDateTime(QStringLiteral("2024-03-01T10:00:00.123456Z"));
  QVERIFY(micro);
  // Digits past the milliseconds are cut off: .123456 becomes 123.
  QCOMPARE(micro->toMSecsSinceEpoch(), 1709287200123LL);
  const auto local = json::parseIsoDateTime(QStringLiteral("2024-03-01T10:00:00"));
  QVERIFY(local);
  // A time without a zone is taken as local time.
  QCOMPARE(local->timeSpec(), Qt::LocalTime);
  QVERIFY(!json::parseIsoDateTime(QStringLiteral("yesterday")));

  QCOMPARE(json::fromEpochGuess(1'700'000'000).toMSecsSinceEpoch(), 1'700'000'000'000LL);
  // The size of the number decides its unit. Below 100'000'000'000 it is read as seconds and
  // multiplied by 1000; from that value on it is read as milliseconds and kept, as the next check
  // shows.
  QCOMPARE(json::fromEpochGuess(99'999'999'999.0).toMSecsSinceEpoch(), 99'999'999'999'000LL);
  QCOMPARE(json::fromEpochGuess(100'000'000'000.0).toMSecsSinceEpoch(), 100'000'000'000LL);
  const Json obj = json::parse(R"({"t": "1700000000"})");
  // This reader also accepts an epoch written as text, unlike dateTimeFromIsoOrEpochMs further
  // down.
  QCOMPARE(json::dateTimeOrNull(json::find(obj, "t"))->toMSecsSinceEpoch(), 1'700'000'000'000LL);
  QCOMPARE(QString::fromStdString(json::isoUtc(*zoned)), QStringLiteral("2024-03-01T10:00:00.000Z"));
}

void JsonReaderTest::basicIsoAndEpochMilliseconds() {
  QCOMPARE(json::parseIsoDateTime(QStringLiteral("20231114T221320Z"))->toMSecsSinceEpoch(), 1'700'000'000'000LL);
  // 23:13:20 at +0100 is the same instant as 22:13:20Z in the line above.
  QCOMPARE(json::parseIsoDateTime(QStringLiteral("20231114T231320+0100"))->toMSecsSinceEpoch(), 1'700'000'000'000LL);
  // A comma may stand for the decimal point, and a single digit after it means tenths: ",5" adds
  // 500 milliseconds.
  QCOMPARE(json::parseIsoDateTime(QStringLiteral("20231114T221320,5Z"))->toMSecsSinceEpoch(), 1'700'000'000'500LL);
  QCOMPARE(json::parseIsoDateTime(QStringLiteral("20231114"))->date(), QDate(2023, 11, 14));

  const Json obj = json::parse(R"({"n": 1700000000000, "r": 1700000000000.9, "t": "1700000000000", "b": true})");
  const auto n = json::dateTimeFromIsoOrEpochMs(json::find(obj, "n"));
  QCOMPARE(n->toMSecsSinceEpoch(), 1'700'000'000'000LL);
  // An epoch number names an instant, but the value is held in local time, which matters for how
  // it is written out below.
  QCOMPARE(n->timeSpec(), Qt::LocalTime);
  QCOMPARE(json::dateTimeFromIsoOrEpochMs(json::find(obj, "r"))->toMSecsSinceEpoch(), 1'700'000'000'000LL);
  QVERIFY(!json::dateTimeFromIsoOrEpochMs(json::find(obj, "t")));  // numeric text is no epoch here
  QVERIFY(!json::dateTimeFromIsoOrEpochMs(json::find(obj, "b")));

  // The boundary here is 1'000'000'000'000, ten times that of fromEpochGuess. The last value below
  // it is still taken as seconds.
  QCOMPARE(json::epochMsFromSecondsOrMs(999'999'999'999LL), 999'999'999'999'000LL);
  QCOMPARE(json::epochMsFromSecondsOrMs(1'000'000'000'000LL), 1'000'000'000'000LL);
  // The sign does not count towards the unit: a negative value of small magnitude is seconds too.
  QCOMPARE(json::epochMsFromSecondsOrMs(-1'700'000'000LL), -1'700'000'000'000LL);

  // The value is written in the zone it is held in. This one is local, so its own ISO text is
  // expected, without a move to UTC.
  QCOMPARE(QString::fromStdString(json::isoAsHeld(*n)), n->toString(Qt::ISODateWithMs));
  const auto offset = json::parseIsoDateTime(QStringLiteral("2024-03-01T11:00:00+01:00"));
  // A time read with an offset is held as UTC, so 11:00+01:00 is written as 10:00Z.
  QCOMPARE(QString::fromStdString(json::isoAsHeld(*offset)), QStringLiteral("2024-03-01T10:00:00.000Z"));
  QVERIFY(json::orNull(std::optional<QDateTime>()).is_null());
}

void JsonReaderTest::trueOneOrTrueText() {
  const Json obj = json::parse(R"({"t": true, "f": false, "one": 1, "oneReal": 1.0, "two": 2, "lower": "true",
      "upper": "TRUE", "yes": "yes", "list": [true]})");
  // The case setting affects the text form alone; flags and numbers are judged by value.
  auto is = [&](const char* key, Qt::CaseSensitivity cs) {
    return json::isTrueOneOrTrueText(json::find(obj, key), cs);
  };
  QVERIFY(is("t", Qt::CaseSensitive));
  QVERIFY(!is("f", Qt::CaseSensitive));
  QVERIFY(is("one", Qt::CaseSensitive));
  QVERIFY(is("oneReal", Qt::CaseSensitive));
  // This reader is narrower than flagOrNull, which takes both 2 and "yes" as true.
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
  // -1e19 lies below the 64-bit minimum of about -9.22e18, while 9.2e18 below still fits and
  // converts exactly.
  QVERIFY(!json::wholeNumber(json::find(obj, "low")));
  QCOMPARE(*json::wholeNumber(json::find(obj, "edge")), 9'200'000'000'000'000'000LL);
  QVERIFY(!json::integerOrNull(json::find(obj, "huge")));
  // The date readers go through the same range check, so an enormous number gives no date.
  QVERIFY(!json::dateTimeOrNull(json::find(obj, "huge")));
  QVERIFY(!json::dateTimeFromIsoOrEpochMs(json::find(obj, "low")));
  QCOMPARE(json::dateTimeOrNull(json::find(obj, "ms"))->toMSecsSinceEpoch(), 1'700'000'000'000LL);
  // The minimum has no positive counterpart in 64 bits, so taking its absolute value would
  // overflow. It must come back unchanged, as milliseconds.
  QCOMPARE(json::epochMsFromSecondsOrMs(*json::wholeNumber(json::find(obj, "min"))), INT64_MIN);
  QCOMPARE(json::epochMsFromSecondsOrMs(-5), qint64(-5000));
}

void JsonReaderTest::strictReaders() {
  const Json obj = json::parse(R"({"s": "x", "n": null, "i": 3, "r": 3.5, "b": true, "d": "2024-01-02T03:04:05Z"})");
  QCOMPARE(json::requiredString(obj, "s"), QStringLiteral("x"));
  // A required key throws alike for a wrong kind, a missing key and a holder that is not an
  // object.
  QVERIFY_THROWS_EXCEPTION(json::TypeError, json::requiredString(obj, "i"));
  QVERIFY_THROWS_EXCEPTION(json::TypeError, json::requiredString(obj, "missing"));
  QVERIFY_THROWS_EXCEPTION(json::TypeError, json::requiredString(Json::array(), "s"));
  // A nullable key gives none when it is null or missing, yet a wrong kind still throws.
  QVERIFY(!json::nullableString(obj, "n"));
  QVERIFY(!json::nullableString(obj, "missing"));
  QVERIFY_THROWS_EXCEPTION(json::TypeError, json::nullableString(obj, "b"));
  QCOMPARE(json::requiredBool(obj, "b"), true);
  QVERIFY_THROWS_EXCEPTION(json::TypeError, json::nullableBool(obj, "s"));
  QCOMPARE(json::requiredInteger(obj, "i"), 3);
  // An integer reader refuses 3.5 outright; it does not cut the fraction as wholeNumber does.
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
  // The reader returns a pointer into the document itself, not a copy, so the document must
  // outlive the result.
  QCOMPARE(json::nullableArray(holders, "l"), &holders["l"]);
  QVERIFY(!json::nullableArray(holders, "n") && !json::nullableObject(holders, "missing"));
  QVERIFY_THROWS_EXCEPTION(json::TypeError, json::nullableArray(holders, "o"));
  QCOMPARE(json::nullableObject(holders, "o"), &holders["o"]);
  QVERIFY_THROWS_EXCEPTION(json::TypeError, json::nullableObject(holders, "l"));
  QCOMPARE(json::requiredIsoDate(obj, "d"), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));
  QVERIFY_THROWS_EXCEPTION(json::TypeError, json::requiredIsoDate(obj, "s"));
  // The throw itself was checked above; this block looks only at the wording of the message.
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
  // A real is refused even when its value is whole: 4.0 is not an integer here, and neither is the
  // text "4.5".
  QVERIFY(!json::integerOrIntegerText(json::find(obj, "r")));
  QVERIFY(!json::integerOrIntegerText(json::find(obj, "x")));
  QVERIFY(json::objectOrObjectText(json::find(obj, "o"))->contains("a"));
  // The text parses, but to a list, and the reader wants an object. Text that does not parse, as
  // in the next check, gives none as well.
  QVERIFY(!json::objectOrObjectText(json::find(obj, "l")));
  QVERIFY(!json::objectOrObjectText(json::find(obj, "bad")));
  QCOMPARE(json::arrayOrArrayText(json::find(obj, "l"))->size(), 1u);
  // A text that merely contains a list is not unpacked by stringList; that is left to
  // arrayOrArrayText.
  QCOMPARE(json::stringList(&obj["l"]), std::nullopt);
  QVERIFY(json::orNull(std::optional<QStringList>(QStringList{"a"})) == Json::array({"a"}));
  QVERIFY(json::orNull(std::optional<int>()).is_null());
}

namespace {

// What one defaulted reader makes of a value: its result as text, or "throws".
QString defaultedOutcome(const QString& kind, const Json& obj) {
  try {
    // The fallback -7 occurs in none of the inputs, so a result of -7 can come only from the
    // default.
    if (kind == "integer") return QString::number(json::integerOr(obj, "v", -7));
    if (kind == "number") return QString::number(json::numberOr(obj, "v", -7));
    if (kind == "text") return json::stringOr(obj, "v", "fallback");
    if (kind == "flag") return json::boolOr(obj, "v", true) ? "true" : "false";
  } catch (const json::TypeError& e) {
    // The message names the key, so a failed record says which field broke it.
    return QString::fromUtf8(e.what()).contains("\"v\"") ? "throws" : "throws without the key";
  }
  return "unknown kind";
}

enum class Side { buy, sell };
enum class Status { draft, pendingApproval, active };
// The first argument is the type name that text() puts before a dot, as in "P2PTradeType.sell";
// the pairs give the name of each value.
constexpr auto kSides = json::enumTable<Side>("P2PTradeType", {{Side::buy, "buy"}, {Side::sell, "sell"}});
constexpr auto kStatuses = json::enumTable<Status>(
    "P2POfferStatus",
    {{Status::draft, "draft"}, {Status::pendingApproval, "pendingApproval"}, {Status::active, "active"}});

}  // namespace

void JsonReaderTest::defaultedPolicy_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("raw");  // empty: the key is absent
  QTest::addColumn<QString>("expected");
  const QStringList raws = {"3", "3.0", "\"3\"", "2.9", "null", "", "true"};
  // Each list lines up with raws by position, so a new raw value needs an outcome in all four
  // lists. The default covers an absent or null key alone. A real such as 3.0 makes the integer
  // reader throw, while the number reader takes it and prints it as "3".
  const QHash<QString, QStringList> outcomes = {
      {"integer", {"3", "throws", "throws", "throws", "-7", "-7", "throws"}},
      {"number", {"3", "3", "throws", "2.9", "-7", "-7", "throws"}},
      {"text", {"throws", "throws", "3", "throws", "fallback", "fallback", "throws"}},
      {"flag", {"throws", "throws", "throws", "throws", "true", "true", "true"}},
  };
  for (const QString kind : {"integer", "number", "text", "flag"}) {
    for (int i = 0; i < raws.size(); ++i) {
      const QString name = kind + " " + (raws[i].isEmpty() ? QStringLiteral("absent") : raws[i]);
      QTest::newRow(qPrintable(name)) << kind << raws[i] << outcomes[kind][i];
    }
  }
}

void JsonReaderTest::defaultedPolicy() {
  QFETCH(QString, kind);
  QFETCH(QString, raw);
  QFETCH(QString, expected);
  // An empty raw text means that the key is left out altogether, which is a different case from a
  // null value.
  const Json obj = raw.isEmpty() ? Json::object() : json::parse("{\"v\":" + raw.toStdString() + "}");
  QCOMPARE(defaultedOutcome(kind, obj), expected);
}

void JsonReaderTest::arraysOfOneKindAndRecord() {
  const Json obj = json::parse(R"({"tags": ["a", "b"], "mixed": ["a", 1], "ids": [1, 2], "reals": [1, 2.5],
                                   "rows": [{"id": 1}, {"id": 2}], "bad": [{"id": 1}, {"id": "x"}], "n": null})");
  QCOMPARE(json::stringArray(obj["tags"], "tags"), QStringList({"a", "b"}));
  QCOMPARE(json::integerArray(obj["ids"], "ids"), QList<qint64>({1, 2}));
  QCOMPARE(json::numberArray(obj["reals"], "reals"), QList<double>({1, 2.5}));
  try {
    json::stringArray(obj["mixed"], "mixed");
    QFAIL("a list of two kinds was read");
  } catch (const json::TypeError& e) {
    // The message gives the position, counted from 0, so "mixed[1]" points at the second element.
    QVERIFY2(QString::fromUtf8(e.what()).contains("\"mixed[1]\""), e.what());
  }
  QVERIFY_THROWS_EXCEPTION(json::TypeError, json::integerArray(obj["reals"], "reals"));
  // A null is not an empty list here, unlike for arrayOrEmpty below.
  QVERIFY_THROWS_EXCEPTION(json::TypeError, json::stringArray(obj["n"], "n"));
  const auto readId = [](const Json& row) { return json::requiredInteger(row, "id"); };
  QCOMPARE(json::recordArray(obj["rows"], readId), QList<qint64>({1, 2}));
  // One bad row fails the whole list; the good row before it is not returned on its own.
  QVERIFY_THROWS_EXCEPTION(json::TypeError, json::recordArray(obj["bad"], readId));
  // An integer is accepted where a number is required, but numeric text is not.
  QCOMPARE(json::requiredNumber(obj["rows"][0], "id"), 1.0);
  QVERIFY_THROWS_EXCEPTION(json::TypeError, json::requiredNumber(json::parse(R"({"v": "1"})"), "v"));
  // Defaulted containers: missing or null gives an empty one, another kind throws.
  QVERIFY(json::arrayOrEmpty(obj, "n").empty() && json::arrayOrEmpty(obj, "missing").is_array());
  QCOMPARE(json::arrayOrEmpty(obj, "ids").size(), size_t(2));
  QVERIFY(json::objectOrEmpty(obj, "missing").is_object());
  QVERIFY_THROWS_EXCEPTION(json::TypeError, json::arrayOrEmpty(obj["rows"][0], "id"));
  QVERIFY_THROWS_EXCEPTION(json::TypeError, json::objectOrEmpty(obj, "tags"));
}

void JsonReaderTest::enumerations_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("match");
  QTest::addColumn<int>("status");
  const int exact = int(json::NameMatch::exact), upper = int(json::NameMatch::upperCase),
            lower = int(json::NameMatch::lowerCase);
  QTest::newRow("exact name") << "pendingApproval" << exact << int(Status::pendingApproval);
  // In exact mode case matters, so this finds nothing and the result is the fallback, draft.
  QTest::newRow("exact, other case") << "PENDINGAPPROVAL" << exact << int(Status::draft);
  // The lower mode folds case on both sides: the text and the stored name both become
  // "pendingapproval".
  QTest::newRow("lower, any case") << "PendingAPPROVAL" << lower << int(Status::pendingApproval);
  QTest::newRow("upper, any case") << "ACTIVE" << upper << int(Status::active);
  QTest::newRow("separated words match nothing") << "pending_approval" << lower << int(Status::draft);
  QTest::newRow("empty text") << "" << upper << int(Status::draft);
}

void JsonReaderTest::enumerations() {
  QFETCH(QString, text);
  QFETCH(int, match);
  QFETCH(int, status);
  // Draft is also the fallback, so a row that expects draft stands for "no match".
  QCOMPARE(int(kStatuses.parse(text, json::NameMatch(match), Status::draft)), status);
}

void JsonReaderTest::dateOrNow() {
  // The manual clock stands still, so the fallback can be compared with clock.now() exactly; a
  // running clock could move between the two reads.
  ManualClock clock(1'714'555'800'000);
  const Json obj = json::parse(R"({"at": "2024-03-01T10:00:00Z", "bad": "yesterday", "n": null, "num": 5})");
  QCOMPARE(json::isoDateOrNow(obj, "at", clock), QDateTime(QDate(2024, 3, 1), QTime(10, 0), QTimeZone::utc()));
  for (const char* key : {"bad", "n", "num", "missing"}) QCOMPARE(json::isoDateOrNow(obj, key, clock), clock.now());
  // The strict reader refuses what the lenient one replaces with now.
  QVERIFY_THROWS_EXCEPTION(json::TypeError, json::requiredIsoDate(obj, "bad"));

  // Text forms and table lookups of an enumeration.
  QCOMPARE(kSides.text(Side::sell), QStringLiteral("P2PTradeType.sell"));
  QCOMPARE(kSides.name(Side::buy), QStringLiteral("buy"));
  const Json side = "SELL";
  // The fallback is the other side, so getting sell proves that the text was matched.
  QCOMPARE(kSides.parse(&side, json::NameMatch::upperCase, Side::buy), Side::sell);
  const Json number = 1;
  // A value that is not text, or no value at all, gives the fallback and does not throw.
  QCOMPARE(kSides.parse(&number, json::NameMatch::upperCase, Side::buy), Side::buy);
  QCOMPARE(kSides.parse(nullptr, json::NameMatch::upperCase, Side::sell), Side::sell);
}

void JsonReaderTest::bodyShapes() {
  const Json bare = json::parse(R"([1, 2])");
  const Json wrapped = json::parse(R"({"data": {"x": 1}, "items": [3], "offers": [4, 5]})");
  const Json neither = json::parse(R"({"data": "none"})");
  // A body that is itself a list is used directly, and the keys are not looked at.
  QCOMPARE(json::arrayBodyOrEmpty(bare, {"items"}).size(), size_t(2));
  // The first key holding a list wins; "data" holds an object and is passed over.
  QCOMPARE(json::arrayBodyOrEmpty(wrapped, {"data", "offers", "items"}).dump(), "[4,5]");
  QVERIFY(json::arrayBodyOrEmpty(neither, {"data"}).empty());
  // A body that is neither a list nor an object gives an empty list; the required form below
  // throws when no list is found.
  QVERIFY(json::arrayBodyOrEmpty(Json("text"), {"data"}).empty());
  QCOMPARE(json::requiredArrayBody(wrapped, {"items"}).dump(), "[3]");
  QVERIFY_THROWS_EXCEPTION(json::TypeError, json::requiredArrayBody(neither, {"data", "items"}));
  QCOMPARE(json::firstObjectOf(wrapped, {"items", "data"})->dump(), R"({"x":1})");
  QVERIFY(!json::firstArrayOf(neither, {"data"}));
}

void JsonReaderTest::numberOrder() {
  QList<double> values = {1, std::nan(""), 0.0, -0.0, -1};
  // std::sort needs a consistent order, which the plain < does not give once a NaN is present.
  // numberLess orders all values: -1, -0.0, 0.0, 1, then NaN.
  std::sort(values.begin(), values.end(), json::numberLess);
  QCOMPARE(values[0], -1.0);
  // The two zeros compare as equal with ==, so the sign bit is needed to see that the negative one
  // came first.
  QVERIFY(values[1] == 0 && std::signbit(values[1]));
  QVERIFY(values[2] == 0 && !std::signbit(values[2]));
  QCOMPARE(values[3], 1.0);
  QVERIFY(std::isnan(values[4]));
  // NaN is equal to itself in this order, although NaN == NaN is false in C++.
  QCOMPARE(json::compareNumbers(std::nan(""), std::nan("")), 0);
  QCOMPARE(json::compareNumbers(-0.0, 0.0), -1);
  QCOMPARE(json::compareNumbers(2, 2), 0);
}

// The scan that refuses a message before any parser builds it: lists and objects
// are counted each on their own, at every depth; commas, quotes and brackets inside
// texts do not count; depth is refused before items.
void JsonReaderTest::shapeRefusals_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<int>("maxItems");
  QTest::addColumn<int>("refusal");
  const int none = int(wire::Refusal::none);
  const int tooMany = int(wire::Refusal::tooManyItems);
  const int tooDeep = int(wire::Refusal::tooDeep);
  QTest::newRow("list at the cap") << QByteArray("[1,2,3]") << 3 << none;
  QTest::newRow("list past the cap") << QByteArray("[1,2,3,4]") << 3 << tooMany;
  QTest::newRow("object past the cap") << QByteArray(R"({"a":1,"b":2,"c":3,"d":4})") << 3 << tooMany;
  // The outer object and the outer list hold one item each; the inner list of four is what passes
  // the cap.
  QTest::newRow("nested list past the cap") << QByteArray(R"({"data":[[1,2,3,4]]})") << 3 << tooMany;
  QTest::newRow("siblings each at the cap") << QByteArray("[[1,2],[3,4],[5,6]]") << 3 << none;
  // The count starts afresh with each list, so the second inner list is not charged with the three
  // items of the first.
  QTest::newRow("list counted again after a closed one") << QByteArray("[[1,2,3],[1,2,3]]") << 3 << none;
  // The list has three items. The second text begins with an escaped quote, which must not end it,
  // or its commas would be counted.
  QTest::newRow("commas in texts") << QByteArray(R"(["a,b,c,d,e","\",,,,",1])") << 3 << none;
  QTest::newRow("brackets in texts") << QByteArray(R"([1,"]",2,"[",3])") << 5 << none;
  QTest::newRow("brackets in texts, past the cap") << QByteArray(R"([1,"]",2,"[",3,4])") << 5 << tooMany;
  // Commas with no list or object around them belong to no count. The scan checks shape only and
  // does not judge whether the text is valid JSON.
  QTest::newRow("commas outside any list") << QByteArray("1,2,3,4,5") << 2 << none;
  // The 300 open brackets pass the depth limit before the scan reaches the four items, which would
  // themselves be over the cap of 3.
  QTest::newRow("deep before many") << (QByteArray(300, '[') + "1,2,3,4" + QByteArray(300, ']')) << 3 << tooDeep;
}

void JsonReaderTest::shapeRefusals() {
  QFETCH(QByteArray, text);
  QFETCH(int, maxItems);
  QFETCH(int, refusal);
  // The view points at the bytes of text without copying them and carries an explicit length, so
  // text must live as long as the view is in use.
  const std::string_view view(text.constData(), std::size_t(text.size()));
  QCOMPARE(int(wire::shapeRefusal(view, wire::kMaxJsonDepth, std::size_t(maxItems))), refusal);
}

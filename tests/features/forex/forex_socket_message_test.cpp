/*
 * Checks the text of the forex price socket in both directions. Incoming frames go through the
 * text, binary, UTF-8 and lenient decoders and come out as one variant type or as nothing;
 * outgoing commands are compared with the JSON writer's output and parsed back. Price frames have
 * a fast reader beside the lenient one, and a table of odd frames holds the two to the same
 * answer. The last test covers nesting depth, message size and item count, where a frame over a
 * limit gives no message. Frames are literals or built in place, so the tests share no state.
 */
#include "features/forex/forex_socket_message_test.h"

#include <QRegularExpression>
#include <QTest>

#include "core/json/wire_limits.h"
#include "features/forex/data/services/forex_price_frame_reader.h"
#include "features/forex/data/services/forex_socket_message.h"
#include "fuzz/forex_socket_message_equality.h"
#include "support/hostile_input.h"

using namespace qv;

namespace {

// Unwraps the variant to the alternative the caller expects. QFAIL can't be used here because it
// expands to a bare return, so qFail records the failure and the caller goes on with a default T.
// Callers therefore compare a plain field before dereferencing an optional one: after a failed
// decode the symbol check ends decodesPrice before *price.tick.bid is reached.
template <class T>
T decoded(const QString& text) {
  const auto message = decodeForexSocketText(text);
  // The empty optional is tested first, since dereferencing it to look at the variant would be
  // undefined.
  if (!message || !std::holds_alternative<T>(*message)) {
    QTest::qFail("unexpected decoding", __FILE__, __LINE__);
    return T{};
  }
  return std::get<T>(*message);
}

}  // namespace

void ForexSocketMessageTest::decodesPrice() {
  const auto price =
      decoded<ForexSocketPrice>(R"({"type":"price","symbol":"eurusd","bid":"1.1","ask":1.2,"timestamp":1700000000})");
  // The symbol keeps the case it was sent in; decoding does not turn it into capitals.
  QCOMPARE(price.tick.symbol, QString("eurusd"));
  QCOMPARE(*price.tick.bid, 1.1);
  // The frame gives seconds and the tick holds milliseconds: 1700000000 becomes 1,700,000,000,000.
  QCOMPARE(*price.tick.timestamp, 1'700'000'000'000LL);
  // The frame names no source, so this is the default the decoder fills in.
  QCOMPARE(price.tick.source, QString("websocket"));
  // A time beyond 64-bit milliseconds is no time.
  QVERIFY(!decoded<ForexSocketPrice>(R"({"type":"price","symbol":"X","timestamp":1e300})").tick.timestamp);
}

void ForexSocketMessageTest::decodesPositionUpdate() {
  const auto update = decoded<ForexSocketPositions>(
      R"({"type":"position_update","data":[{"id":"p1","symbol":"EURUSD"},7,"x",{"id":"p2"}]})");
  // Four entries give two positions: the number and the string are skipped without losing the
  // rest, and p2 is kept though it has no symbol.
  QCOMPARE(update.positions.size(), 2);
  QCOMPARE(update.positions[0].id, QString("p1"));
  QCOMPARE(update.positions[1].id, QString("p2"));
  // Missing data, or an object where the list belongs, still decodes as a positions message, with
  // an empty list. It is not dropped the way a malformed frame is.
  QVERIFY(decoded<ForexSocketPositions>(R"({"type":"position_update"})").positions.isEmpty());
  QVERIFY(decoded<ForexSocketPositions>(R"({"type":"position_update","data":{"id":"p1"}})").positions.isEmpty());
}

void ForexSocketMessageTest::decodesAccountBalanceUpdate() {
  const auto balance = decoded<ForexSocketBalance>(
      R"({"type":"account_balance_update","accountId":12,"data":{"balance":"100.5","equity":99}})");
  // Ids and amounts are read across JSON kinds: the number 12 becomes the text "12", and the text
  // "100.5" becomes a number.
  QCOMPARE(balance.update.accountId, QString("12"));
  QCOMPARE(balance.update.balance, 100.5);
  QCOMPARE(*balance.update.equity, 99.0);
  // With a list in place of the data object, the balance falls back to 0 while equity stays unset,
  // so a caller can tell an absent equity from one of zero.
  const auto bare = decoded<ForexSocketBalance>(R"({"type":"account_balance_update","data":[1]})");
  QCOMPARE(bare.update.accountId, QString());
  QCOMPARE(bare.update.balance, 0.0);
  QVERIFY(!bare.update.equity);
}

void ForexSocketMessageTest::decodesOrderEvents() {
  // Different event names share one message type, and the type text tells them apart.
  QCOMPARE(decoded<ForexSocketOrderEvent>(R"({"type":"order_update"})").type, QString("order_update"));
  QCOMPARE(decoded<ForexSocketOrderEvent>(R"({"type":"position_opened","id":1})").type, QString("position_opened"));
}

void ForexSocketMessageTest::decodesForceLogout_data() {
  QTest::addColumn<QString>("frame");
  QTest::addColumn<QString>("reason");
  QTest::newRow("reason") << R"({"type":"force_logout","reason":"admin"})"
                          << "admin";
  // An absent reason and a null one both become "disconnected". An empty string is a reason that
  // was given, so it stays empty.
  QTest::newRow("no reason") << R"({"type":"force_logout"})"
                             << "disconnected";
  QTest::newRow("null reason") << R"({"type":"force_logout","reason":null})"
                               << "disconnected";
  QTest::newRow("empty reason") << R"({"type":"force_logout","reason":""})"
                                << "";
  QTest::newRow("number reason") << R"({"type":"force_logout","reason":5})"
                                 << "5";
}

void ForexSocketMessageTest::decodesForceLogout() {
  QFETCH(QString, frame);
  QFETCH(QString, reason);
  QCOMPARE(decoded<ForexSocketForceLogout>(frame).reason, reason);
}

void ForexSocketMessageTest::dropsMalformedFrames_data() {
  QTest::addColumn<QString>("frame");
  QTest::newRow("empty") << "";
  QTest::newRow("not json") << "hello";
  QTest::newRow("truncated") << R"({"type":"price","symbol":"EU)";
  // The list holds an object with a known type, yet the frame is dropped: the top level must be
  // the message object itself.
  QTest::newRow("array") << R"([{"type":"price"}])";
  QTest::newRow("string") << R"("price")";
  QTest::newRow("unknown type") << R"({"type":"pong"})";
  QTest::newRow("no type") << R"({"symbol":"EURUSD"})";
  QTest::newRow("type as number") << R"({"type":1})";
  // Types are matched with their case, unlike the symbol list in the trade eligibility check.
  QTest::newRow("type differs in case") << R"({"type":"PRICE"})";
}

void ForexSocketMessageTest::dropsMalformedFrames() {
  QFETCH(QString, frame);
  QVERIFY(!decodeForexSocketText(frame));
}

// Binary frames arrive as raw bytes, so their encoding has to be checked while decoding. Bad bytes
// lose the whole frame; no replacement character is put into the text.
void ForexSocketMessageTest::binaryFramesNeedStrictUtf8() {
  QVERIFY(decodeForexSocketBinary(QByteArray(R"({"type":"order_update"})")));
  QVERIFY(!decodeForexSocketBinary(QByteArray("{\"type\":\"force_logout\",\"reason\":\"\xff\"}")));
  QVERIFY(!decodeForexSocketBinary(QByteArray("{\"type\":\"force_logout\",\"reason\":\"\xc3")));
  const auto accented =
      decodeForexSocketBinary(QByteArray("{\"type\":\"force_logout\",\"reason\":\"d\xc3\xa9j\xc3\xa0\"}"));
  // Must hold before the dereference below; QVERIFY leaves the slot when it doesn't.
  QVERIFY(accented);
  QCOMPARE(std::get<ForexSocketForceLogout>(*accented).reason, QString::fromUtf8("d\xc3\xa9j\xc3\xa0"));
}

void ForexSocketMessageTest::encodesCommands() {
  // Commands are compared as literal text, so the order of the keys and the absence of blanks
  // count as well as the values.
  QCOMPARE(forexSubscribeCommand({"EURUSD", "GBPUSD"}),
           QString(R"({"type":"subscribe","symbols":["EURUSD","GBPUSD"]})"));
  QCOMPARE(forexUnsubscribeCommand({"US30"}), QString(R"({"type":"unsubscribe","symbols":["US30"]})"));
  // An empty id list is written as an empty array; the key is not left out.
  QCOMPARE(forexSubscribePositionsCommand({}), QString(R"({"type":"subscribe_positions","positionIds":[]})"));
  QCOMPARE(forexSubscribeAccountsCommand({"a1"}), QString(R"({"type":"subscribe_accounts","accountIds":["a1"]})"));
  QCOMPARE(forexPingCommand(), QString(R"({"type":"ping"})"));

  // Ids with quotes, backslashes, control characters and non-ASCII letters are
  // written as the JSON writer writes them, and read back as given.
  const QStringList odd{QStringLiteral("p\"1"),      QStringLiteral("a\\b"),
                        QStringLiteral("tab\there"), QString::fromUtf8("d\xc3\xa9j\xc3\xa0"),
                        QStringLiteral("\x7f"),      QString(),
                        QStringLiteral("p-2")};
  // The expected text is built by the JSON writer, so the escapes need not be spelled out by hand
  // here.
  Json list = Json::array();
  for (const QString& id : odd) list.push_back(json::toStd(id));
  const QString expected =
      json::toQString(Json{{"type", "subscribe_positions"}, {"positionIds", std::move(list)}}.dump());
  const QString written = forexSubscribePositionsCommand(odd);
  QCOMPARE(written, expected);
  QStringList readBack;
  // Matching the writer shows the form is right; parsing it again shows that no id was altered by
  // the escaping. The null QString comes back as an empty one, which compares equal.
  const Json parsed = Json::parse(written.toStdString());
  for (const Json& id : parsed.at("positionIds")) readBack.append(json::text(&id));
  QCOMPARE(readBack, odd);
}

void ForexSocketMessageTest::commandItemsAreJsonTexts_data() {
  QTest::addColumn<QStringList>("ids");
  QTest::newRow("plain") << QStringList{"pos-1", "pos-2", "123"};
  QTest::newRow("empty id") << QStringList{""};
  QTest::newRow("quote and backslash") << QStringList{R"(a"b)", R"(c\d)", R"(\")"};
  QTest::newRow("control characters") << QStringList{"line\nbreak", QString(QChar(1)), "tab\there", "\r\b\f"};
  QTest::newRow("delete") << QStringList{QString(QChar(0x7f))};
  QTest::newRow("non-ASCII") << QStringList{QString::fromUtf8("d\xc3\xa9j\xc3\xa0"),
                                            QString::fromUtf8("\xf0\x9f\x98\x80")};
  QTest::newRow("markup and slash") << QStringList{"</script>", "a/b", "{[,]}"};
  QStringList many;
  for (int i = 0; i < 10'000; ++i) many.append(QStringLiteral("pos-%1").arg(i));
  // One id that needs escaping sits among 9,999 that don't, so a quick path for plain ids has to
  // notice it in the middle of a long list.
  many[5000] = R"(odd "one")";
  QTest::newRow("ten thousand, one odd") << many;
}

// The command text is what the JSON writer gives for the whole object, and reads
// back as the ids sent.
void ForexSocketMessageTest::commandItemsAreJsonTexts() {
  QFETCH(QStringList, ids);
  // The type is set before positionIds because the dumps are compared as text, and the command
  // writes its keys in that order.
  Json expected = Json::object();
  expected["type"] = "subscribe_positions";
  Json list = Json::array();
  for (const QString& id : ids) list.push_back(json::toStd(id));
  expected["positionIds"] = list;
  const QString text = forexSubscribePositionsCommand(ids);
  QCOMPARE(text, json::toQString(expected.dump()));
  const Json read = json::parse(text.toStdString());
  QStringList back;
  for (const Json& id : read.at("positionIds")) back.append(json::toQString(id.get<std::string>()));
  QCOMPARE(back, ids);
}

void ForexSocketMessageTest::fastPriceReaderMatchesLenient_data() {
  // The frame's bytes, and whether a tick comes out of them.
  QTest::addColumn<QByteArray>("frame");
  // False covers two cases: a frame that gives no message, and one that decodes to another kind,
  // as the position_update row does.
  QTest::addColumn<bool>("tick");
  const auto row = [](const char* name, const QByteArray& frame, bool tick) { QTest::newRow(name) << frame << tick; };
  row("plain", R"({"type":"price","symbol":"EURUSD","bid":1.1,"ask":1.1002,"price":1.1001,"timestamp":1700000000123})",
      true);
  row("numbers as text", R"({"type":"price","symbol":"EURUSD","bid":" 1.1 ","ask":"1.2e0","spread":"x","high":""})",
      true);
  row("integers", R"({"type":"price","symbol":"US30","bid":37650,"ask":-0,"price":-5,"volume":0})", true);
  row("negative zero", R"({"type":"price","symbol":"US30","bid":-0.0,"ask":0.0})", true);
  row("missing fields", R"({"type":"price"})", true);
  row("nulls", R"({"type":"price","symbol":null,"price":null,"last":2,"bid":null,"source":null})", true);
  row("aliases",
      R"({"type":"price","symbol":"X","close":3,"change_percent":"0.5","updatedAt":1700000000,"provider":"p"})", true);
  row("first alias wins", R"({"type":"price","symbol":"X","price":1,"last":2,"close":3,"src":"a","priceSource":"b"})",
      true);
  row("alias not a number", R"({"type":"price","symbol":"X","price":true,"last":2})", true);
  row("key twice: the last counts", R"({"type":"price","symbol":"A","bid":1,"symbol":"B","bid":null,"bid":2})", true);
  // Too small is not too large: -1e-400 lies below what a double can hold and the frame still
  // gives a tick, while 1e400 further down loses the frame.
  row("huge numbers", R"({"type":"price","symbol":"X","bid":1e308,"ask":123456789012345678901234567890,"low":-1e-400})",
      true);
  // This is 2 to the power 64, one more than an unsigned 64-bit integer holds. The time in the
  // next row is the largest value that still fits.
  row("integer beyond 64 bits", R"({"type":"price","symbol":"X","volume":18446744073709551616})", true);
  row("unsigned 64-bit time", R"({"type":"price","symbol":"X","timestamp":18446744073709551615})", true);
  row("number too large for a double", R"({"type":"price","symbol":"X","bid":1e400})", false);
  row("NaN and infinity as text", R"({"type":"price","symbol":"X","bid":"NaN","ask":"inf","price":"-Infinity"})", true);
  row("NaN bare", R"({"type":"price","symbol":"X","bid":NaN})", false);
  row("time as text", R"({"type":"price","symbol":"X","time":"2024-03-01T10:00:00Z"})", true);
  row("time as numeric text", R"({"type":"price","symbol":"X","timestamp":"1700000000"})", true);
  row("time as a real", R"({"type":"price","symbol":"X","timestamp":1.7e9})", true);
  // An unusable time costs the time alone; the frame still gives a tick.
  row("time beyond 64 bits", R"({"type":"price","symbol":"X","timestamp":1e300})", true);
  row("time as a list", R"({"type":"price","symbol":"X","timestamp":[1],"bid":{"v":1}})", true);
  row("symbol as a number", R"({"type":"price","symbol":12,"bid":1})", true);
  row("symbol as a real", R"({"type":"price","symbol":1.50,"bid":1})", true);
  row("source as a flag", R"({"type":"price","symbol":"X","source":false})", true);
  row("escaped key and text", R"({"type":"price","sym\u0062ol":"EUR\/USD \ud83d\ude00","bid":1})", true);
  row("lone surrogate", R"({"type":"price","symbol":"\ud800","bid":1})", false);
  // The frame holds the six characters of the escape and no zero byte, so building the QByteArray
  // from a C string does not cut it short.
  row("embedded NUL", R"({"type":"price","symbol":"A\u0000B"})", true);
  row("invalid UTF-8", "{\"type\":\"price\",\"symbol\":\"\xff\",\"bid\":1}", false);
  // The bytes c0 af spell a slash in two bytes where one is enough, a form UTF-8 forbids.
  row("overlong UTF-8", "{\"type\":\"price\",\"symbol\":\"\xc0\xaf\"}", false);
  row("control character", "{\"type\":\"price\",\"symbol\":\"A\x01\"}", false);
  // A leading byte order mark is accepted. This frame doesn't start with a brace, so the check of
  // which reader handled it passes it by.
  row("byte order mark", "\xef\xbb\xbf{\"type\":\"price\",\"symbol\":\"X\"}", true);
  row("truncated", R"({"type":"price","symbol":"EU)", false);
  row("trailing text", R"({"type":"price","symbol":"X"} x)", false);
  row("trailing blanks", "{\"type\":\"price\",\"symbol\":\"X\"} \n\t", true);
  row("not an object", R"([{"type":"price"}])", false);
  row("empty", "", false);
  row("type as a number", R"({"type":1,"symbol":"X"})", false);
  row("type in capitals", R"({"type":"PRICE","symbol":"X"})", false);
  row("nested values", R"({"type":"price","symbol":"X","extra":{"a":[1,2,{"b":null}]},"bid":1})", true);
  row("another message", R"({"type":"position_update","data":[{"id":"p1","symbol":"EURUSD"}]})", false);
}

void ForexSocketMessageTest::fastPriceReaderMatchesLenient() {
  QFETCH(QByteArray, frame);
  QFETCH(bool, tick);
  // A view into the frame's own buffer, with no copy; both decoders read the same bytes while
  // frame is alive.
  const std::string_view bytes(frame.constData(), size_t(frame.size()));
  const auto fast = decodeForexSocketUtf8(bytes);
  const auto lenient = decodeForexSocketLenient(bytes);
  // The table states no field values. It asks that both paths give the same message, so a row may
  // hold input whose exact reading is settled by the lenient decoder.
  QVERIFY(test::sameMessage(fast, lenient));
  QCOMPARE(fast && std::holds_alternative<ForexSocketPrice>(*fast), tick);
  // Price frames that simdjson reads are read by the fast reader itself.
  if (tick && frame.startsWith('{') && !frame.contains("\\")) {
    // Text fields of other kinds, and integers beyond 64 bits, are the lenient reader's.
    const bool lenientKinds = frame.contains("\"symbol\":1") || frame.contains("\"source\":false") ||
                              frame.contains("12345678901234567890") || frame.contains("18446744073709551616");
    // The kinds left to the lenient reader are spotted by substring: "symbol":1 matches both 12
    // and 1.50, and the twenty digits match the start of the thirty-digit ask. The time
    // 18446744073709551615 matches none of them, so the fast reader must take it itself. A new row
    // with a value of these kinds has to match one of the substrings.
    QCOMPARE(readForexPriceFrame(bytes).outcome == ForexPriceFrameRead::Outcome::tick, !lenientKinds);
  }
}

void ForexSocketMessageTest::refusesFramesOverTheLimits() {
  // The loop starts at 1 because the object counts as a level: nested(3) wraps the 1 in two lists,
  // which makes three levels with the object.
  const auto nested = [](int depth) {
    QByteArray inner = "1";
    for (int i = 1; i < depth; ++i) inner = "[" + inner + "]";
    return R"({"type":"price","symbol":"X","bid":1,"x":)" + inner + "}";
  };
  // The object itself is one level: nesting up to the limit is read. Deeper frames
  // are never read by the fast reader; the lenient reader, which holds the limit,
  // decides, and both give the same answer.
  QVERIFY(decodeForexSocketText(QString::fromLatin1(nested(wire::kMaxJsonDepth))));
  // At the limit, one past it and far past it, so that both an off-by-one and a very deep frame
  // would show.
  for (int depth : {wire::kMaxJsonDepth, wire::kMaxJsonDepth + 1, 4 * wire::kMaxJsonDepth}) {
    const QByteArray frame = nested(depth);
    const std::string_view bytes(frame.constData(), size_t(frame.size()));
    QVERIFY(test::sameMessage(decodeForexSocketUtf8(bytes), decodeForexSocketLenient(bytes)));
    if (depth > wire::kMaxJsonDepth) {
      QVERIFY(readForexPriceFrame(bytes).outcome != ForexPriceFrameRead::Outcome::tick);
    }
  }

  // The padding alone is as long as the size limit, so the wrapper around it takes the frame over,
  // whatever the limit's value. The JSON is well formed and the size is the one ground for
  // refusing it.
  QByteArray large = R"({"type":"price","symbol":"X","bid":1,"pad":")";
  large += QByteArray(qsizetype(wire::kMaxSocketMessageBytes), 'a') + "\"}";
  QVERIFY(!decodeForexSocketBinary(large));
  QVERIFY(!decodeForexSocketText(QString::fromLatin1(large)));
  QVERIFY(!decodeForexSocketLenient(std::string_view(large.constData(), size_t(large.size()))));

  // Frames of a million items, under the size cap, are dropped unread whatever
  // the list holds and wherever it sits; a list of the most entries allowed reads.
  QTest::ignoreMessage(QtWarningMsg, QRegularExpression("too many items"));
  // One call covers one message, and an expected message that never comes fails the test. Three
  // calls thus require a warning for each of the three frames below.
  QTest::ignoreMessage(QtWarningMsg, QRegularExpression("too many items"));
  QTest::ignoreMessage(QtWarningMsg, QRegularExpression("too many items"));
  // The lists sit in a field that takes a list, in one that takes a number, and two lists deep in
  // a field the message doesn't use.
  for (const QByteArray& frame : {test::listOfItems(1'000'000, "{}", R"({"type":"position_update","data":)", "}"),
                                  test::listOfItems(1'000'000, "0", R"({"type":"price","symbol":"X","bid":)", "}"),
                                  test::listOfItems(1'000'000, "[]", R"({"type":"order_update","x":[[)", "]]}")}) {
    // Without this the byte limit could be what refuses the frame, and the item count would go
    // untested.
    QVERIFY(size_t(frame.size()) <= wire::kMaxSocketMessageBytes);
    QVERIFY(!decodeForexSocketText(QString::fromLatin1(frame)));
  }
  const QByteArray most = test::listOfItems(50'000, R"({"id":"p"})", R"({"type":"position_update","data":)", "}");
  QCOMPARE(decoded<ForexSocketPositions>(QString::fromLatin1(most)).positions.size(), 50'000);
}

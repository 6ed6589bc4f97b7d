/*
 * Checks how the answer to a bulk close request becomes a list of closed ids and a message. Each
 * data row holds one answer, and the test parses it for a request of five positions.
 */
#include "features/forex/forex_bulk_close_test.h"

#include <QTest>

#include "features/forex/data/services/forex_bulk_close.h"

using namespace qv;

void ForexBulkCloseTest::parsesAnswer_data() {
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<QStringList>("successful");
  QTest::addColumn<QString>("message");
  QTest::newRow("counted message") << QByteArray(
                                          R"({"results": {"successful": ["a", "b", "c"], "failed": ["d", "e"]}})")
                                   << QStringList{"a", "b", "c"} << "Closed 3 of 5 position(s)";
  // A message from the server is used as it is; an empty one, as in the next row, gives way to the
  // counted text.
  QTest::newRow("server message wins") << QByteArray(R"({"message": "Done", "results": {"successful": ["a"]}})")
                                       << QStringList{"a"} << "Done";
  QTest::newRow("empty message is counted") << QByteArray(R"({"message": "", "results": {"successful": []}})")
                                            << QStringList{} << "Closed 0 of 5 position(s)";
  QTest::newRow("no results") << QByteArray(R"({"ok": true})") << QStringList{} << "Closed 0 of 5 position(s)";
  // An unexpected shape is read as nothing closed rather than raising an error.
  QTest::newRow("results not an object") << QByteArray(R"({"results": ["a"]})") << QStringList{}
                                         << "Closed 0 of 5 position(s)";
  // Numeric ids are turned into text, 13.5 included.
  QTest::newRow("numeric ids") << QByteArray(R"({"results": {"successful": [12, 13.5]}})") << QStringList{"12", "13.5"}
                               << "Closed 2 of 5 position(s)";
}

void ForexBulkCloseTest::parsesAnswer() {
  QFETCH(QByteArray, answer);
  QFETCH(QStringList, successful);
  QFETCH(QString, message);
  // The 5 is the number of positions requested. It supplies the total in the counted message,
  // which therefore does not depend on a failed list being present.
  const auto result = parseBulkCloseResponse(json::parse(answer), 5);
  QCOMPARE(result.successful, successful);
  QCOMPARE(result.message, message);
}

/*
 * Checks the plain helpers behind the chat bubbles: the age text of a message, the entry
 * animation's timing by list index, the building of local messages and the merging of pushed
 * messages into a ticket. Each helper works on values passed in, the current time included, so
 * neither a server nor a widget is needed and the results don't depend on when the test runs.
 */
#include "features/support/chat_format_test.h"

#include <QTest>

#include "features/support/presentation/utils/chat_bubble_format.h"
#include "features/support/presentation/utils/support_local_messages.h"

using namespace qv;

void ChatFormatTest::timeText_data() {
  QTest::addColumn<QString>("time");
  QTest::addColumn<QString>("now");
  QTest::addColumn<QString>("expected");
  QTest::newRow("seconds ago") << "2024-03-01T09:05:00Z"
                               << "2024-03-01T09:05:40Z"
                               << "Just now";
  // A message dated after now, here by 60 seconds, counts as new, so clocks that disagree never
  // produce a negative age.
  QTest::newRow("slightly ahead") << "2024-03-01T09:06:00Z"
                                  << "2024-03-01T09:05:00Z"
                                  << "Just now";
  QTest::newRow("far ahead") << "2024-03-03T09:06:00Z"
                             << "2024-03-01T09:05:00Z"
                             << "Just now";
  QTest::newRow("one minute") << "2024-03-01T09:05:00Z"
                              << "2024-03-01T09:06:00Z"
                              << "1m ago";
  // 3599 seconds hold 59 whole minutes: ages round down, and the hour form starts at exactly 60
  // minutes.
  QTest::newRow("59m59s") << "2024-03-01T09:05:00Z"
                          << "2024-03-01T10:04:59Z"
                          << "59m ago";
  QTest::newRow("60m") << "2024-03-01T09:05:00Z"
                       << "2024-03-01T10:05:00Z"
                       << "1h ago";
  QTest::newRow("23h59m") << "2024-03-01T09:05:00Z"
                          << "2024-03-02T09:04:00Z"
                          << "23h ago";
  QTest::newRow("24h shows UTC hours") << "2024-03-01T09:05:00.000Z"
                                       << "2024-03-02T09:05:00Z"
                                       << "09:05";
  // From 24 hours on, the clock time is shown as the message wrote it. 09:05+05:30 is 03:35 in
  // UTC, yet 09:05 is expected.
  QTest::newRow("24h in its own offset") << "2024-03-01T09:05:00+05:30"
                                         << "2024-03-05T00:00:00Z"
                                         << "09:05";
  // The age is 29 min 59.88 s, which rounds down to 29. Dropping the fraction while parsing would
  // give 30.
  QTest::newRow("fraction of microseconds") << "2024-03-01T09:05:00.123456Z"
                                            << "2024-03-01T09:35:00Z"
                                            << "29m ago";
  QTest::newRow("not a time") << "yesterday"
                              << "2024-03-01T09:05:00Z"
                              << "";
  QTest::newRow("empty") << ""
                         << "2024-03-01T09:05:00Z"
                         << "";
}

void ChatFormatTest::timeText() {
  QFETCH(QString, time);
  QFETCH(QString, now);
  QFETCH(QString, expected);
  QCOMPARE(chatMessageTimeText(time, QDateTime::fromString(now, Qt::ISODate)), expected);
}

void ChatFormatTest::entryTiming_data() {
  QTest::addColumn<int>("index");
  QTest::addColumn<int>("delayMs");
  QTest::addColumn<int>("durationMs");
  QTest::newRow("first") << 0 << 0 << 300;
  QTest::newRow("second") << 1 << 50 << 400;
  // Each index adds 50 ms of delay and 100 ms of duration: 10 × 50 = 500 and 300 + 10 × 100 =
  // 1300. Index 200 gets the same pair, so a long list doesn't keep its last bubbles waiting.
  QTest::newRow("eleventh") << 10 << 500 << 1300;
  QTest::newRow("far down is capped") << 200 << 500 << 1300;
}

void ChatFormatTest::entryTiming() {
  QFETCH(int, index);
  QFETCH(int, delayMs);
  QFETCH(int, durationMs);
  QCOMPARE(chatBubbleEntryTiming(index), (ChatBubbleEntryTiming{delayMs, durationMs}));
}

void ChatFormatTest::localMessages() {
  // The odd 123 ms at the end show whether milliseconds survive in both the id and the time text.
  const qint64 ms = 1'700'000'000'123;
  const SupportMessageEntity m = makeLocalSupportMessage(kCannedReplyIdPrefix, ms, "agent", "Hi", "system");
  QCOMPARE(m.id, std::optional<QString>("system_1700000000123"));
  QCOMPARE(m.type, "agent");
  QCOMPARE(m.userId, "system");
  // Local time with milliseconds and no zone designator, read back as local time.
  QVERIFY(!m.time.endsWith('Z'));
  QVERIFY(!m.time.contains('+'));
  QCOMPARE(QDateTime::fromString(m.time, Qt::ISODateWithMs).toMSecsSinceEpoch(), ms);
}

void ChatFormatTest::pushedMessagesMerge() {
  auto message = [](std::optional<QString> id, const char* text) {
    return SupportMessageEntity{std::move(id), "agent", text, "2024-03-01T09:05:00Z", "a1"};
  };
  SupportTicketEntity shown;
  shown.id = "t1";
  shown.subject = "Withdrawal stuck";
  shown.status = TicketStatus::open;
  // One message with an id and one without, so the merge has to recognise duplicates in both ways.
  shown.messages = {message("m1", "a"), message(std::nullopt, "b")};

  // m1 is known by its id, so the edited text is ignored and "a" stays. The second "b" has no id
  // but equals a shown message in its other fields. "c" and m2 are new and go to the end in the
  // order they came.
  const SupportTicketEntity merged = mergePushedSupportMessages(
      shown, {message("m1", "a edited"), message(std::nullopt, "b"), message(std::nullopt, "c"), message("m2", "d")});
  QCOMPARE(merged.subject, "Withdrawal stuck");
  QCOMPARE(merged.status, TicketStatus::open);
  QStringList texts;
  for (const auto& m : merged.messages) texts << m.text;
  // Known ids and identical id-less messages are not shown twice.
  QCOMPARE(texts, QStringList({"a", "b", "c", "d"}));
}

/*
 * Checks how JSON becomes notification, announcement and stats models, and how the models are
 * written back. Each test hands small objects to fromJson and looks at the fields or expects a
 * FormatException. Together they draw the line between lenient input, where a missing or unknown
 * value gets a default, and strict input, where a value of the wrong kind fails the whole item.
 */
#include "features/notification/notification_model_test.h"

#include <QTest>

#include "core/errors/exceptions.h"
#include "features/notification/data/models/notification_model.h"

using namespace qv;

void NotificationModelTest::minimalPushedNotification() {
  // Taken before parsing, as a lower bound: without createdAt the item gets the time at which it
  // was parsed.
  const qint64 before = QDateTime::currentMSecsSinceEpoch();
  const auto n = NotificationModel::fromJson(Json{{"id", "n1"}, {"userId", "u1"}, {"title", "Hi"}});
  QCOMPARE(n.title, QStringLiteral("Hi"));
  QCOMPARE(n.message, QString());
  QCOMPARE(n.type, NotificationType::system);
  QCOMPARE(n.read, false);
  QVERIFY(!n.actions);
  QVERIFY(n.createdAt.toMSecsSinceEpoch() >= before);
  // The missing updatedAt takes over createdAt, so the two are equal even if the clock moves on
  // during parsing.
  QCOMPARE(n.updatedAt, n.createdAt);
  QVERIFY(!n.deletedAt);
  // Wrong kinds of value fail the item.
  QVERIFY_THROWS_EXCEPTION(FormatException, NotificationModel::fromJson(Json{{"userId", "u1"}}));
  // Values are not converted: a numeric id is refused, and so is the text "true" for a boolean
  // below.
  QVERIFY_THROWS_EXCEPTION(FormatException, NotificationModel::fromJson(Json{{"id", 7}, {"userId", "u1"}}));
  QVERIFY_THROWS_EXCEPTION(FormatException,
                           NotificationModel::fromJson(Json{{"id", "n"}, {"userId", "u"}, {"read", "true"}}));
  QVERIFY_THROWS_EXCEPTION(FormatException, NotificationModel::fromJson(Json::array()));
}

// The column holds raw JSON text, quotes included, so null and a number can be rows too. Letter
// case is ignored, and an unknown word or null becomes system; only a value that is not text
// fails.
void NotificationModelTest::notificationKind_data() {
  QTest::addColumn<QByteArray>("type");
  QTest::addColumn<int>("kind");  // -1: the parse fails
  QTest::newRow("Investment") << QByteArray(R"("Investment")") << int(NotificationType::investment);
  QTest::newRow("ALERT") << QByteArray(R"("ALERT")") << int(NotificationType::alert);
  QTest::newRow("margin_call") << QByteArray(R"("margin_call")") << int(NotificationType::system);
  QTest::newRow("null") << QByteArray("null") << int(NotificationType::system);
  QTest::newRow("number") << QByteArray("5") << -1;
}

void NotificationModelTest::notificationKind() {
  QFETCH(QByteArray, type);
  QFETCH(int, kind);
  Json item = {{"id", "n"}, {"userId", "u"}};
  item["type"] = json::parse(type);
  if (kind < 0) {
    QVERIFY_THROWS_EXCEPTION(FormatException, NotificationModel::fromJson(item));
  } else {
    QCOMPARE(int(NotificationModel::fromJson(item).type), kind);
  }
}

// Actions may come as an array or as text that itself contains a JSON array. Anything unreadable
// drops all the actions but keeps the notification: in the last row the valid "Open" is lost along
// with the 3.
void NotificationModelTest::actions_data() {
  QTest::addColumn<QByteArray>("actions");
  QTest::addColumn<int>("count");  // -1: no actions
  QTest::newRow("array as text") << QByteArray(R"("[{\"label\":\"Open\"}]")") << 1;
  QTest::newRow("array") << QByteArray(R"([{"label":"Open","link":"/x","primary":true},{"label":"Later"}])") << 2;
  QTest::newRow("element without label") << QByteArray(R"("[{\"link\":\"/x\"}]")") << -1;
  QTest::newRow("object") << QByteArray(R"({"label":"Open"})") << -1;
  QTest::newRow("bad text") << QByteArray(R"("[{")") << -1;
  QTest::newRow("non-object element") << QByteArray(R"([{"label":"Open"}, 3])") << -1;
}

void NotificationModelTest::actions() {
  QFETCH(QByteArray, actions);
  QFETCH(int, count);
  Json item = {{"id", "n"}, {"userId", "u"}};
  item["actions"] = json::parse(actions);
  const auto n = NotificationModel::fromJson(item);
  if (count < 0) {
    QVERIFY(!n.actions);
  } else {
    QVERIFY(n.actions);
    QCOMPARE(n.actions->size(), count);
    // Both rows with a positive count put "Open" first, so this also checks that the order is
    // kept.
    QCOMPARE(n.actions->first().label, QStringLiteral("Open"));
  }
}

void NotificationModelTest::dates() {
  const auto n = NotificationModel::fromJson(Json{{"id", "n"},
                                                  {"userId", "u"},
                                                  {"createdAt", "2024-01-02T03:04:05Z"},
                                                  {"updatedAt", "2024-01-03T00:00:00Z"},
                                                  {"deletedAt", "not a date"}});
  QCOMPARE(n.createdAt, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));
  QCOMPARE(n.updatedAt, QDateTime(QDate(2024, 1, 3), QTime(0, 0), Qt::UTC));
  // Unlike a wrong id or read value, an unreadable date does not throw; the field just stays
  // unset.
  QVERIFY(!n.deletedAt);
  // A bad first date leaves both at the time of parsing.
  const auto m = NotificationModel::fromJson(
      Json{{"id", "n"}, {"userId", "u"}, {"createdAt", 5}, {"updatedAt", "2024-01-03T00:00:00Z"}});
  // The given updatedAt is valid but goes unused once createdAt cannot be read.
  QCOMPARE(m.updatedAt, m.createdAt);
}

// A missing status means true and an unknown type becomes general, but the id is required and a
// status of 1 is not accepted as a boolean.
void NotificationModelTest::announcement() {
  const auto a = AnnouncementModel::fromJson(Json{{"id", "a1"}, {"type", "event"}});
  QCOMPARE(a.status, true);
  QCOMPARE(a.type, AnnouncementType::event);
  QCOMPARE(AnnouncementModel::fromJson(Json{{"id", "a1"}, {"type", "news"}}).type, AnnouncementType::general);
  QVERIFY_THROWS_EXCEPTION(FormatException, AnnouncementModel::fromJson(Json{{"title", "no id"}}));
  QVERIFY_THROWS_EXCEPTION(FormatException, AnnouncementModel::fromJson(Json{{"id", "a"}, {"status", 1}}));
}

void NotificationModelTest::stats() {
  // The model is converted to NotificationStats so that both sides of the comparison have the same
  // type.
  QCOMPARE(NotificationStats(NotificationStatsModel::fromJson(Json::object())), NotificationStats{});
  QVERIFY_THROWS_EXCEPTION(FormatException, NotificationStatsModel::fromJson(Json{{"total", 3.0}}));
  QVERIFY_THROWS_EXCEPTION(FormatException, NotificationStatsModel::fromJson(Json{{"types", Json::array()}}));
  // The percentage is looser than the counts: the integer 12 is read as 12.0, while a total of 3.0
  // is refused above. Without its own value, increasing is true.
  const auto s = NotificationStatsModel::fromJson(Json{{"total", 3}, {"unread", 1}, {"trend", {{"percentage", 12}}}});
  QCOMPARE(s.total, 3);
  QCOMPARE(s.types, NotificationTypeCounts{});
  QCOMPARE(s.trend.percentage, 12.0);
  QCOMPARE(s.trend.increasing, true);
  QCOMPARE(NotificationStats(NotificationStatsModel::fromJson(s.toJson())), NotificationStats(s));
}

void NotificationModelTest::roundTrip() {
  // The dates carry milliseconds and the action has no link, because the text comparison below
  // needs the output to match exactly: an added null or a shorter date would break it.
  const Json wire = {{"id", "n1"},
                     {"userId", "u1"},
                     {"relatedId", "r"},
                     {"title", "Margin call"},
                     {"type", "alert"},
                     {"message", "Level 80%"},
                     {"link", "/forex"},
                     {"actions", Json::array({{{"label", "Open"}, {"primary", false}}})},
                     {"read", false},
                     {"createdAt", "2024-01-02T03:04:05.006Z"},
                     {"updatedAt", "2024-01-02T03:04:05.006Z"},
                     {"deletedAt", "2024-02-02T00:00:00.000Z"}};
  const auto n = NotificationModel::fromJson(wire);
  QCOMPARE(NotificationEntity(NotificationModel::fromJson(n.toJson())), NotificationEntity(n));
  QCOMPARE(n.toJson().dump(), wire.dump());
  // The argument sets the read flag. Setting it back must give an item equal to the first, which
  // shows that copying kept the other fields.
  const auto read = n.copyWith(true);
  QCOMPARE(read.read, true);
  QCOMPARE(read.copyWith(false), NotificationEntity(n));
  const auto a = AnnouncementModel::fromJson(Json{{"id", "a"}, {"type", "UPDATE"}, {"link", "/x"}, {"status", false}});
  QCOMPARE(AnnouncementEntity(AnnouncementModel::fromJson(a.toJson())), AnnouncementEntity(a));
}
